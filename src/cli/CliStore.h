#pragma once

#include "cli/CliCommands.h"
#include "store/StoreDb.h"

// Opens the program folder's store for a subcommand and writes what the opening did that the user
// should know (a stray file moved aside) to the error stream, whether or not it opened.
namespace CliStore {

StoreDb::OpenResult Open(const CliContext& context, StoreDb::Access access = StoreDb::Access::ReadWrite,
                         const StoreDb::UpgradeNotice& upgradeStarts = {});

// At the end of its scope, the day's backup when the command changed the store and none was made
// today, started in a background process of the tool (`backup --in-background`) so that the
// command does not wait for it; a problem is written once to the error stream, by the next
// command when the background copy met it.
class BackupAtEnd {
public:
    BackupAtEnd(const CliContext& context, StoreDb& store) : Context(context), Store(store) {}
    ~BackupAtEnd();
    BackupAtEnd(const BackupAtEnd&) = delete;
    BackupAtEnd& operator=(const BackupAtEnd&) = delete;

private:
    const CliContext& Context;
    StoreDb& Store;
};

} // namespace CliStore
