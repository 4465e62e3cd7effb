#include "store/UndoRecordApply.h"

#include "store/SqliteHandle.h"
#include "store/SqliteMessages.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"
#include "store/UndoRecordBytes.h"

#include <QSqlError>
#include <QSqlQuery>
#include <memory>

using namespace UndoRecordBytes;

namespace UndoRecordApply {

namespace {

QString Quoted(const QString& name) {
    return u'"' + name + u'"';
}

QString Joined(const QStringList& columns, const QString& each, const QString& separator) {
    QStringList parts;
    for (const QString& column : columns)
        parts.append(QString(each).replace(QStringLiteral("%c"), Quoted(column)));
    return parts.join(separator);
}

class Statement {
public:
    Statement(sqlite3* db, const QString& sql) : Db(db) {
        const int code = sqlite3_prepare_v2(Db, sql.toUtf8().constData(), -1, &Handle, nullptr);
        if (code != SQLITE_OK)
            Fail(code);
    }
    ~Statement() { sqlite3_finalize(Handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* operator*() const { return Handle; }
    bool Step() {
        const int code = sqlite3_step(Handle);
        if (code != SQLITE_ROW && code != SQLITE_DONE)
            Fail(code);
        return code == SQLITE_ROW;
    }
    void Reset() {
        sqlite3_reset(Handle);
        sqlite3_clear_bindings(Handle);
    }

private:
    [[noreturn]] void Fail(int code) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(Db));
        if (Handle)
            sqlite3_reset(Handle);
        throw StoreError(SqliteMessages::Text(code, text), code);
    }

    sqlite3* Db;
    sqlite3_stmt* Handle = nullptr;
};

// The statements of one table, made when its first entry is taken back.
struct TableStatements {
    std::unique_ptr<Statement> Select;
    std::unique_ptr<Statement> Delete;
    std::unique_ptr<Statement> Update;
    std::unique_ptr<Statement> Insert;
};

TableStatements Prepare(sqlite3* db, const UndoRecordLayout::Table& table) {
    const QString where = Joined(table.Key, QStringLiteral("%c = ?"), QStringLiteral(" AND "));
    const QString name = Quoted(table.Name);
    TableStatements made;
    made.Select = std::make_unique<Statement>(
        db,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3")
            .arg(Joined(table.Key + table.Values, QStringLiteral("%c"), QStringLiteral(", ")), name, where));
    made.Delete = std::make_unique<Statement>(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(name, where));
    if (!table.Values.isEmpty())
        made.Update = std::make_unique<Statement>(
            db, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(name, Joined(table.Values, QStringLiteral("%c = ?"), QStringLiteral(", ")), where));
    made.Insert = std::make_unique<Statement>(
        db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(name, Joined(table.Key + table.Values, QStringLiteral("%c"), QStringLiteral(", ")),
                     QStringList(table.Key.size() + table.Values.size(), QStringLiteral("?"))
                         .join(QStringLiteral(", "))));
    return made;
}

QVariant ColumnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return static_cast<qlonglong>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        return {};
    }
}

class Walk {
public:
    Walk(StoreDb& store, const UndoRecordLayout& record, const QString& takenTable, const RowTaken& taken)
        : Db(SqliteHandle(store)), Record(record), Bytes(record.Bytes()), Taken(taken),
          Statements(record.Tables().size()) {
        for (const UndoRecordLayout::Table& table : record.Tables())
            TakenTables.push_back(taken && table.Name == takenTable);
    }

    Changeset::Conflict Run() {
        const std::vector<UndoRecordLayout::Entry>& entries = Record.Entries();
        for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
            const Changeset::Conflict::Kind problem = TakeBack(*entry);
            if (problem != Changeset::Conflict::Kind::None)
                return ConflictAt(*entry, problem);
        }
        return {};
    }

private:
    TableStatements& For(int table) {
        TableStatements& statements = Statements.at(static_cast<size_t>(table));
        if (!statements.Select)
            statements = Prepare(Db, Record.Tables().at(static_cast<size_t>(table)));
        return statements;
    }

    int BindKey(Statement& statement, const UndoRecordLayout::Entry& entry, int first = 1) {
        qsizetype at = entry.KeyAt;
        const qsizetype keys = Record.Tables().at(static_cast<size_t>(entry.Table)).Key.size();
        for (qsizetype i = 0; i < keys; ++i)
            at = BindValue(*statement, first++, Bytes, at);
        return first;
    }

    int BindPrior(Statement& statement, const UndoRecordLayout::Entry& entry, int first) {
        qsizetype at = entry.PriorAt;
        const qsizetype values = Record.Tables().at(static_cast<size_t>(entry.Table)).Values.size();
        for (qsizetype i = 0; i < values; ++i)
            at = BindValue(*statement, first++, Bytes, at);
        return first;
    }

    // Whether the row is there with the values the change left, told to Taken when so.
    Changeset::Conflict::Kind CheckRow(const UndoRecordLayout::Entry& entry) {
        Statement& select = *For(entry.Table).Select;
        BindKey(select, entry);
        if (!select.Step()) {
            select.Reset();
            return Changeset::Conflict::Kind::Missing;
        }
        Scratch.clear();
        const int columns = sqlite3_column_count(*select);
        for (int column = 0; column < columns; ++column)
            AppendValue(Scratch, sqlite3_column_value(*select, column));
        std::uint64_t recorded = 0;
        Reader(Bytes, entry.DigestAt).Digest(recorded);
        const bool same = Digest(Scratch.constData(), Scratch.size()) == recorded;
        if (same && entry.Kind == Inserted && TakenTables.at(entry.Table)) {
            QVariantList values;
            for (int column = 0; column < columns; ++column)
                values.append(ColumnValue(*select, column));
            Taken(Record.Tables().at(static_cast<size_t>(entry.Table)), values);
        }
        select.Reset();
        return same ? Changeset::Conflict::Kind::None : Changeset::Conflict::Kind::Changed;
    }

    Changeset::Conflict::Kind TakeBack(const UndoRecordLayout::Entry& entry) {
        TableStatements& statements = For(entry.Table);
        if (entry.Kind == Deleted) {
            Statement& select = *statements.Select;
            BindKey(select, entry);
            const bool there = select.Step();
            select.Reset();
            if (there)
                return Changeset::Conflict::Kind::Exists;
            BindPrior(*statements.Insert, entry, BindKey(*statements.Insert, entry));
            statements.Insert->Step();
            statements.Insert->Reset();
            return Changeset::Conflict::Kind::None;
        }
        if (const Changeset::Conflict::Kind problem = CheckRow(entry);
            problem != Changeset::Conflict::Kind::None)
            return problem;
        if (entry.Kind == Inserted) {
            Statement& remove = *statements.Delete;
            BindKey(remove, entry);
            remove.Step();
            remove.Reset();
            return Changeset::Conflict::Kind::None;
        }
        // An update of a table of keys only changed nothing to take back.
        if (!statements.Update)
            return Changeset::Conflict::Kind::None;
        Statement& update = *statements.Update;
        BindKey(update, entry, BindPrior(update, entry, 1));
        update.Step();
        update.Reset();
        return Changeset::Conflict::Kind::None;
    }

    Changeset::Conflict ConflictAt(const UndoRecordLayout::Entry& entry,
                                   Changeset::Conflict::Kind kind) const {
        const UndoRecordLayout::Table& table = Record.Tables().at(static_cast<size_t>(entry.Table));
        Changeset::Conflict conflict;
        conflict.Table = table.Name;
        conflict.What = kind;
        Reader in(Bytes, entry.KeyAt);
        for (qsizetype i = 0; i < table.Key.size(); ++i) {
            conflict.Key.append(ValueText(Bytes, in.Offset()));
            in.SkipValue();
        }
        return conflict;
    }

    sqlite3* Db;
    const UndoRecordLayout& Record;
    const QByteArray& Bytes;
    const RowTaken& Taken;
    std::vector<bool> TakenTables;
    std::vector<TableStatements> Statements;
    QByteArray Scratch;
};

} // namespace

std::optional<QString> Mismatch(StoreDb& store, const UndoRecordLayout& record, const QStringList& tables) {
    for (const UndoRecordLayout::Table& table : record.Tables()) {
        if (!tables.contains(table.Name))
            return QStringLiteral("表「%1」は、この変更に含まれない表です。").arg(table.Name);
    }
    return Mismatch(store.Database(), record);
}

std::optional<QString> Mismatch(const QSqlDatabase& db, const UndoRecordLayout& record) {
    for (const UndoRecordLayout::Table& table : record.Tables()) {
        QSqlQuery columns(db);
        if (!columns.prepare(QStringLiteral("SELECT name, pk FROM pragma_table_info(?) ORDER BY cid")))
            throw StoreError::FromSql(columns.lastError());
        columns.addBindValue(table.Name);
        if (!columns.exec())
            throw StoreError::FromSql(columns.lastError());
        QMap<int, QString> key;
        QStringList others;
        while (columns.next()) {
            if (columns.value(1).toInt() > 0)
                key.insert(columns.value(1).toInt(), columns.value(0).toString());
            else
                others.append(columns.value(0).toString());
        }
        // Columns added to the table since need nothing; a missing one or another key cannot be applied.
        bool fits = key.values() == table.Key;
        for (const QString& column : table.Values)
            fits = fits && others.contains(column);
        if (!fits)
            return QStringLiteral("表「%1」の列が、保管しているデータと合いません。").arg(table.Name);
    }
    return std::nullopt;
}

Changeset::Conflict Run(StoreDb& store, const UndoRecordLayout& record, const QString& takenTable,
                        const RowTaken& taken) {
    return Walk(store, record, takenTable, taken).Run();
}

} // namespace UndoRecordApply
