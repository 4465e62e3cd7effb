/*
 * Prepares one statement and runs it again and again through SQLite's C API. Values are bound
 * first, then Execute, Exists, FirstInteger, FirstText or Next runs it; these go through Step, and
 * a failed step ends in Fail, which throws. A reset keeps the bindings, so a value not bound anew
 * is used again in the next run.
 */
#include "store/SqliteStatement.h"

#include "store/SqliteMessages.h"
#include "store/StoreError.h"

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : Db(db) {
    const int code = sqlite3_prepare_v3(Db, sql, -1, SQLITE_PREPARE_PERSISTENT, &Statement, nullptr);
    if (code != SQLITE_OK)
        Fail(code);
    // Parameters count from 1, so slot 0 stays unused: three parameters make four slots. Bind's
    // at() throws for an index past them.
    Texts.resize(static_cast<size_t>(sqlite3_bind_parameter_count(Statement)) + 1);
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(Statement);
}

SqliteStatement& SqliteStatement::Bind(int index, const QString& text) {
    QByteArray& utf8 = Texts.at(static_cast<size_t>(index));
    // Replacing the array frees the bytes bound before, so a text may be bound only while the
    // statement is reset.
    utf8 = text.toUtf8();
    // The store keeps UTF-8; its bytes stay alive in Texts until the statement runs.
    sqlite3_bind_text(Statement, index, utf8.isNull() ? "" : utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_STATIC);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(Statement, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
    sqlite3_bind_null(Statement, index);
    return *this;
}

int SqliteStatement::Step() {
    const int code = sqlite3_step(Statement);
    if (code != SQLITE_ROW && code != SQLITE_DONE)
        Fail(code);
    return code;
}

void SqliteStatement::Execute() {
    Step();
    sqlite3_reset(Statement);
}

bool SqliteStatement::Exists() {
    const bool row = Step() == SQLITE_ROW;
    sqlite3_reset(Statement);
    return row;
}

// A NULL in the first column reads as 0, not nullopt: MAX over no rows gives 0 here, while
// FirstText gives nullopt.
std::optional<std::int64_t> SqliteStatement::FirstInteger() {
    std::optional<std::int64_t> value;
    if (Step() == SQLITE_ROW)
        value = sqlite3_column_int64(Statement, 0);
    sqlite3_reset(Statement);
    return value;
}

std::optional<QString> SqliteStatement::FirstText() {
    std::optional<QString> value;
    if (Step() == SQLITE_ROW && !IsNull(0))
        value = Text(0);
    sqlite3_reset(Statement);
    return value;
}

// The reset comes only with the step that finds no further row, so a walk has to go on until
// false.
bool SqliteStatement::Next() {
    if (Step() == SQLITE_ROW)
        return true;
    sqlite3_reset(Statement);
    return false;
}

QString SqliteStatement::Text(int column) const {
    // Text before size: the first call may convert the value to UTF-8, and the size is then that
    // of the converted bytes.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(Statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(Statement, column));
}

QByteArrayView SqliteStatement::Utf8(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(Statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(Statement, column));
}

std::int64_t SqliteStatement::Integer(int column) const {
    return sqlite3_column_int64(Statement, column);
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(Statement, column) == SQLITE_NULL;
}

int SqliteStatement::ColumnIndex(const char* name) const {
    const int count = sqlite3_column_count(Statement);
    for (int column = 0; column < count; ++column) {
        if (sqlite3_stricmp(sqlite3_column_name(Statement, column), name) == 0)
            return column;
    }
    return -1;
}

void SqliteStatement::Fail(int code) {
    // The connection's message belongs to this failure only until the next call on it.
    const QString text = QString::fromUtf8(sqlite3_errmsg(Db));
    if (Statement)
        sqlite3_reset(Statement);
    throw StoreError(SqliteMessages::Text(code, text), code);
}
