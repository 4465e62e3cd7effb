#include "store/ReadOnlyConnection.h"

#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

ReadOnlyConnection::ReadOnlyConnection(const QString& path) {
    if (TryOpen(UriOf(path, false)))
        return;
    if (QFileInfo::exists(path + QStringLiteral("-wal")))
        return;
    TryOpen(UriOf(path, true));
}

ReadOnlyConnection::~ReadOnlyConnection() {
    Close();
}

sqlite3* ReadOnlyConnection::Release() {
    sqlite3* db = Db;
    Db = nullptr;
    return db;
}

QString ReadOnlyConnection::UriOf(const QString& path, bool immutable) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
           (immutable ? QStringLiteral("?mode=ro&immutable=1") : QStringLiteral("?mode=ro"));
}

bool ReadOnlyConnection::TryOpen(const QString& uri) {
    Close();
    Code = sqlite3_open_v2(uri.toUtf8().constData(), &Db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (Code == SQLITE_OK) {
        // As the window's connection waits for a writer's commit, and with the same codes.
        sqlite3_busy_timeout(Db, 1000);
        sqlite3_extended_result_codes(Db, 1);
        // The schema is read at the first statement: only then does a missing -shm show.
        Code = sqlite3_exec(Db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (Code == SQLITE_OK) {
        OpenedUri = uri;
        Text.clear();
        return true;
    }
    Text = QString::fromUtf8(Db ? sqlite3_errmsg(Db) : sqlite3_errstr(Code));
    Close();
    return false;
}

void ReadOnlyConnection::Close() {
    sqlite3_close_v2(Db);
    Db = nullptr;
}
