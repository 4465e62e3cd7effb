#include "store/Changeset.h"

#include "store/SqliteHandle.h"
#include "store/StoreError.h"

#include <functional>
#include <optional>

namespace Changeset {

namespace {

QVariant ToVariant(sqlite3_value* value) {
    if (!value)
        return {};
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                          sqlite3_value_bytes(value)));
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)));
    default:
        return {};
    }
}

void Check(int code) {
    if (code != SQLITE_OK)
        throw StoreError(
            QStringLiteral("取り消し用のデータが壊れています。%1").arg(SqliteError(nullptr, code)));
}

struct Change {
    QString Table;
    int Op = 0;
    int Columns = 0;
};

Change Current(sqlite3_changeset_iter* iter) {
    const char* table = nullptr;
    int columns = 0;
    int op = 0;
    int indirect = 0;
    Check(sqlite3changeset_op(iter, &table, &columns, &op, &indirect));
    return {QString::fromUtf8(table), op, columns};
}

// The values of the row as it is before (old) or after (new) the change.
QVariantList Values(sqlite3_changeset_iter* iter, const Change& change, bool old) {
    QVariantList values;
    for (int column = 0; column < change.Columns; ++column) {
        sqlite3_value* value = nullptr;
        Check(old ? sqlite3changeset_old(iter, column, &value) : sqlite3changeset_new(iter, column, &value));
        values.append(ToVariant(value));
    }
    return values;
}

void Walk(const QByteArray& changeset, const std::function<void(sqlite3_changeset_iter*)>& visit) {
    sqlite3_changeset_iter* iter = nullptr;
    Check(sqlite3changeset_start(&iter, static_cast<int>(changeset.size()),
                                 const_cast<char*>(changeset.constData())));
    int code = SQLITE_OK;
    try {
        while ((code = sqlite3changeset_next(iter)) == SQLITE_ROW)
            visit(iter);
    } catch (...) {
        sqlite3changeset_finalize(iter);
        throw;
    }
    const int finalized = sqlite3changeset_finalize(iter);
    if (code != SQLITE_DONE)
        Check(code);
    Check(finalized);
}

struct ApplyContext {
    Conflict Found;
};

int OnConflict(void* context, int kind, sqlite3_changeset_iter* iter) {
    auto* apply = static_cast<ApplyContext*>(context);
    if (apply->Found.What != Conflict::Kind::None)
        return SQLITE_CHANGESET_ABORT;
    try {
        const Change change = Current(iter);
        apply->Found.Table = change.Table;
        switch (kind) {
        case SQLITE_CHANGESET_DATA:
            apply->Found.What = Conflict::Kind::Changed;
            break;
        case SQLITE_CHANGESET_NOTFOUND:
            apply->Found.What = Conflict::Kind::Missing;
            break;
        case SQLITE_CHANGESET_CONFLICT:
            apply->Found.What = Conflict::Kind::Exists;
            break;
        default:
            apply->Found.What = Conflict::Kind::Constraint;
            break;
        }
        if (kind != SQLITE_CHANGESET_CONSTRAINT && kind != SQLITE_CHANGESET_FOREIGN_KEY) {
            unsigned char* primaryKey = nullptr;
            int columns = 0;
            sqlite3changeset_pk(iter, &primaryKey, &columns);
            const QVariantList values = Values(iter, change, change.Op != SQLITE_INSERT);
            for (int column = 0; column < columns && primaryKey; ++column) {
                if (primaryKey[column])
                    apply->Found.Key.append(values.value(column));
            }
        }
    } catch (const StoreError&) {
        if (apply->Found.What == Conflict::Kind::None)
            apply->Found.What = Conflict::Kind::Constraint;
    }
    return SQLITE_CHANGESET_ABORT;
}

// Counts by reading the changeset's own layout (a table header, then each change's kind and its
// records of typed values) without making a value of any column: SQLite's iterator makes one of
// every column of every row. Nullopt for anything but a changeset read to its last byte.
std::optional<QMap<QString, TableCounts>> CountLayout(const QByteArray& changeset) {
    const auto* data = reinterpret_cast<const unsigned char*>(changeset.constData());
    const qsizetype size = changeset.size();
    qsizetype at = 0;
    const auto varint = [&](qsizetype& value) {
        value = 0;
        for (int i = 0; i < 5; ++i) {
            if (at >= size)
                return false;
            const unsigned char byte = data[at++];
            value = (value << 7) | (byte & 0x7f);
            if (!(byte & 0x80))
                return true;
        }
        return false;
    };
    const auto skipRecord = [&](qsizetype columns) {
        for (qsizetype column = 0; column < columns; ++column) {
            if (at >= size)
                return false;
            switch (data[at++]) {
            case 0x00: // undefined
            case 0x05: // null
                break;
            case 0x01: // integer
            case 0x02: // real
                at += 8;
                break;
            case 0x03:   // text
            case 0x04: { // blob
                qsizetype length = 0;
                if (!varint(length))
                    return false;
                at += length;
                break;
            }
            default:
                return false;
            }
            if (at > size)
                return false;
        }
        return true;
    };
    QMap<QString, TableCounts> counts;
    TableCounts* table = nullptr;
    qsizetype columns = 0;
    while (at < size) {
        const unsigned char kind = data[at++];
        if (kind == 'T') {
            if (!varint(columns) || columns <= 0 || at + columns > size)
                return std::nullopt;
            at += columns; // which columns are the primary key
            const qsizetype nameStart = at;
            while (at < size && data[at] != 0)
                ++at;
            if (at >= size)
                return std::nullopt;
            table = &counts[QString::fromUtf8(changeset.constData() + nameStart, at - nameStart)];
            ++at;
            continue;
        }
        if (!table || at >= size)
            return std::nullopt;
        ++at; // indirect
        if (kind == SQLITE_INSERT && skipRecord(columns))
            ++table->Inserted;
        else if (kind == SQLITE_DELETE && skipRecord(columns))
            ++table->Deleted;
        else if (kind == SQLITE_UPDATE && skipRecord(columns) && skipRecord(columns))
            ++table->Updated;
        else
            return std::nullopt;
    }
    return counts;
}

} // namespace

QMap<QString, TableCounts> Count(const QByteArray& changeset) {
    if (std::optional<QMap<QString, TableCounts>> counts = CountLayout(changeset))
        return *std::move(counts);
    // Anything else is read by SQLite itself, which names what is wrong with it.
    QMap<QString, TableCounts> counts;
    // A changeset keeps each table's rows together, so a name becomes text once per table.
    QByteArray lastName;
    TableCounts* table = nullptr;
    Walk(changeset, [&](sqlite3_changeset_iter* iter) {
        const char* name = nullptr;
        int columns = 0;
        int op = 0;
        int indirect = 0;
        Check(sqlite3changeset_op(iter, &name, &columns, &op, &indirect));
        if (!table || lastName != name) {
            lastName = name;
            table = &counts[QString::fromUtf8(lastName)];
        }
        if (op == SQLITE_INSERT)
            ++table->Inserted;
        else if (op == SQLITE_UPDATE)
            ++table->Updated;
        else
            ++table->Deleted;
    });
    return counts;
}

QList<Row> Rows(const QByteArray& changeset, const QString& table) {
    QList<Row> rows;
    Walk(changeset, [&rows, &table](sqlite3_changeset_iter* iter) {
        const Change change = Current(iter);
        if (change.Table != table)
            return;
        Row row{change.Table, Row::Kind::Insert, {}};
        if (change.Op == SQLITE_DELETE)
            row.Op = Row::Kind::Delete;
        else if (change.Op == SQLITE_UPDATE)
            row.Op = Row::Kind::Update;
        row.Values = Values(iter, change, change.Op == SQLITE_DELETE);
        rows.append(row);
    });
    return rows;
}

QByteArray Invert(const QByteArray& changeset) {
    int size = 0;
    void* data = nullptr;
    Check(sqlite3changeset_invert(static_cast<int>(changeset.size()), changeset.constData(), &size, &data));
    const QByteArray inverse(static_cast<const char*>(data), size);
    sqlite3_free(data);
    return inverse;
}

Conflict Apply(StoreDb& store, const QByteArray& changeset) {
    sqlite3* db = SqliteHandle(store);
    ApplyContext context;
    const int code =
        sqlite3changeset_apply(db, static_cast<int>(changeset.size()),
                               const_cast<char*>(changeset.constData()), nullptr, OnConflict, &context);
    if (code == SQLITE_ABORT && context.Found.What != Conflict::Kind::None)
        return context.Found;
    if (code != SQLITE_OK)
        throw StoreError(SqliteError(db, code));
    return {};
}

} // namespace Changeset
