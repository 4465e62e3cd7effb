#pragma once

#include "cli/CliCommands.h"
#include "store/StoreDb.h"

// Opens the program folder's store for a subcommand and writes what the opening did that the user
// should know (a stray file moved aside) to the error stream, whether or not it opened.
namespace CliStore {

StoreDb::OpenResult Open(const CliContext& context, StoreDb::Access access = StoreDb::Access::ReadWrite);

} // namespace CliStore
