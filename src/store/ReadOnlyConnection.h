#pragma once

#include <QString>
#include <memory>

class SqliteConnection;

// The C-API connection of a store that is only read: what a command or window that only reads
// opens at once, without Qt's SQL driver. A plain read-only opening fails where the -shm file
// cannot be made (a read-only folder); immutable is then safe only without a -wal file, since
// immutable ignores a -wal left by a crash and would hide the last imports.
namespace ReadOnlyConnection {

struct Opened {
    std::unique_ptr<SqliteConnection> Connection; // null when the file cannot be read
    QString Uri;                                  // how it was opened, for another connection alike
    int Code = 0;                                 // SQLite's result code and text of a failure
    QString Text;
};

Opened Open(const QString& path);
// The store as an SQLite URI, read only; immutable when asked.
QString UriOf(const QString& path, bool immutable);

} // namespace ReadOnlyConnection
