/*
 * Opens a store file through a named SQLite connection of its own, to run raw SQL and read results
 * as text. Failures are recorded as test failures and the call goes on.
 */
#include "support/RawStoreFile.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

RawStoreFile::RawStoreFile(const QString& path, QString name) : Name(std::move(name)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
    db.setDatabaseName(path);
    EXPECT_TRUE(db.open());
}

RawStoreFile::~RawStoreFile() {
    // The temporary handle is gone when this statement ends, as removeDatabase needs no handle
    // left in use.
    QSqlDatabase::database(Name).close();
    QSqlDatabase::removeDatabase(Name);
}

void RawStoreFile::Exec(const QString& sql) const {
    QSqlQuery query(Db());
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
    while (query.next()) {
    }
}

QStringList RawStoreFile::Rows(const QString& sql) const {
    return RowsOf(Db(), sql);
}

// A row of 1, NULL and "a" reads "1||a", so NULL and empty text look alike.
QStringList RawStoreFile::RowsOf(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
    QStringList rows;
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i)
            cells << query.value(i).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList RawStoreFile::Schema() const {
    return Rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY type, name"));
}

int RawStoreFile::Version() const {
    return Rows(QStringLiteral("PRAGMA user_version")).value(0).toInt();
}
