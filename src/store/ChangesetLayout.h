#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The documented layout of a changeset, read by our own code to the last byte: each table's
// header (its column count, which columns are the primary key, its name) and each change's kind
// and records of typed values. SQLite's own reader takes a changeset on trust and does not
// return on some damaged ones (a table header that runs past the end), so a changeset kept in
// the store reaches SQLite only once this has read it whole.
class ChangesetLayout {
public:
    struct Table {
        QByteArray PrimaryKey; // one byte per column: its place in the primary key from 1, else 0
        int Inserted = 0;
        int Updated = 0;
        int Deleted = 0;
    };

    // Reads the whole changeset. Damage() is empty when every part of it is well formed.
    explicit ChangesetLayout(const QByteArray& changeset);

    const QString& Damage() const { return Fault; }
    const QMap<QString, Table>& Tables() const { return Found; }

private:
    void Read(const QByteArray& changeset);

    QString Fault;
    QMap<QString, Table> Found;
};
