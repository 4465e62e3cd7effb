/*
 * Finds the raw SQLite handle behind the store or a Qt connection, and words SQLite's errors with
 * their code.
 */
#include "store/SqliteHandle.h"

#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QSqlDatabase>
#include <QSqlDriver>

sqlite3* SqliteHandle(StoreDb& store) {
    if (sqlite3* reader = store.ReadingHandle())
        return reader;
    return SqliteHandle(store.Database());
}

sqlite3* SqliteHandle(const QSqlDatabase& connection) {
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw StoreError(QStringLiteral("データ保管用ファイルの接続が SQLite ではありません。"));
    // The variant holds the pointer itself, so constData gives the address of that pointer: hence
    // the extra dereference.
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    if (!db)
        throw StoreError(QStringLiteral("データ保管用ファイルが開かれていません。"));
    return db;
}

QString SqliteError(sqlite3* db, int code) {
    // Without a connection, only the code's general text can be had.
    const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(text)).arg(code);
}
