#pragma once

#include <QString>

struct sqlite3;

// A connection through SQLite's C API to a store that is only read: what a command or window that
// only reads opens at once, without Qt's SQL driver. A plain read-only opening fails where the
// -shm file cannot be made (a read-only folder); immutable is then safe only without a -wal file,
// since immutable ignores a -wal left by a crash and would hide the last imports.
class ReadOnlyConnection {
public:
    // Opens path; Handle() is null when it failed, with SQLite's result code and text.
    explicit ReadOnlyConnection(const QString& path);
    ~ReadOnlyConnection();
    ReadOnlyConnection(const ReadOnlyConnection&) = delete;
    ReadOnlyConnection& operator=(const ReadOnlyConnection&) = delete;

    sqlite3* Handle() const { return Db; }
    // Gives the connection up to the caller, who closes it (sqlite3_close_v2).
    sqlite3* Release();
    int FailureCode() const { return Code; }
    QString FailureText() const { return Text; }
    // The URI it was opened with, for another connection to open the file alike.
    QString Uri() const { return OpenedUri; }

    // The store as an SQLite URI, read only; immutable when asked.
    static QString UriOf(const QString& path, bool immutable);

private:
    bool TryOpen(const QString& uri);
    void Close();

    sqlite3* Db = nullptr;
    int Code = 0;
    QString Text;
    QString OpenedUri;
};
