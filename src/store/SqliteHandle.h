#pragma once

// The session extension's part of sqlite3.h is compiled in only with these defined first.
#ifndef SQLITE_ENABLE_SESSION
#define SQLITE_ENABLE_SESSION
#endif
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK
#endif
#include <sqlite3.h>

#include <QString>

class QSqlDatabase;
class StoreDb;

// The store's SQLite connection: its own for a store opened for reading, else the one under its
// Qt connection (Qt's SQLite driver links the same system library as this program, so the handle
// serves the C API directly). Throws StoreError.
sqlite3* SqliteHandle(StoreDb& store);
// The SQLite connection under a Qt connection. Throws StoreError.
sqlite3* SqliteHandle(const QSqlDatabase& db);
// The connection's last error, for a StoreError.
QString SqliteError(sqlite3* db, int code);
