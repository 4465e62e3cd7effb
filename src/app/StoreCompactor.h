#pragma once

#include <QString>

// Compacts the store into buf_afdata.mdb and puts the copy in its place. The store is only
// replaced by a complete copy that passes a check of its pages and is on the disk, in one atomic
// rename, so there is never a moment without a store.
namespace StoreCompactor {

enum class Outcome {
    Compacted,
    NotNeeded, // too little free space inside the store to be worth a copy
    Failed,    // the store is as it was; any leftover copy stays where it is
};

// Free pages of at least this share of the file (one in ten) make a compaction worth its copy.
constexpr int FreePagesPerMille = 100;

Outcome Compact(const QString& programFolder, const QString& databasePassword);

} // namespace StoreCompactor
