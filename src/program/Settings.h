#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One service's login form: the page the launcher opens and the names of its two fields.
struct LoginForm {
    QString AFID;
    QString PageUrl;
    QString IdField;
    QString PasswordField;
};

// When a program's ending or change is worth telling ([Endings] in perukion.ini): a 終了日 within
// Days after the newest report date, and a program that earned within EarnedDays and is missing
// from the MissingReports newest reports.
struct EndingRules {
    int Days = 14;
    int EarnedDays = 90;
    int MissingReports = 3;
};

// Built-in defaults, each overridable in the optional perukion.ini of the program folder,
// so that a user can follow a service that renames its fields without a new build.
class Settings {
public:
    static Settings Defaults();
    // Reads perukion.ini from the folder when it exists; missing keys keep their defaults.
    static Settings Load(const QString& programFolder);

    QString DatabasePassword;
    QList<LoginForm> LoginForms;
    QString SupportHost;
    QString BrowserPath;    // empty: the desktop's default browser, else one on PATH
    QString BrowserKind;    // a kind's word ("chromium", "firefox"); empty: told by the browser itself
    QString DownloadFolder; // empty: the desktop's download folder
    int PageTimeoutMs = 60000;
    // Sites besides the A8 login page's own whose pages may give the report date ([A8] ReportOrigins,
    // separated by commas or spaces), for a console that the service shows on another host.
    QStringList A8ReportOrigins;
    // The pause after a login page has loaded before its fields are touched: the page's own
    // scripts often fill or reset the form just then. Not read from perukion.ini; tests set 0.
    int PageSettleMs = 500;
    // A day: far beyond any page load, and far from the top of an int.
    static constexpr int MaxPageTimeoutMs = 24 * 60 * 60 * 1000;
    // How many of the newest imports keep what undoing them needs; 0 keeps none.
    int KeptUndoImports = 31;
    static constexpr int MaxKeptUndoImports = 10000;
    // How many daily backups of the store stay: the newest of each of the last days, weeks and
    // months ([Backup] Days, Weeks, Months).
    int BackupDays = 3;
    int BackupWeeks = 2;
    int BackupMonths = 3;
    // The text of the link on the page after the A8 login that downloads the quick report
    // ([A8] DownloadLink), which the daily fetch follows.
    QString A8DownloadLink = QStringLiteral("速報ダウンロード");
    EndingRules Endings;

    // Sites besides a login page's own that its login may talk to while it runs ([Login_x]
    // FormOrigins, separated by commas or spaces), by service key. None by default.
    QHash<QString, QStringList> FormOrigins;

    const LoginForm* FindLoginForm(const QString& afId) const;
    QString InfoPageUrl() const;
    QString SupportPageUrl() const;
};
