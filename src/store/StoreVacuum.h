#pragma once

#include <QString>
#include <chrono>
#include <optional>

class StoreDb;

// How the store gives back the pages that deletions freed. It is switched once to
// auto_vacuum=INCREMENTAL, which needs one VACUUM: SQLite rewrites the file in place, under its own
// locks, so no file is ever put in the store's place. From then on, a few free pages at a time go
// back to the file system in short write transactions that any other connection simply waits out.
namespace StoreVacuum {

bool IsIncremental(StoreDb& store);

struct Switch {
    enum class Kind {
        Switched,
        AlreadyIncremental,
        NoSpace,
        SpaceUnknown,
        Failed
    } What = Kind::AlreadyIncremental;
    QString Message; // for the user, when it did not switch
};

// Where the rewrite needs room: beside the store (its -wal grows by a whole copy) and where SQLite
// keeps its temporary copy. A free space that could not be read is unknown.
struct Room {
    QString Folder;
    std::optional<qint64> Free;
    QString TemporaryFolder;
    std::optional<qint64> TemporaryFree;
    bool SameDisk = false;
};
// Why the switch waits for a later start (NoSpace, SpaceUnknown), or nullopt when it fits: twice
// the store's size free beside it and once in the temporary folder, three times on one disk. An
// unknown reading waits too: a rewrite that fills the disk fails whole, but it may first fill a
// temporary folder kept in memory, and the switch can wait where a full disk cannot.
std::optional<Switch> Verdict(qint64 storeSize, const Room& room);
// The store's room now, with the temporary folder that SQLite itself picks.
Room RoomFor(const QString& storePath);

// The VACUUM needs room for a whole copy in the temporary folder and another in the WAL beside the
// store; with less free space it does nothing and says how much is free. Runs outside any
// transaction. Throws nothing.
Switch SwitchToIncremental(StoreDb& store);

enum class Step { Compacted, NotNeeded, Busy, Failed };

// Gives back free pages in transactions of a few hundred pages each until none is left or the
// budget is spent, so that even a large store holds the exit for well under a second. Busy when
// another connection holds the write lock: the next exit tries again. Throws nothing.
Step GiveBackFreePages(StoreDb& store, std::chrono::milliseconds budget = std::chrono::milliseconds(400));

} // namespace StoreVacuum
