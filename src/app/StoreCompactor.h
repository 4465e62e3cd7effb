#pragma once

#include <QString>

// The eleventh exit's compaction: the store gives back its free pages in place, in short write
// transactions under SQLite's own locks, so a reader that holds the store at that moment only
// makes it wait or leaves it to a later exit. No file ever takes the store's place.
namespace StoreCompactor {

enum class Outcome {
    Compacted,
    NotNeeded, // no free pages, or the store not yet switched to incremental vacuum
    Busy,      // another connection writes: a later exit tries again
    Failed,    // the store is as it was
};

Outcome Compact(const QString& programFolder, const QString& databasePassword);

} // namespace StoreCompactor
