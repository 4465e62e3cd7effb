/*
 * Wraps an SQLite session object: the constructor attaches the tables to watch, Changeset copies
 * out what has been recorded, and the destructor ends the recording.
 */
#include "store/ChangeRecorder.h"

#include "store/SqliteHandle.h"
#include "store/StoreError.h"

ChangeRecorder::ChangeRecorder(StoreDb& store, const QStringList& tables) {
    sqlite3* db = SqliteHandle(store);
    int code = sqlite3session_create(db, "main", &Session);
    if (code != SQLITE_OK)
        throw StoreError(SqliteError(db, code));
    for (const QString& table : tables) {
        code = sqlite3session_attach(Session, table.toUtf8().constData());
        if (code != SQLITE_OK) {
            // The destructor does not run for an object whose constructor throws, so the session
            // must be freed here.
            sqlite3session_delete(Session);
            Session = nullptr;
            throw StoreError(SqliteError(db, code));
        }
    }
}

ChangeRecorder::~ChangeRecorder() {
    if (Session)
        sqlite3session_delete(Session);
}

QByteArray ChangeRecorder::Changeset() const {
    int size = 0;
    void* data = nullptr;
    const int code = sqlite3session_changeset(Session, &size, &data);
    if (code != SQLITE_OK)
        throw StoreError(SqliteError(nullptr, code));
    // Copies the bytes, because SQLite's buffer is freed next.
    const QByteArray changeset(static_cast<const char*>(data), size);
    sqlite3_free(data);
    return changeset;
}
