#pragma once

#include "import/FetchLog.h"
#include "program/Settings.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class HeadlessBrowser;
class Keyring;
class QEventLoop;
class StoreDb;

// The day's quick report without a window: the A8 login of the import window with the stored
// login, its report date, the download link of that page followed, the file received into a
// private temporary folder, the checks of a drop and the import with the import's own rules.
// It never asks: where the window would ask, it ends with the reason. The caller holds the
// program's lock.
class ReportFetch {
public:
    using Clock = std::function<QDateTime()>;

    struct Result {
        FetchLog::Outcome What = FetchLog::Outcome::Failed;
        QString Message; // one or more lines joined by CR LF
        QString ReportDate;
        // After an import: the report month's confirmed rewards and their change by this import.
        QString MonthName;
        qint64 MonthTotal = 0;
        qint64 MonthChange = 0;

        // 0 imported or nothing new, 1 refused, 2 could not log in or fetch.
        int ExitCode() const;
    };

    // Why a run without A8's stored login ID or password ends; the main window drops its notice
    // once the ID is set.
    static QString MissingLoginText();

    // force imports a report older than the newest imported one, as the import's --force does.
    ReportFetch(StoreDb& store, Keyring& keyring, QString programFolder, const Settings& settings,
                HeadlessBrowser& browser, bool force, Clock clock = {});
    ~ReportFetch();

    Result Run();
    // Ends a run at its next wait; safe from a signal's event handler.
    void Cancel();

private:
    Result Failed(const QString& message, const QString& reportDate = QString()) const;
    std::optional<QString> WaitForDownload(QString& path, QString& suggestedName);
    Result ImportFile(const QString& path, const QString& reportDate);
    qint64 MonthTotal(const QString& ymid);

    StoreDb& Store;
    Keyring& Secrets;
    QString AppFolder;
    const Settings& AppSettings;
    HeadlessBrowser& Browser;
    bool Force;
    Clock Now;
    class A8Login* Login = nullptr;
    QPointer<QEventLoop> DownloadLoop;
    bool Cancelled = false;
};
