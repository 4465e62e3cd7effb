#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct sqlite3;

// The store's layout: schema.sql describes the newest one, and PRAGMA user_version says which one a
// file has. Every store made before the layout had a version reads 0, which is schema 1.
class StoreSchema {
public:
    static constexpr int CurrentVersion = 9;

    // The statements of schema.sql, in order.
    static QStringList Statements();
    // The statement of schema.sql that creates the table, view, index or trigger of that name.
    static QString CreateStatement(const QString& name);

    // The schema version of an open file, or -1 when it lacks a designed table (not a store).
    // Throws StoreError when the file cannot be read.
    static int VersionOf(sqlite3* db);
    // Brings a store of an older schema to CurrentVersion in one transaction; on failure it rolls
    // back, leaves the file as it was and throws StoreError.
    static void Upgrade(const QSqlDatabase& db, int from);

    // Why an import's undo data was dropped by a schema step it does not fit.
    static QString RetiredReason();
};
