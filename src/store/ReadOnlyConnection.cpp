/*
 * Opens a store for reading, first plainly and, if that fails with no -wal file beside it, once
 * more as immutable. Both tries fill the same Opened, so it ends with the working connection or
 * the last failure's code and text.
 */
#include "store/ReadOnlyConnection.h"

#include "store/SqliteConnection.h"

#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace ReadOnlyConnection {

namespace {

bool TryOpen(const QString& uri, Opened& opened) {
    auto connection = std::make_unique<SqliteConnection>(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    opened.Code = connection->Open() ? SQLITE_OK : sqlite3_errcode(connection->Handle());
    if (opened.Code == SQLITE_OK) {
        // With the same codes as the window's connection.
        sqlite3_extended_result_codes(connection->Handle(), 1);
        // The schema is read at the first statement: only then does a missing -shm show.
        opened.Code = connection->Exec("SELECT count(*) FROM sqlite_master");
    }
    if (opened.Code != SQLITE_OK) {
        sqlite3* db = connection->Handle();
        // Copied while the connection still lives, as the message belongs to its handle; without a
        // handle only the code's general text is left.
        opened.Text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(opened.Code));
        return false;
    }
    opened.Connection = std::move(connection);
    opened.Uri = uri;
    opened.Text.clear();
    return true;
}

} // namespace

Opened Open(const QString& path) {
    Opened opened;
    if (!TryOpen(UriOf(path, false), opened) && !QFileInfo::exists(path + QStringLiteral("-wal")))
        TryOpen(UriOf(path, true), opened);
    return opened;
}

QString UriOf(const QString& path, bool immutable) {
    // Full encoding keeps a ? or # in the path from starting the query: "a?b.db" becomes
    // "a%3Fb.db".
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
           (immutable ? QStringLiteral("?mode=ro&immutable=1") : QStringLiteral("?mode=ro"));
}

} // namespace ReadOnlyConnection
