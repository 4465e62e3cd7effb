/*
 * Opens a SQLite file by its path and runs single statements on it; failures come back as codes or
 * as nullopt, and nothing is thrown.
 */
#include "store/SqliteConnection.h"

#include "store/SqliteHandle.h"

#include <QFile>

SqliteConnection::SqliteConnection(const QString& path, int flags, int busyMs) {
    Code = sqlite3_open_v2(QFile::encodeName(path).constData(), &Db, flags, nullptr);
    if (Code == SQLITE_OK)
        sqlite3_busy_timeout(Db, busyMs);
}

SqliteConnection::~SqliteConnection() {
    // A failed open usually leaves a handle too, from which Error reads its message, and that one
    // has to be closed all the same.
    sqlite3_close_v2(Db);
}

bool SqliteConnection::Open() const {
    return Code == SQLITE_OK;
}

QString SqliteConnection::Error() const {
    return SqliteError(Db, Code);
}

std::optional<QString> SqliteConnection::Text(const char* sql, const QString& bound) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(Db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    const QByteArray utf8 = bound.toUtf8();
    // A null bound means a statement without parameters; any other text, even an empty one, goes
    // to parameter 1.
    if (!bound.isNull())
        sqlite3_bind_text(statement, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    std::optional<QString> value;
    const int code = sqlite3_step(statement);
    if (code == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    else if (code == SQLITE_DONE)
        value = QString();
    sqlite3_finalize(statement);
    return value;
}

int SqliteConnection::Exec(const char* sql) const {
    return sqlite3_exec(Db, sql, nullptr, nullptr, nullptr);
}
