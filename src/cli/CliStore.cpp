#include "cli/CliStore.h"

#include "platform/ProgramFolder.h"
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
    const Settings& settings = Context.AppSettings;
    if (std::optional<QString> problem = StoreBackup::DailyAfterChange(
            Store, Context.ProgramFolder, {settings.BackupDays, settings.BackupWeeks, settings.BackupMonths},
            Context.Now()))
        Context.Err << problem->replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << "\n";
}

} // namespace CliStore
