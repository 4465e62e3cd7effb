#pragma once

#include "store/SqliteHandle.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// One prepared statement on the store's SQLite connection, for the statements a loop runs
// thousands of times: the Qt layer's own work per statement (variants, bound values, result
// buffers) would cost more than SQLite's. Each run resets the statement at once, so none holds a
// read open. Failures throw StoreError with the same words as the Qt layer's.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1. A null QString binds empty text, not NULL.
    SqliteStatement& Bind(int index, const QString& text);
    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& BindNull(int index);

    // Runs a statement that returns no rows.
    void Execute();
    // Whether the query gives a row.
    bool Exists();
    // The first column of the first row as a whole number; nullopt without a row.
    std::optional<std::int64_t> FirstInteger();
    // The first column of the first row as text; nullopt without a row or for NULL.
    std::optional<QString> FirstText();
    // Walks the rows of a query: true while there is one, whose columns Text and IsNull then read;
    // after the last row the statement is reset.
    bool Next();
    // A column of the current row, counted from 0; NULL reads as empty text.
    QString Text(int column) const;
    // The same text as UTF-8, valid until the statement steps again.
    QByteArrayView Utf8(int column) const;
    std::int64_t Integer(int column) const;
    bool IsNull(int column) const;
    // The number of the result column of that name (ASCII case ignored, as SQL does), -1 when
    // there is none.
    int ColumnIndex(const char* name) const;

private:
    int Step();
    [[noreturn]] void Fail(int code);

    sqlite3* Db;
    sqlite3_stmt* Statement = nullptr;
    std::vector<QByteArray> Texts; // the UTF-8 of the bound texts, alive until the next run
};
