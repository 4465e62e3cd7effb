#include "store/SnapshotCopy.h"

#include "store/BulkCache.h"
#include "store/SqliteConnection.h"
#include "store/SqliteHandle.h"

#include <QFile>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace SnapshotCopy {

namespace {

// 4 MiB of 4 KiB pages a step: large enough that the steps cost nothing, small enough that the
// disk writes the copy while it is still being made (a copy of 150 MB synced only at its end
// waited a third of a second for the disk on this machine).
constexpr int PagesPerStep = 1024;
// The check and the copy read the store through a map rather than a read per page.
constexpr const char* CheckMap = "PRAGMA mmap_size = 268435456";
// A writer holds the store's write lock for at most one import; the copy waits for it.
constexpr int WriterWaitMs = 60000;

// Begins a read transaction that stays until the connection ends it.
bool BeginReading(const SqliteConnection& connection) {
    return connection.Exec("BEGIN") == SQLITE_OK &&
           connection.Text("SELECT COUNT(*) FROM sqlite_schema").has_value();
}

} // namespace

int CopyPages(sqlite3* from, sqlite3* into, int descriptor) {
    // The copy's pages pass through its connection's cache until the copy commits: a small cache
    // writes them out as they come, so that a copy of a large store needs no more memory than a
    // small one. The store's own cache holds every page read too; it is made small for the copy
    // and given its size back after.
    BulkCache::SetCacheSize(into, -2048);
    const long long before = BulkCache::CacheSize(from);
    BulkCache::SetCacheSize(from, -2048);
    sqlite3_backup* backup = sqlite3_backup_init(into, "main", from, "main");
    if (!backup)
        return sqlite3_errcode(into);
    int code = SQLITE_OK;
    while (code == SQLITE_OK) {
        code = sqlite3_backup_step(backup, PagesPerStep);
        // Only started here, never waited for: the sync at the end waits for what is left.
        if (descriptor >= 0)
            ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    if (before != 0)
        BulkCache::SetCacheSize(from, before);
    const int finished = sqlite3_backup_finish(backup);
    if (code == SQLITE_DONE)
        code = finished;
    return code;
}

bool Sync(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

Result Make(const QString& storePath, const QString& into) {
    Result result;
    SqliteConnection writer(storePath, SQLITE_OPEN_READWRITE, WriterWaitMs);
    SqliteConnection source(storePath, SQLITE_OPEN_READONLY);
    SqliteConnection checker(storePath, SQLITE_OPEN_READONLY);
    for (const SqliteConnection* connection : {&writer, &source, &checker}) {
        if (!connection->Open()) {
            result.Code = sqlite3_errcode(connection->Handle());
            result.Detail = connection->Error();
            return result;
        }
    }
    // Private from its first byte: the copy holds what the store holds.
    const int created =
        ::open(QFile::encodeName(into).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (created < 0) {
        result.Code = SQLITE_CANTOPEN;
        result.Detail = SqliteError(nullptr, SQLITE_CANTOPEN);
        return result;
    }
    ::close(created);
    // The check looks for damage to the file: pages, records, their NOT NULL columns. SQLite
    // enforced every CHECK constraint when the row was written, and re-evaluating them on every
    // daily row would double the check's time without finding damage the rest misses.
    checker.Exec(CheckMap);
    source.Exec(CheckMap);
    checker.Exec("PRAGMA ignore_check_constraints = ON");
    // No writer can commit between the two beginnings: both read the same moment of the store.
    result.Code = writer.Exec("BEGIN IMMEDIATE");
    if (result.Code == SQLITE_OK && (!BeginReading(source) || !BeginReading(checker)))
        result.Code = sqlite3_errcode(source.Handle()) != SQLITE_OK ? sqlite3_errcode(source.Handle())
                                                                    : sqlite3_errcode(checker.Handle());
    writer.Exec("ROLLBACK");
    if (result.Code != SQLITE_OK) {
        result.Detail = SqliteError(writer.Handle(), result.Code);
        return result;
    }
    std::optional<QString> found;
    std::thread check([&checker, &found] {
        const std::optional<QString> verdict = checker.Text("PRAGMA quick_check");
        if (verdict != QStringLiteral("ok"))
            found = verdict.value_or(QStringLiteral("quick_check failed"));
        checker.Exec("COMMIT");
    });
    {
        SqliteConnection copy(into, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!copy.Open()) {
            result.Code = sqlite3_errcode(copy.Handle());
            result.Detail = copy.Error();
        } else {
            // A new file of its own, synced once it is whole and only then given its name by the
            // caller: it needs no journal.
            copy.Exec("PRAGMA journal_mode = OFF");
            copy.Exec("PRAGMA synchronous = OFF");
            const int descriptor = ::open(QFile::encodeName(into).constData(), O_RDONLY | O_CLOEXEC);
            result.Code = CopyPages(source.Handle(), copy.Handle(), descriptor);
            if (result.Code == SQLITE_OK)
                result.Code = copy.Exec("PRAGMA journal_mode = DELETE") == SQLITE_OK
                                  ? SQLITE_OK
                                  : sqlite3_errcode(copy.Handle());
            if (result.Code != SQLITE_OK)
                result.Detail = SqliteError(copy.Handle(), result.Code);
            if (descriptor >= 0)
                ::close(descriptor);
        }
        source.Exec("COMMIT");
    }
    if (result.Code == SQLITE_OK && !Sync(into)) {
        result.Code = SQLITE_IOERR_FSYNC;
        result.Detail = SqliteError(nullptr, SQLITE_IOERR_FSYNC);
    }
    check.join();
    result.Damage = found;
    return result;
}

} // namespace SnapshotCopy
