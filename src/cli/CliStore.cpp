#include "cli/CliStore.h"

#include "platform/ProgramFolder.h"

namespace CliStore {

StoreDb::OpenResult Open(const CliContext& context, StoreDb::Access access) {
    StoreDb::OpenResult opened = StoreDb::Open(ProgramFolder::StorePath(context.ProgramFolder),
                                               context.AppSettings.DatabasePassword, access);
    for (QString notice : opened.Notices)
        context.Err << notice.replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << "\n";
    return opened;
}

} // namespace CliStore
