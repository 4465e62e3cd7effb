#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A plain connection to a store file that neither checks nor upgrades it, to look at or change a
// file as it is. One at a time per name.
class RawStoreFile {
public:
    explicit RawStoreFile(const QString& path, QString name = QStringLiteral("raw-store-file"));
    ~RawStoreFile();
    RawStoreFile(const RawStoreFile&) = delete;
    RawStoreFile& operator=(const RawStoreFile&) = delete;

    QSqlDatabase Db() const { return QSqlDatabase::database(Name); }
    // Runs a statement to its end; fails the test when SQLite refuses it.
    void Exec(const QString& sql) const;
    // Every row as "a|b|c".
    QStringList Rows(const QString& sql) const;
    static QStringList RowsOf(const QSqlDatabase& db, const QString& sql);
    QStringList Schema() const;
    int Version() const;

private:
    QString Name;
};
