#include "cli/CliStore.h"

#include "platform/DetachedProcess.h"
#include "platform/FetchTimerUnits.h"
#include "platform/ProgramFolder.h"
#include "store/BackupLock.h"
#include "store/StoreBackup.h"

namespace CliStore {

StoreDb::OpenResult Open(const CliContext& context, StoreDb::Access access,
                         const StoreDb::UpgradeNotice& upgradeStarts) {
    StoreDb::OpenResult opened =
        StoreDb::Open(ProgramFolder::StorePath(context.ProgramFolder), context.AppSettings.DatabasePassword,
                      access, upgradeStarts, context.Now);
    for (QString notice : opened.Notices)
        context.Err << notice.replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << "\n";
    // Before the command's own lines on a terminal, where its output is written at the end.
    context.Err.flush();
    return opened;
}

BackupAtEnd::~BackupAtEnd() {
    // What an earlier copy in the background could not say.
    if (std::optional<QString> untold = StoreBackup::TakeUntold(Store))
        Context.Err << untold->replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << "\n";
    if (!StoreBackup::Due(Store, Context.ProgramFolder, Context.Now()))
        return;
    // In a process of its own, so that the command ends now; not where systemd ends every process
    // of the fetch's service with it, and not inside another program.
    // The background copy gets this process's hold of the backup lock, so that no other copy
    // starts in between and a copy already being made is not joined by a second.
    if (!Context.ToolPath.isEmpty() && !FetchTimerUnits::InFetchService() &&
        ProgramFolder::Ensure(StoreBackup::Folder(Context.ProgramFolder))) {
        const BackupLock lock(StoreBackup::Folder(Context.ProgramFolder), std::chrono::milliseconds(0));
        if (!lock.Held() ||
            DetachedProcess::Start(Context.ToolPath,
                                   {QStringLiteral("--home"), Context.ProgramFolder, QStringLiteral("backup"),
                                    QStringLiteral("--in-background")},
                                   lock.Descriptor()))
            return;
    }
    const Settings& settings = Context.AppSettings;
    if (std::optional<QString> problem = StoreBackup::DailyAfterChange(
            Store, Context.ProgramFolder, {settings.BackupDays, settings.BackupWeeks, settings.BackupMonths},
            Context.Now()))
        Context.Err << problem->replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << "\n";
}

} // namespace CliStore
