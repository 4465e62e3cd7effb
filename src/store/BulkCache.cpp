#include "store/BulkCache.h"

#include "store/SqliteHandle.h"
#include "store/StoreDb.h"

#include <string>

long long BulkCache::CacheSize(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    long long size = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA cache_size", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        size = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return size;
}

void BulkCache::SetCacheSize(sqlite3* db, long long size) {
    sqlite3_exec(db, ("PRAGMA cache_size=" + std::to_string(size)).c_str(), nullptr, nullptr, nullptr);
}

BulkCache::BulkCache(StoreDb& store, bool large) : Store(store) {
    if (!large)
        return;
    sqlite3* db = SqliteHandle(Store);
    Before = CacheSize(db);
    // A size in pages (positive) or in KiB (negative); only a larger one is made smaller.
    if (Before < 0 && -Before > BulkKiB) {
        SetCacheSize(db, -BulkKiB);
        Changed = true;
    }
}

BulkCache::~BulkCache() {
    if (!Changed)
        return;
    try {
        SetCacheSize(SqliteHandle(Store), Before);
    } catch (...) {
        // The store is closing; its next opening sets its cache again.
    }
}
