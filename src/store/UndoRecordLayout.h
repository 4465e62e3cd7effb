#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

// An undo record read to its last byte before anything acts on it: its tables' headers (name,
// key columns, other columns) and where each entry and its parts begin. Damage() is empty when
// every part is well formed.
class UndoRecordLayout {
public:
    struct Table {
        QString Name;
        QStringList Key;
        QStringList Values;
        int Inserted = 0;
        int Updated = 0;
        int Deleted = 0;
    };
    // Small, as a large import has a few hundred thousand.
    struct Entry {
        quint32 KeyAt = 0;    // the key values
        quint32 DigestAt = 0; // inserted and updated rows: the row's digest after the change
        quint32 PriorAt = 0;  // updated and deleted rows: the other columns' prior values
        quint16 Table = 0;
        unsigned char Kind = 0; // UndoRecordBytes::Kind
    };

    explicit UndoRecordLayout(const QByteArray& record);

    static bool IsUndoRecord(const QByteArray& bytes);

    const QByteArray& Bytes() const { return Record; }
    const QString& Damage() const { return Fault; }
    const std::vector<Table>& Tables() const { return Found; }
    const std::vector<Entry>& Entries() const { return Changes; }

private:
    void Read();

    QByteArray Record;
    QString Fault;
    std::vector<Table> Found;
    std::vector<Entry> Changes;
};
