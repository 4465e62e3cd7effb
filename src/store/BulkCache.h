#pragma once

class StoreDb;

// The store's page cache held small for one large job (an import or undo of many thousand
// records), then given back its size: such a job touches each page once or twice, and the pages
// it would keep stay in the system's own file cache anyway, while the cache's memory counts
// against the process. A small job keeps the large cache.
class BulkCache {
public:
    // Pages of the large job's cache, in KiB.
    static constexpr int BulkKiB = 8 * 1024;

    BulkCache(StoreDb& store, bool large);
    ~BulkCache();
    BulkCache(const BulkCache&) = delete;
    BulkCache& operator=(const BulkCache&) = delete;

private:
    StoreDb& Store;
    long long Before = 0;
    bool Changed = false;
};
