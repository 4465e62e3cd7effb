#pragma once

#include <QString>
#include <optional>

struct sqlite3;

// A plain connection of the C API to a store file or a copy of one, closed with its scope; for
// the copies, their checks and the opening of files that are not the store.
class SqliteConnection {
public:
    // busyMs: how long a statement waits for another connection's lock.
    SqliteConnection(const QString& path, int flags, int busyMs = 1000);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    bool Open() const;
    sqlite3* Handle() const { return Db; }
    QString Error() const;

    // The first column of the first row (empty without a row), or nullopt when the statement fails.
    std::optional<QString> Text(const char* sql, const QString& bound = QString()) const;
    int Exec(const char* sql) const;

private:
    sqlite3* Db = nullptr;
    int Code = 0;
};
