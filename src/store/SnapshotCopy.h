#pragma once

#include <QString>
#include <optional>

struct sqlite3;

// A copy of the store as it is at one moment, in a new file of its own, checked while it is made.
// Two read-only connections begin reading while a third holds the write lock for an instant, so
// both see the same moment of the store whatever writes follow: one copies its pages through the
// online backup API, the other runs quick_check over those very pages at the same time. The copy
// is written out in steps and handed to the disk as it grows, so that its last sync finds little
// left to write.
namespace SnapshotCopy {

struct Result {
    int Code = 0;                  // SQLite's result of the copy; SQLITE_OK when the copy is whole
    QString Detail;                // SQLite's text when it is not
    std::optional<QString> Damage; // what the check found, when the store's pages are not sound
};

// Writes the copy into `into` (a file that must not exist), leaves it in the rollback journal mode
// and synced. The copy is sound only when Code is SQLITE_OK and Damage is empty.
Result Make(const QString& storePath, const QString& into);

// Every page of `from` into `into` through the backup API with small caches on both sides (the
// source's cache size given back after). descriptor, when not -1: the file being written, handed
// to the disk after each step.
int CopyPages(sqlite3* from, sqlite3* into, int descriptor = -1);

// fsync of a file or folder by its path.
bool Sync(const QString& path);

} // namespace SnapshotCopy
