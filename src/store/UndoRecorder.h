#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

class StoreDb;
struct sqlite3;
struct sqlite3_value;

// Writes the undo record of what the store's own connection changes in the named tables, from
// its construction to its end, through SQLite's pre-update hook: for each row the recorded work
// inserts its key and a digest of its values, for each row it updates or deletes its key and its
// prior values. Nothing per row is kept but the record's own bytes, so a large import records in
// a few bytes a row. One recorder at a time per connection; the session extension must not run
// beside it (both use the one hook).
class UndoRecorder {
public:
    struct Counts {
        int Inserted = 0;
        int Updated = 0;
        int Deleted = 0;
    };

    // Throws StoreError when a table is missing or has no primary key.
    UndoRecorder(StoreDb& store, const QStringList& tables);
    ~UndoRecorder();
    UndoRecorder(const UndoRecorder&) = delete;
    UndoRecorder& operator=(const UndoRecorder&) = delete;

    // The record so far; throws StoreError when a change could not be recorded.
    const QByteArray& Record() const;
    // Per table, the changes recorded so far.
    const QMap<QString, Counts>& Changes() const { return Counted; }

private:
    struct Table {
        QByteArray Name;
        QStringList Columns;
        std::vector<int> Key;    // column indexes of the primary key, in key order
        std::vector<int> Values; // the other columns, in table order
        int Number = -1;         // its number in the record once its header is written
    };

    static void OnChange(void* context, sqlite3* db, int op, const char* database, const char* table,
                         long long oldRowid, long long newRowid);
    void Change(int op, Table& table);
    void WriteHeader(Table& table);
    void AppendKey(const Table& table, bool old);
    void AppendDigest(const Table& table);
    void AppendPrior(const Table& table);

    sqlite3* Db;
    std::vector<Table> Tables;
    int HeadersWritten = 0;
    QByteArray Bytes;
    QByteArray Scratch; // one row's values, for its digest
    QMap<QString, Counts> Counted;
    bool Failed = false;
};
