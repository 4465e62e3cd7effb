#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class BackupLock;
class StoreDb;

// Copies of the store in backups/ of the program folder (0700, files 0600), made with SQLite's
// online backup API from the open connection and checked with quick_check: a daily one at the end
// of the day's first change, and one before every schema upgrade and the one-time switch to
// incremental vacuum. Each copy keeps the description files of data/ beside it (hard links where
// the file system allows, since a program's file is written once). An undo takes back a mistaken
// import; a backup brings back a damaged or lost store.
namespace StoreBackup {

enum class Kind { Daily, BeforeUpgrade, BeforeSwitch, KeptAtRestore, LeftoverCopy };

// How many daily copies to keep: the newest of each of the last days, weeks and months.
struct Rotation {
    int Days = 3;
    int Weeks = 2;
    int Months = 3;
};

struct Outcome {
    enum class What { Made, NotDue, NoSpace, Failed } Result = What::NotDue;
    QString Path;
    QString Message; // for the user, when it was not made
};

struct Entry {
    QString Path;
    Kind Of = Kind::Daily;
    QDateTime Made;
    qint64 Size = 0;
};

QString Folder(const QString& programFolder);

// A copy of the store as it is now (SnapshotCopy), named only once it is whole, checked and synced,
// with the description files of its programs; one at a time (BackupLock). Refuses (NoSpace) with
// less than twice the store's size free. Throws nothing.
Outcome Take(const QString& storePath, const QString& programFolder, Kind kind, const QDateTime& now);
// The day's copy unless one was made today (after waiting for another copy being made); then
// rotates. Returns what the user should be told, only the first time a problem happens (noted in
// the store, forgotten once a copy is made again).
// held: the backup folder's lock, when the caller holds it already.
std::optional<QString> Daily(StoreDb& store, const QString& programFolder, const Rotation& rotation,
                             const QDateTime& now, const BackupLock* held = nullptr);
// Whether the connection changed the store and no daily copy of today exists yet.
bool Due(StoreDb& store, const QString& programFolder, const QDateTime& now);
// The day's copy when Due.
std::optional<QString> DailyAfterChange(StoreDb& store, const QString& programFolder,
                                        const Rotation& rotation, const QDateTime& now);
// A copy made where no one sees its messages keeps what it would say in the store; the next
// command or start takes it (once) and says it.
void KeepUntold(StoreDb& store, const QString& problem);
std::optional<QString> TakeUntold(StoreDb& store);
// Deletes the daily copies the rotation does not keep; of every other kind the newest two stay.
void Rotate(const QString& programFolder, const Rotation& rotation);

// Newest first; with the leftover compaction copy of an earlier build when there is one.
QList<Entry> List(const QString& programFolder);
// Why the copy cannot be used (not a store of this password, damaged); nullopt when it can.
std::optional<QString> Check(const QString& path, const QString& databasePassword);
// The newest report date and import time in the copy, for the list and the question.
QString NewestImport(const QString& path);
QString Describe(const Entry& entry);

// Puts the copy in place of the store: the current store, when there is one, is kept aside in
// backups/ first, then the copy is written into a new store file through the backup API and the
// description files that the folder lacks come back. The caller holds the single-copy lock.
// nullopt when done, else why not (the store then as it was).
std::optional<QString> Restore(const QString& programFolder, const QString& backupPath,
                               const QString& databasePassword, const QDateTime& now);

// Clears the scrambled service passwords from every copy (their pages overwritten), after the
// passwords have moved to the keyring. The copies it could not clear, named; empty when all.
QStringList ClearPasswords(const QString& programFolder);

} // namespace StoreBackup
