#pragma once

#include "cli/CliCommands.h"
#include "store/StoreDb.h"

#include <memory>

// The store for a command that only reads it (view, print, chart). A store of an older schema
// that can be written is brought up to date first, as a writing command does (under the
// single-copy lock, the wait said on stderr once it has taken a second); only one that really
// cannot be written is refused, naming the file and why. Null once the refusal is said.
namespace ReadingStore {

std::unique_ptr<StoreDb> Open(const CliContext& context);

} // namespace ReadingStore
