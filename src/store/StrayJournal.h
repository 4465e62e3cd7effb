#pragma once

#include <QDateTime>
#include <QString>

// A -wal file beside a store whose header says it keeps a rollback journal (as every copy that an
// earlier compaction made) belongs to another file: SQLite would replay its frames into this one
// on opening, even with a clean integrity check. It is moved aside, with its -shm, before SQLite
// opens the store.
namespace StrayJournal {

struct Outcome {
    enum class Kind { None, MovedAside, CannotMove } What = Kind::None;
    QString Message; // for the user: what was kept where, or why the store is not opened
};

// `now` names the files set aside.
Outcome SetAside(const QString& storePath, const QDateTime& now);

} // namespace StrayJournal
