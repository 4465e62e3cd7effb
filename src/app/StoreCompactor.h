#pragma once

#include <QString>

// Compacts the store into buf_afdata.mdb and puts the copy in its place. The store is only
// replaced by a complete copy that passes an integrity check, in one atomic rename, so
// there is never a moment without a store.
namespace StoreCompactor {

// Returns true when the compacted copy replaced the store. A failure leaves the store as
// it was and any leftover copy where it is.
bool Compact(const QString& programFolder, const QString& databasePassword);

} // namespace StoreCompactor
