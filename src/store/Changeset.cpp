/*
 * Reads, inverts and applies SQLite changesets, with ChangesetLayout as the gate in front of
 * SQLite's own reader. Count, Damage and Unfit work from the parsed layout alone, while Rows,
 * Invert and Apply first require it to be undamaged and then hand the raw bytes to SQLite. Apply
 * learns of conflicts through the OnConflict callback, which fills an ApplyContext and stops at
 * the first one. Failures come out as StoreError, conflicts as a returned value.
 */
#include "store/Changeset.h"

#include "store/ChangesetLayout.h"
#include "store/SqliteHandle.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <functional>

namespace Changeset {

namespace {

// A null pointer is how SQLite gives a column that an update did not touch. It becomes an invalid
// QVariant, and so does an SQL NULL, so a caller cannot tell the two apart in a row's values.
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

// The iterator calls belong to no connection, so the message is made from the code alone.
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
    // The list has one entry per recorded column, in table order, so a position in it is also the
    // position in the primary key marks.
    return values;
}

// SQLite's reader does not return on some damaged changesets, so none reaches it unread.
const ChangesetLayout& RequireWellFormed(const ChangesetLayout& layout) {
    if (!layout.Damage().isEmpty())
        throw StoreError(QStringLiteral("取り消し用のデータが壊れています。%1").arg(layout.Damage()));
    return layout;
}

// The layout also refuses anything longer than INT_MAX, so the casts of the size to int in Walk,
// Invert and Apply cannot overflow.
void RequireWellFormed(const QByteArray& changeset) {
    RequireWellFormed(ChangesetLayout(changeset));
}

// Calls visit once for each change. The iterator is valid only during that call, and what is read
// from it must be copied out, as Current and Values do.
void Walk(const QByteArray& changeset, const std::function<void(sqlite3_changeset_iter*)>& visit) {
    RequireWellFormed(changeset);
    sqlite3_changeset_iter* iter = nullptr;
    Check(sqlite3changeset_start(&iter, static_cast<int>(changeset.size()),
                                 const_cast<char*>(changeset.constData())));
    int code = SQLITE_OK;
    try {
        while ((code = sqlite3changeset_next(iter)) == SQLITE_ROW)
            visit(iter);
    } catch (...) {
        // The iterator is SQLite's to free, so it is finalized before an exception from visit goes
        // on.
        sqlite3changeset_finalize(iter);
        throw;
    }
    // Finalizing comes before the checks because Check throws and would leave the iterator behind.
    // The loop's own error is told first, then the one from finalizing.
    const int finalized = sqlite3changeset_finalize(iter);
    if (code != SQLITE_DONE)
        Check(code);
    Check(finalized);
}

struct ApplyContext {
    Conflict Found;
};

// SQLite calls this for a change it cannot apply as recorded. The answer is SQLITE_CHANGESET_ABORT
// on each path, which makes SQLite roll back what it has applied of the changeset.
int OnConflict(void* context, int kind, sqlite3_changeset_iter* iter) {
    auto* apply = static_cast<ApplyContext*>(context);
    // Keeps the first conflict should another call follow.
    if (apply->Found.What != Conflict::Kind::None)
        return SQLITE_CHANGESET_ABORT;
    try {
        const Change change = Current(iter);
        apply->Found.Table = change.Table;
        switch (kind) {
        case SQLITE_CHANGESET_DATA:
            // The row is there by its key, but other values differ from the recorded old ones.
            apply->Found.What = Conflict::Kind::Changed;
            break;
        case SQLITE_CHANGESET_NOTFOUND:
            // No row has the key that an update or deletion names.
            apply->Found.What = Conflict::Kind::Missing;
            break;
        case SQLITE_CHANGESET_CONFLICT:
            // An insertion met a row that already has its key.
            apply->Found.What = Conflict::Kind::Exists;
            break;
        default:
            apply->Found.What = Conflict::Kind::Constraint;
            break;
        }
        // For a constraint or foreign key conflict Key stays empty.
        if (kind != SQLITE_CHANGESET_CONSTRAINT && kind != SQLITE_CHANGESET_FOREIGN_KEY) {
            unsigned char* primaryKey = nullptr;
            int columns = 0;
            sqlite3changeset_pk(iter, &primaryKey, &columns);
            // An insertion has only new values. For an update the old ones are needed, since its
            // new record leaves the key columns undefined.
            const QVariantList values = Values(iter, change, change.Op != SQLITE_INSERT);
            for (int column = 0; column < columns && primaryKey; ++column) {
                if (primaryKey[column])
                    apply->Found.Key.append(values.value(column));
            }
        }
    } catch (const StoreError&) {
        // A StoreError must not unwind through SQLite's C frames, so it ends here. The kind is
        // still set, because Apply returns a conflict only when What is not None.
        if (apply->Found.What == Conflict::Kind::None)
            apply->Found.What = Conflict::Kind::Constraint;
    }
    return SQLITE_CHANGESET_ABORT;
}

} // namespace

QMap<QString, TableCounts> Count(const QByteArray& changeset) {
    const ChangesetLayout layout(changeset);
    RequireWellFormed(layout);
    QMap<QString, TableCounts> counts;
    for (auto table = layout.Tables().cbegin(); table != layout.Tables().cend(); ++table)
        counts.insert(table.key(), {table->Inserted, table->Updated, table->Deleted});
    return counts;
}

// The cheap checks go first, and the store is queried only for tables that are expected. A table
// with a header but no changes is checked as well.
std::optional<QString> Damage(StoreDb& store, const QByteArray& changeset, const QStringList& tables) {
    const ChangesetLayout layout(changeset);
    if (!layout.Damage().isEmpty())
        return layout.Damage();
    for (auto table = layout.Tables().cbegin(); table != layout.Tables().cend(); ++table) {
        if (!tables.contains(table.key()))
            return QStringLiteral("表「%1」は、この変更に含まれない表です。").arg(table.key());
    }
    return Unfit(store.Database(), layout);
}

std::optional<QString> Unfit(const QSqlDatabase& db, const ChangesetLayout& layout) {
    for (auto table = layout.Tables().cbegin(); table != layout.Tables().cend(); ++table) {
        // SQLite passes over a table that the changeset does not fit, and would report it applied.
        QSqlQuery columns(db);
        if (!columns.prepare(QStringLiteral("SELECT pk FROM pragma_table_info(?) ORDER BY cid")))
            throw StoreError::FromSql(columns.lastError());
        columns.addBindValue(table.key());
        if (!columns.exec())
            throw StoreError::FromSql(columns.lastError());
        // One byte per column of the store's table, built to compare directly with the recorded
        // marks: the column's place in the key from 1, or 0. A table that does not exist gives no
        // rows, so key stays empty and cannot fit.
        QByteArray key;
        while (columns.next())
            key.append(static_cast<char>(std::clamp(columns.value(0).toInt(), 0, 127)));
        const QByteArray& recorded = table->PrimaryKey;
        // With 1,0 recorded, a store table of 1,0,0 fits: the first two bytes match and the one
        // extra column is no key. A table of 1,0,2 fails on its extra key column, and a table of
        // one column is too short.
        const bool fits = key.size() >= recorded.size() && key.left(recorded.size()) == recorded &&
                          key.mid(recorded.size()).count('\0') == key.size() - recorded.size();
        if (!fits)
            return QStringLiteral("表「%1」の列が、保管しているデータと合いません。").arg(table.key());
    }
    return std::nullopt;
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
        // A deletion has no new values, so its old ones are taken.
        row.Values = Values(iter, change, change.Op == SQLITE_DELETE);
        rows.append(row);
    });
    return rows;
}

QByteArray Invert(const QByteArray& changeset) {
    RequireWellFormed(changeset);
    int size = 0;
    void* data = nullptr;
    Check(sqlite3changeset_invert(static_cast<int>(changeset.size()), changeset.constData(), &size, &data));
    // Copies the result, since the buffer is SQLite's and has to go back through sqlite3_free.
    const QByteArray inverse(static_cast<const char*>(data), size);
    sqlite3_free(data);
    return inverse;
}

// A table that does not fit is passed over by SQLite without an error, and nothing here tells of
// it. Damage or Unfit answers that question, before this is called.
Conflict Apply(StoreDb& store, const QByteArray& changeset) {
    RequireWellFormed(changeset);
    sqlite3* db = SqliteHandle(store);
    ApplyContext context;
    const int code =
        sqlite3changeset_apply(db, static_cast<int>(changeset.size()),
                               const_cast<char*>(changeset.constData()), nullptr, OnConflict, &context);
    // SQLITE_ABORT with a recorded conflict is the refusal OnConflict asked for. Any other failure
    // is thrown.
    if (code == SQLITE_ABORT && context.Found.What != Conflict::Kind::None)
        return context.Found;
    if (code != SQLITE_OK)
        throw StoreError(SqliteError(db, code));
    return {};
}

} // namespace Changeset
