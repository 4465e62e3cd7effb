/*
 * Turns a store file into one that can shrink piecemeal, then returns its free pages in short
 * transactions. The switch reads the present mode, measures the disks, has the sizes judged
 * without touching the database, and only then sets the mode and rewrites the file on the store's
 * own connection. Giving pages back depends on that switch: it does nothing until the file itself
 * reports the incremental mode. SQLite codes travel between the helpers as plain numbers, and both
 * entry points turn a StoreError into their result.
 */
#include "store/StoreVacuum.h"

#include "store/SqliteHandle.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include "platform/FreeSpace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <unistd.h>

namespace StoreVacuum {

namespace {

constexpr int PagesPerStep = 256;

qint64 Pragma(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// Steps a statement to its end: incremental_vacuum frees one page per row it returns.
int RunToEnd(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    // A failed prepare leaves the statement null, so there is nothing to finalize.
    if (code != SQLITE_OK)
        return code;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
    // The end of the rows is told as SQLITE_OK, so callers test a single success code for
    // preparing and running alike.
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

// Rounds up, so a need is never shown too small: 1 byte gives 1 MB and 1048577 bytes give 2 MB.
QString Megabytes(qint64 bytes) {
    return QLocale::c().toString((bytes + 1024 * 1024 - 1) / (1024 * 1024)) + QStringLiteral(" MB");
}

// SQLite's own choice on Unix: the first of these that is a folder it may write in.
QString SqliteTemporaryFolder() {
    const QByteArray chosen[] = {
        qgetenv("SQLITE_TMPDIR"), qgetenv("TMPDIR"), "/var/tmp", "/usr/tmp", "/tmp", "."};
    for (const QByteArray& folder : chosen) {
        // Making a file in a folder takes both write and search permission. An unset or empty
        // variable is passed over.
        if (!folder.isEmpty() && QFileInfo(QFile::decodeName(folder)).isDir() &&
            ::access(folder.constData(), W_OK | X_OK) == 0)
            return QFileInfo(QFile::decodeName(folder)).absoluteFilePath();
    }
    return QString();
}

} // namespace

std::optional<Switch> Verdict(qint64 storeSize, const Room& room) {
    // For a store of 100 MB this asks 300 MB on one disk, or 200 MB here and 100 MB in the
    // temporary folder.
    const qint64 neededHere = room.SameDisk ? 3 * storeSize : 2 * storeSize;
    const bool unknown = !room.Free || (!room.SameDisk && !room.TemporaryFree);
    if (unknown) {
        // When the store's own disk could be read, the unknown one must be the temporary folder's;
        // its name is empty if none was found.
        const QString folder = room.Free ? room.TemporaryFolder : room.Folder;
        return Switch{Switch::Kind::SpaceUnknown,
                      QStringLiteral("データ保管用ファイルを、空きを自動で詰める形式に変えるには、%1の"
                                     "ディスクの空きを確かめる必要がありますが、調べられませんでした"
                                     "（必要 %2。データ保管用ファイルは %3）。\r\n今回は変えずに起動します。"
                                     "次からの起動のときに、もう一度調べます。")
                          .arg(folder.isEmpty() ? QStringLiteral("一時ファイル用のフォルダ")
                                                : QDir::toNativeSeparators(folder) + u' ',
                               Megabytes(room.Free ? storeSize : neededHere), Megabytes(storeSize))};
    }
    if (*room.Free >= neededHere && (room.SameDisk || *room.TemporaryFree >= storeSize))
        return std::nullopt;
    // When both places are short, the store's folder is the one named.
    const bool here = *room.Free < neededHere;
    return Switch{
        Switch::Kind::NoSpace,
        QStringLiteral("データ保管用ファイルを、空きを自動で詰める形式に変えるには、ディスクの空きが"
                       "足りません（%1 の空き %2、必要 %3。データ保管用ファイルは %4）。"
                       "\r\n今回は変えずに起動します。空きを作ると、次からの起動のときに変えます。")
            .arg(QDir::toNativeSeparators(here ? room.Folder : room.TemporaryFolder),
                 FreeSpace::Describe(here ? room.Free : room.TemporaryFree),
                 Megabytes(here ? neededHere : storeSize), Megabytes(storeSize))};
}

Room RoomFor(const QString& storePath) {
    Room room;
    room.Folder = QFileInfo(storePath).absolutePath();
    room.Free = FreeSpace::Bytes(room.Folder);
    room.TemporaryFolder = SqliteTemporaryFolder();
    if (!room.TemporaryFolder.isEmpty()) {
        room.TemporaryFree = FreeSpace::Bytes(room.TemporaryFolder);
        const QStorageInfo here(room.Folder);
        const QStorageInfo temporary(room.TemporaryFolder);
        // If either disk cannot be identified this stays false, and the two needs are checked
        // separately.
        room.SameDisk = here.isValid() && temporary.isValid() && here.rootPath() == temporary.rootPath() &&
                        here.device() == temporary.device();
    }
    return room;
}

bool IsIncremental(StoreDb& store) {
    return Pragma(SqliteHandle(store), "PRAGMA auto_vacuum") == 2;
}

Switch SwitchToIncremental(StoreDb& store) {
    try {
        if (IsIncremental(store))
            return {};
        sqlite3* db = SqliteHandle(store);
        const qint64 size = QFileInfo(store.Path()).size();
        const QString folder = QFileInfo(store.Path()).absolutePath();
        if (const std::optional<Switch> waits = Verdict(size, RoomFor(store.Path())))
            return *waits;
        int code = RunToEnd(db, "PRAGMA auto_vacuum = INCREMENTAL");
        if (code == SQLITE_OK)
            code = RunToEnd(db, "VACUUM");
        // The mode is read back, so success rests on what the file now says and not on the codes
        // alone.
        if (code == SQLITE_OK && IsIncremental(store))
            return {Switch::Kind::Switched, QString()};
        if ((code & 0xFF) == SQLITE_FULL)
            return {Switch::Kind::NoSpace,
                    QStringLiteral("データ保管用ファイルを、空きを自動で詰める形式に変える途中で、ディスクが"
                                   "いっぱいになりました（%1）。データは変わっていません。"
                                   "\r\n空きを作ると、次からの起動のときに変えます。")
                        .arg(QDir::toNativeSeparators(folder))};
        return {Switch::Kind::Failed, SqliteError(db, code)};
    } catch (const StoreError& error) {
        return {Switch::Kind::Failed, error.Message()};
    }
}

Step GiveBackFreePages(StoreDb& store, std::chrono::milliseconds budget) {
    try {
        sqlite3* db = SqliteHandle(store);
        if (!IsIncremental(store) || Pragma(db, "PRAGMA freelist_count") <= 0)
            return Step::NotNeeded;
        // Another writer holds the lock only briefly; a reader never blocks a WAL writer.
        sqlite3_busy_timeout(db, 200);
        QElapsedTimer clock;
        clock.start();
        const QByteArray step =
            QByteArrayLiteral("PRAGMA incremental_vacuum(") + QByteArray::number(PagesPerStep) + ')';
        do {
            // IMMEDIATE takes the write lock at the start, so a competing writer shows here,
            // before any page has moved.
            int code = RunToEnd(db, "BEGIN IMMEDIATE");
            // The low byte of an extended code is its primary code: 517 (SQLITE_BUSY_SNAPSHOT) &
            // 0xFF is 5, SQLITE_BUSY. Rounds committed before this one stand.
            if ((code & 0xFF) == SQLITE_BUSY)
                return Step::Busy;
            if (code == SQLITE_OK)
                code = RunToEnd(db, step.constData());
            if (code == SQLITE_OK)
                code = RunToEnd(db, "COMMIT");
            if (code != SQLITE_OK) {
                // Leaves no transaction open on the store's connection. Its own result is ignored,
                // so the first error decides what is returned.
                RunToEnd(db, "ROLLBACK");
                return (code & 0xFF) == SQLITE_BUSY ? Step::Busy : Step::Failed;
            }
        } while (Pragma(db, "PRAGMA freelist_count") > 0 && clock.elapsed() < budget.count());
        // Also reached with free pages left: the budget is looked at only between transactions, so
        // one round runs even with a budget of 0.
        return Step::Compacted;
    } catch (const StoreError&) {
        return Step::Failed;
    }
}

} // namespace StoreVacuum
