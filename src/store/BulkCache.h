#pragma once

class StoreDb;
struct sqlite3;

// The store's page cache held small for one large job (an import or undo of many thousand
// records), then given back its size: such a job touches each page once or twice, and the pages
// it would keep stay in the system's own file cache anyway, while the cache's memory counts
// against the process. A small job keeps the large cache.
class BulkCache {
public:
    // Pages of the large job's cache, in KiB.
    static constexpr int BulkKiB = 8 * 1024;

    BulkCache(StoreDb& store, bool large);

    // The connection's cache size as PRAGMA cache_size gives it (pages, or KiB when negative).
    static long long CacheSize(sqlite3* db);
    static void SetCacheSize(sqlite3* db, long long size);
    ~BulkCache();
    BulkCache(const BulkCache&) = delete;
    BulkCache& operator=(const BulkCache&) = delete;

private:
    StoreDb& Store;
    long long Before = 0;
    bool Changed = false;
};
