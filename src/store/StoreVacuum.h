#pragma once

#include <QString>
#include <chrono>

class StoreDb;

// How the store gives back the pages that deletions freed. It is switched once to
// auto_vacuum=INCREMENTAL, which needs one VACUUM: SQLite rewrites the file in place, under its own
// locks, so no file is ever put in the store's place. From then on, a few free pages at a time go
// back to the file system in short write transactions that any other connection simply waits out.
namespace StoreVacuum {

bool IsIncremental(StoreDb& store);

struct Switch {
    enum class Kind { Switched, AlreadyIncremental, NoSpace, Failed } What = Kind::AlreadyIncremental;
    QString Message; // for the user, when it did not switch
};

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
