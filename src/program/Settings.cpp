#include "program/Settings.h"
#include "program/AffiliateServices.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>
#include <utility>

namespace {

// QSettings splits an unquoted list at its commas already.
QStringList OriginList(const QVariant& value) {
    return value.toStringList().join(u' ').split(QRegularExpression(QStringLiteral("[,\\s]+")),
                                                 Qt::SkipEmptyParts);
}

} // namespace

Settings Settings::Defaults() {
    Settings settings;
    settings.DatabasePassword = QStringLiteral("pk7r2m9x4t1w8q");
    for (const AffiliateService& service : AffiliateServices::All())
        settings.LoginForms.append({service.AFID, service.PageUrl, service.IdField, service.PasswordField});
    settings.SupportHost = QStringLiteral("https://support.perukion.example");
    return settings;
}

Settings Settings::Load(const QString& programFolder) {
    Settings settings = Defaults();
    const QString path = QDir(programFolder).filePath(QStringLiteral("perukion.ini"));
    if (!QFileInfo::exists(path))
        return settings;
    QSettings ini(path, QSettings::IniFormat);
    settings.DatabasePassword =
        ini.value(QStringLiteral("Store/DatabasePassword"), settings.DatabasePassword).toString();
    settings.SupportHost = ini.value(QStringLiteral("Support/Host"), settings.SupportHost).toString();
    // The page paths bring their own leading slash.
    while (settings.SupportHost.endsWith(u'/'))
        settings.SupportHost.chop(1);
    settings.BrowserPath = ini.value(QStringLiteral("Browser/Path"), settings.BrowserPath).toString();
    settings.BrowserKind = ini.value(QStringLiteral("Browser/Kind"), settings.BrowserKind).toString();
    settings.DownloadFolder =
        ini.value(QStringLiteral("Browser/DownloadFolder"), settings.DownloadFolder).toString();
    // A limit that is no positive number would end every page wait at once.
    bool numeric = false;
    const qlonglong timeout = ini.value(QStringLiteral("Browser/PageTimeoutMs")).toLongLong(&numeric);
    if (numeric && timeout > 0)
        settings.PageTimeoutMs = static_cast<int>(std::min<qlonglong>(timeout, MaxPageTimeoutMs));
    const qlonglong kept = ini.value(QStringLiteral("Import/KeptUndoImports")).toLongLong(&numeric);
    if (numeric && kept >= 0)
        settings.KeptUndoImports = static_cast<int>(std::min<qlonglong>(kept, MaxKeptUndoImports));
    for (auto [key, value] :
         {std::pair{"Backup/Days", &settings.BackupDays}, std::pair{"Backup/Weeks", &settings.BackupWeeks},
          std::pair{"Backup/Months", &settings.BackupMonths}}) {
        const qlonglong count = ini.value(QString::fromLatin1(key)).toLongLong(&numeric);
        if (numeric && count >= 0)
            *value = static_cast<int>(std::min<qlonglong>(count, 1000));
    }
    settings.A8ReportOrigins = OriginList(ini.value(QStringLiteral("A8/ReportOrigins")));
    // A count that is no positive number keeps its default; ten years is far beyond any report.
    for (const auto& [key, value] : {std::pair{"Endings/Days", &settings.Endings.Days},
                                     std::pair{"Endings/EarnedDays", &settings.Endings.EarnedDays},
                                     std::pair{"Endings/MissingReports", &settings.Endings.MissingReports}}) {
        const qlonglong number = ini.value(QString::fromLatin1(key)).toLongLong(&numeric);
        if (numeric && number > 0)
            *value = static_cast<int>(std::min<qlonglong>(number, 3660));
    }
    const QString link = ini.value(QStringLiteral("A8/DownloadLink")).toString().simplified();
    if (!link.isEmpty())
        settings.A8DownloadLink = link;
    for (LoginForm& form : settings.LoginForms) {
        ini.beginGroup(QStringLiteral("Login_") + form.AFID);
        form.PageUrl = ini.value(QStringLiteral("Page"), form.PageUrl).toString();
        form.IdField = ini.value(QStringLiteral("IdField"), form.IdField).toString();
        form.PasswordField = ini.value(QStringLiteral("PasswordField"), form.PasswordField).toString();
        const QStringList formOrigins = OriginList(ini.value(QStringLiteral("FormOrigins")));
        if (!formOrigins.isEmpty())
            settings.FormOrigins.insert(form.AFID, formOrigins);
        ini.endGroup();
    }
    return settings;
}

const LoginForm* Settings::FindLoginForm(const QString& afId) const {
    for (const LoginForm& form : LoginForms) {
        if (form.AFID == afId)
            return &form;
    }
    return nullptr;
}

QString Settings::InfoPageUrl() const {
    return SupportHost + QStringLiteral("/zolvey/virezazir.html");
}

QString Settings::SupportPageUrl() const {
    return SupportHost + QStringLiteral("/zolvey/");
}
