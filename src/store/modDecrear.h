#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class StoreDb;

// Identifier allocation and category lookup for the import.
namespace modDecrear {

// The number that a walk of the ID column in ascending order gives: the running value
// follows the IDs 1, 2, 3 … and the first ID that breaks the run gives itself minus 1;
// an unbroken run gives its last ID plus 1.
std::int32_t GetNewID(StoreDb& store, const QString& table, const QString& column);
// The CateID of the category of that trimmed name, or -1.
std::int32_t GetCateID(StoreDb& store, const QString& name);

} // namespace modDecrear

// The same numbers as GetNewID, for a run of additions in which the caller is the only writer:
// the column is looked at once, then each new ID comes from memory.
class NewIdAllocator {
public:
    NewIdAllocator(StoreDb& store, QString table, QString column);
    std::int32_t Next();
    // Notes in the store, inside the caller's transaction, how far the column now runs without
    // a gap, so that the next run starts without counting the table.
    void Remember();

private:
    void Load();

    StoreDb& Store;
    QString Table;
    QString Column;
    bool Loaded = false;
    std::int64_t DenseEnd = 0;       // the IDs 1 … DenseEnd all exist
    std::vector<std::int64_t> Above; // the IDs above the first gap, descending
};
