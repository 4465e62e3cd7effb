/*
 * Takes recorded changes back out of the store, provided that the rows they touched are still as
 * the changes left them. The record's tables are first sorted into those that can be cleared by
 * ranges of keys and those taken back entry by entry, and the ranges go first. Both ways compare a
 * digest of the present row with the recorded one, and the first difference ends the work with a
 * conflict naming table and key. SQLite's own errors leave as StoreError. The layout check is
 * separate and belongs before the run, which builds its SQL from the record's table and column
 * names without comparing them with the store.
 */
#include "store/UndoRecordApply.h"

#include "store/SqliteHandle.h"
#include "store/SqliteMessages.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"
#include "store/UndoRecordBytes.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>
#include <memory>

using namespace UndoRecordBytes;

namespace UndoRecordApply {

namespace {

// In double quotes SQLite reads the name as an identifier, even where it is also a keyword.
QString Quoted(const QString& name) {
    return u'"' + name + u'"';
}

// Puts each quoted column in place of %c: columns A and B with "%c = ?" and " AND " give "A" = ?
// AND "B" = ?. The order of the columns thus sets the order of the parameters to bind.
QString Joined(const QStringList& columns, const QString& each, const QString& separator) {
    QStringList parts;
    for (const QString& column : columns)
        parts.append(QString(each).replace(QStringLiteral("%c"), Quoted(column)));
    return parts.join(separator);
}

// Owns one prepared statement and turns SQLite's error codes into StoreError. It cannot be copied,
// since two owners would finalize the same handle twice.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql) : Db(db) {
        // When this fails SQLite leaves the handle null, so nothing leaks although the destructor
        // does not run after a throwing constructor.
        const int code = sqlite3_prepare_v2(Db, sql.toUtf8().constData(), -1, &Handle, nullptr);
        if (code != SQLITE_OK)
            Fail(code);
    }
    ~Statement() { sqlite3_finalize(Handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* operator*() const { return Handle; }
    // True means a row is ready to read, false that the statement has finished. A DELETE, UPDATE
    // or INSERT does all its work in the one call.
    bool Step() {
        const int code = sqlite3_step(Handle);
        if (code != SQLITE_ROW && code != SQLITE_DONE)
            Fail(code);
        return code == SQLITE_ROW;
    }
    // A statement must be reset before it can be bound again, and a reset alone would keep the old
    // values bound.
    void Reset() {
        sqlite3_reset(Handle);
        sqlite3_clear_bindings(Handle);
    }

private:
    [[noreturn]] void Fail(int code) {
        // The message is copied first, because a later call on the connection may replace it.
        const QString text = QString::fromUtf8(sqlite3_errmsg(Db));
        if (Handle)
            sqlite3_reset(Handle);
        throw StoreError(SqliteMessages::Text(code, text), code);
    }

    // Borrowed from the store, which must outlive the statement.
    sqlite3* Db;
    sqlite3_stmt* Handle = nullptr;
};

// The statements of one table, made when its first entry is taken back.
struct TableStatements {
    std::unique_ptr<Statement> Select;
    std::unique_ptr<Statement> Delete;
    // Stays null for a table that has no columns beside its key.
    std::unique_ptr<Statement> Update;
    std::unique_ptr<Statement> Insert;
};

// SELECT and INSERT both list the key columns first and then the values. The digest, the bound
// parameters and the indexes in TakenColumns all count on this order.
TableStatements Prepare(sqlite3* db, const UndoRecordLayout::Table& table) {
    const QString where = Joined(table.Key, QStringLiteral("%c = ?"), QStringLiteral(" AND "));
    const QString name = Quoted(table.Name);
    TableStatements made;
    made.Select = std::make_unique<Statement>(
        db,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3")
            .arg(Joined(table.Key + table.Values, QStringLiteral("%c"), QStringLiteral(", ")), name, where));
    made.Delete = std::make_unique<Statement>(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(name, where));
    // An UPDATE with nothing to set would not be valid SQL.
    if (!table.Values.isEmpty())
        made.Update = std::make_unique<Statement>(
            db, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(name, Joined(table.Values, QStringLiteral("%c = ?"), QStringLiteral(", ")), where));
    // One placeholder per column: one key and two values give VALUES (?, ?, ?).
    made.Insert = std::make_unique<Statement>(
        db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(name, Joined(table.Key + table.Values, QStringLiteral("%c"), QStringLiteral(", ")),
                     QStringList(table.Key.size() + table.Values.size(), QStringLiteral("?"))
                         .join(QStringLiteral(", "))));
    return made;
}

// Goes by the type stored in this row, not by the column's declared type, since SQLite lets the
// two differ. NULL becomes an invalid QVariant.
QVariant ColumnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return static_cast<qlonglong>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
        // The length is passed along, so a text with a zero character inside is not cut short.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        return {};
    }
}

// Below this many entries a table is taken back row by row.
constexpr int RangedFrom = 64;

// One run over one record. It keeps references to the record, its bytes and the callback, so these
// must outlive it.
class Walk {
public:
    Walk(StoreDb& store, const UndoRecordLayout& record, const QString& takenTable, const RowTaken& taken,
         const QStringList& takenColumns)
        : Db(SqliteHandle(store)), Record(record), Bytes(record.Bytes()), Taken(taken),
          Statements(record.Tables().size()) {
        // Without a callback no table is marked, and the rows are never turned into QVariants.
        for (const UndoRecordLayout::Table& table : record.Tables())
            TakenTables.push_back(taken && table.Name == takenTable);
        for (const UndoRecordLayout::Table& table : record.Tables()) {
            if (table.Name != takenTable)
                continue;
            // Positions count key columns first, then values, as the SELECT returns them: with key
            // K and values A and B, asking for B gives 2. An empty request means every column, and
            // an unknown name gives -1.
            const QStringList columns = table.Key + table.Values;
            for (const QString& name : takenColumns.isEmpty() ? columns : takenColumns)
                TakenColumns.push_back(static_cast<int>(columns.indexOf(name)));
        }
    }

    Changeset::Conflict Run() {
        const std::vector<UndoRecordLayout::Entry>& entries = Record.Entries();
        const std::vector<std::vector<RangeKey>> ranged = RangedTables();
        // An empty list marks a table that is left to the second loop.
        for (size_t table = 0; table < ranged.size(); ++table) {
            if (ranged[table].empty())
                continue;
            const Changeset::Conflict conflict = TakeBackRanges(static_cast<int>(table), ranged[table]);
            if (conflict.What != Changeset::Conflict::Kind::None)
                return conflict;
        }
        // Newest first: where two entries touch one row, the later must be undone before the row
        // again matches the digest of the earlier.
        for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
            if (!ranged[entry->Table].empty())
                continue;
            const Changeset::Conflict::Kind problem = TakeBack(*entry);
            // Stops at the first conflict. What was taken back before it stays done as far as this
            // class is concerned.
            if (problem != Changeset::Conflict::Kind::None)
                return ConflictAt(*entry, problem);
        }
        return {};
    }

private:
    // An entry's single key, decoded, for ordering a table's entries as the store orders its rows.
    struct RangeKey {
        // Number serves integer keys, Data and Size serve texts. Data is borrowed, not copied.
        std::int64_t Number = 0;
        const char* Data = nullptr;
        int Size = 0;
        // Index into the record's entries, which leads back from the sorted key to its digest and
        // its encoded key.
        quint32 Entry = 0;
    };

    // Orders as SQLite does under the BINARY collation: texts byte by byte, and the shorter first
    // when one begins the other, so "ab" < "abc" < "b".
    static int Compare(const RangeKey& a, const RangeKey& b, bool text) {
        if (!text)
            return a.Number < b.Number ? -1 : (a.Number > b.Number ? 1 : 0);
        const int common = std::memcmp(a.Data, b.Data, static_cast<size_t>(std::min(a.Size, b.Size)));
        return common != 0 ? common : (a.Size < b.Size ? -1 : (a.Size > b.Size ? 1 : 0));
    }

    bool Setting(int option) const {
        int now = -1;
        // Passing -1 asks for the present value and leaves the setting alone.
        return sqlite3_db_config(Db, option, -1, &now) == SQLITE_OK && now == 1;
    }

    bool ForeignKeysOn() const {
        sqlite3_stmt* statement = nullptr;
        bool on = true;
        if (sqlite3_prepare_v2(Db, "PRAGMA foreign_keys", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            on = sqlite3_column_int(statement, 0) != 0;
        sqlite3_finalize(statement);
        return on;
    }

    // Compare orders texts by their bytes. Under another collation, such as NOCASE, SQLite would
    // return the rows in an order the merge in TakeBackRanges could not follow.
    bool BinaryKey(const UndoRecordLayout::Table& table) const {
        const char* collation = nullptr;
        return sqlite3_table_column_metadata(Db, "main", table.Name.toUtf8().constData(),
                                             table.Key.first().toUtf8().constData(), nullptr, &collation,
                                             nullptr, nullptr, nullptr) == SQLITE_OK &&
               collation && std::strcmp(collation, "BINARY") == 0;
    }

    // The rows of the store in the table's key range, counted without reading them.
    qint64 RowsBetween(int table, const RangeKey& first, const RangeKey& last) {
        // The count includes the entries' own rows. For 100 keys the caller accepts up to 200
        // rows, so as many rows of others as there are keys.
        const UndoRecordLayout::Table& header = Record.Tables().at(static_cast<size_t>(table));
        Statement count(Db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 >= ? AND %2 <= ?")
                                .arg(Quoted(header.Name), Quoted(header.Key.first())));
        BindKey(count, Record.Entries().at(first.Entry), 1);
        BindKey(count, Record.Entries().at(last.Entry), 2);
        // COUNT always returns one row, so the result of the step needs no test.
        count.Step();
        return sqlite3_column_int64(*count, 0);
    }

    // The tables whose every entry is a row the recorded work inserted, under one key column of
    // integers or of texts, each key once: such entries do not depend on each other (no trigger
    // runs and no foreign key is checked meanwhile), so they go by ranges of keys, each range
    // checked row by row in one pass and then deleted by one statement, which costs SQLite half of
    // deleting each row alone. With their entries in key order; empty for the others.
    std::vector<std::vector<RangeKey>> RangedTables() {
        const auto& tables = Record.Tables();
        std::vector<std::vector<RangeKey>> ranged(tables.size());
        // The answer still has one list per table, all empty, because Run looks each table up by
        // its index.
        if (Setting(SQLITE_DBCONFIG_ENABLE_TRIGGER) || ForeignKeysOn())
            return ranged;
        // Null stands for a table whose keys have not been seen yet; the first key then fixes the
        // type for the rest.
        std::vector<unsigned char> type(tables.size(), Null);
        std::vector<bool> fits(tables.size());
        for (size_t table = 0; table < tables.size(); ++table)
            fits[table] = tables[table].Key.size() == 1 && tables[table].Inserted >= RangedFrom &&
                          tables[table].Updated == 0 && tables[table].Deleted == 0;
        const std::vector<UndoRecordLayout::Entry>& entries = Record.Entries();
        for (quint32 at = 0; at < entries.size(); ++at) {
            const UndoRecordLayout::Entry& entry = entries[at];
            if (!fits[entry.Table])
                continue;
            const Decoded key = Decode(Bytes, entry.KeyAt);
            unsigned char& kind = type[entry.Table];
            // A key that is neither integer nor text, or that differs in type from those before
            // it, rules the whole table out. Keys gathered until then are cleared in the loop
            // below.
            if ((key.Type != Integer && key.Type != Text) || (kind != Null && kind != key.Type)) {
                fits[entry.Table] = false;
                continue;
            }
            kind = key.Type;
            ranged[entry.Table].push_back({key.Number, key.Data, key.Size, at});
        }
        for (size_t table = 0; table < tables.size(); ++table) {
            std::vector<RangeKey>& keys = ranged[table];
            // A type still Null counts as not text, which does no harm: such a table has no
            // gathered keys to compare.
            const bool text = type[table] == Text;
            if (fits[table] && BinaryKey(tables[table])) {
                const auto before = [text](const RangeKey& a, const RangeKey& b) {
                    return Compare(a, b, text) < 0;
                };
                // An import's keys come mostly in order already.
                if (!std::is_sorted(keys.begin(), keys.end(), before))
                    std::sort(keys.begin(), keys.end(), before);
                // Equal keys are neighbours once sorted. The scan meets a stored row once, so a
                // second entry for the same key would find no row left to match.
                const bool once =
                    std::adjacent_find(keys.begin(), keys.end(), [text](const auto& a, const auto& b) {
                        return Compare(a, b, text) == 0;
                    }) == keys.end();
                // Rows of others between the keys are stepped over; many would cost more than they save.
                if (once && RowsBetween(static_cast<int>(table), keys.front(), keys.back()) <=
                                static_cast<qint64>(keys.size()) * 2)
                    continue;
            }
            // Reached by every table that failed a test above; the empty list hands it to the row
            // by row path.
            keys.clear();
        }
        return ranged;
    }

    // The row's key against an entry's, for a row whose key has the entry's type.
    static int CompareRow(sqlite3_stmt* row, const RangeKey& key, bool text) {
        // Column 0 is the key, because the scan selects the key column first. The text belongs to
        // SQLite and holds only until the next step.
        RangeKey found;
        if (text) {
            found.Data = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
            found.Size = sqlite3_column_bytes(row, 0);
        } else {
            found.Number = sqlite3_column_int64(row, 0);
        }
        return Compare(found, key, text);
    }

    // Walks the rows in the key range and the sorted keys side by side, as in a merge. All rows of
    // the table are checked before the first is deleted, so a conflict found here leaves this
    // table untouched.
    Changeset::Conflict TakeBackRanges(int table, const std::vector<RangeKey>& keys) {
        const UndoRecordLayout::Table& header = Record.Tables().at(static_cast<size_t>(table));
        const std::vector<UndoRecordLayout::Entry>& entries = Record.Entries();
        // RangedTables let in only tables with keys of one type, so the first key answers for all.
        const bool text = Decode(Bytes, entries.at(keys.front().Entry).KeyAt).Type == Text;
        const QString key = Quoted(header.Key.first());
        const QString name = Quoted(header.Name);
        // The order matters: the comparison below can tell a missing key from a foreign row only
        // if the rows come sorted.
        Statement scan(
            Db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= ? AND %3 <= ? ORDER BY %3")
                    .arg(Joined(header.Key + header.Values, QStringLiteral("%c"), QStringLiteral(", ")), name,
                         key));
        BindKey(scan, entries.at(keys.front().Entry), 1);
        BindKey(scan, entries.at(keys.back().Entry), 2);
        // Runs of entries with no other row between them: [first, last] in keys.
        std::vector<std::pair<size_t, size_t>> runs;
        size_t next = 0;
        bool inRun = false;
        const int columns = static_cast<int>(header.Key.size() + header.Values.size());
        while (scan.Step()) {
            const int type = sqlite3_column_type(*scan, 0);
            // A key of another type can lie inside the range, as 7.5 does between 7 and 8. It
            // cannot be one of the entries and is stepped over like any foreign row.
            const int order =
                type != (text ? SQLITE_TEXT : SQLITE_INTEGER) ? -1 : CompareRow(*scan, keys[next], text);
            // The row is already past the key awaited, so that key is no longer in the store.
            if (order > 0)
                return ConflictAt(entries.at(keys[next].Entry), Changeset::Conflict::Kind::Missing);
            // A row of others lies before the awaited key. Ending the run here keeps it out of the
            // ranges deleted below.
            if (order < 0) {
                inRun = false;
                continue;
            }
            const UndoRecordLayout::Entry& entry = entries.at(keys[next].Entry);
            // Must start empty, as the digest covers this row alone.
            Scratch.clear();
            // Key and values are encoded in the order of the SELECT, the same way CheckRow does
            // it.
            for (int column = 0; column < columns; ++column)
                AppendValue(Scratch, sqlite3_column_value(*scan, column));
            std::uint64_t recorded = 0;
            Reader(Bytes, entry.DigestAt).Digest(recorded);
            if (Digest(Scratch.constData(), Scratch.size()) != recorded)
                return ConflictAt(entry, Changeset::Conflict::Kind::Changed);
            // The callback hears of a row before it is deleted, and a later row may still bring a
            // conflict. What it collects counts only once the run ends without one.
            if (TakenTables.at(static_cast<size_t>(table)))
                Taken(header, TakenValues(*scan));
            // Keys 3, 4, 6 against rows 3, 4, 5, 6 make the runs [0, 1] and [2, 2], so 3 to 4 and
            // 6 to 6 are deleted and 5 stays. Without row 5 it is the single run [0, 2].
            if (inRun)
                runs.back().second = next;
            else
                runs.push_back({next, next});
            inRun = true;
            // Leaves before keys[next] could be read past the end.
            if (++next == keys.size())
                break;
        }
        // Ends the reading of the table before rows are deleted from it.
        scan.Reset();
        // The rows ran out first, so the key still awaited is missing.
        if (next < keys.size())
            return ConflictAt(entries.at(keys[next].Entry), Changeset::Conflict::Kind::Missing);
        Statement remove(Db, QStringLiteral("DELETE FROM %1 WHERE %2 >= ? AND %2 <= ?").arg(name, key));
        // The bounds are the keys of a run's first and last entry, both included; the scan saw no
        // other row between them.
        for (const auto& [first, last] : runs) {
            BindKey(remove, entries.at(keys[first].Entry), 1);
            BindKey(remove, entries.at(keys[last].Entry), 2);
            remove.Step();
            remove.Reset();
        }
        return {};
    }

    TableStatements& For(int table) {
        TableStatements& statements = Statements.at(static_cast<size_t>(table));
        // Select is made for every table, so a null one means that the table's statements are not
        // prepared yet. The vector has its full size from the start, so the returned reference
        // stays valid.
        if (!statements.Select)
            statements = Prepare(Db, Record.Tables().at(static_cast<size_t>(table)));
        return statements;
    }

    // The key's values lie one after another from KeyAt, and each bind returns where the next
    // begins. The result is the next free parameter: two key columns bound from 1 return 3.
    int BindKey(Statement& statement, const UndoRecordLayout::Entry& entry, int first = 1) {
        qsizetype at = entry.KeyAt;
        const qsizetype keys = Record.Tables().at(static_cast<size_t>(entry.Table)).Key.size();
        for (qsizetype i = 0; i < keys; ++i)
            at = BindValue(*statement, first++, Bytes, at);
        return first;
    }

    // Does for the values before the change what BindKey does for the key. TakeBack calls it only
    // for updated and deleted entries.
    int BindPrior(Statement& statement, const UndoRecordLayout::Entry& entry, int first) {
        qsizetype at = entry.PriorAt;
        const qsizetype values = Record.Tables().at(static_cast<size_t>(entry.Table)).Values.size();
        for (qsizetype i = 0; i < values; ++i)
            at = BindValue(*statement, first++, Bytes, at);
        return first;
    }

    QVariantList TakenValues(sqlite3_stmt* row) const {
        QVariantList values;
        // A requested column that the table does not have gives an invalid QVariant, so the list
        // keeps the length and order that were asked for.
        for (const int column : TakenColumns)
            values.append(column < 0 ? QVariant() : ColumnValue(row, column));
        return values;
    }

    // Whether the row is there with the values the change left, told to Taken when so.
    Changeset::Conflict::Kind CheckRow(const UndoRecordLayout::Entry& entry) {
        Statement& select = *For(entry.Table).Select;
        BindKey(select, entry);
        if (!select.Step()) {
            // Every way out resets the statement, since the next entry of the table binds it
            // again.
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
        // Only rows that are about to be deleted are reported. This must come before the reset
        // below, while the row can still be read.
        if (same && entry.Kind == Inserted && TakenTables.at(entry.Table))
            Taken(Record.Tables().at(static_cast<size_t>(entry.Table)), TakenValues(*select));
        select.Reset();
        return same ? Changeset::Conflict::Kind::None : Changeset::Conflict::Kind::Changed;
    }

    Changeset::Conflict::Kind TakeBack(const UndoRecordLayout::Entry& entry) {
        TableStatements& statements = For(entry.Table);
        // To take back a deletion the key must be free. A row that has it now was put there later,
        // and it is reported as a conflict instead of being overwritten.
        if (entry.Kind == Deleted) {
            Statement& select = *statements.Select;
            BindKey(select, entry);
            const bool there = select.Step();
            select.Reset();
            if (there)
                return Changeset::Conflict::Kind::Exists;
            // The inner call binds the key and returns the number where the values start, which is
            // the INSERT's order: with one key and two values, the key is 1 and the values are 2
            // and 3.
            BindPrior(*statements.Insert, entry, BindKey(*statements.Insert, entry));
            statements.Insert->Step();
            statements.Insert->Reset();
            return Changeset::Conflict::Kind::None;
        }
        // Nothing is written unless the row is there and unchanged, whether it is to be deleted or
        // set back.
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
        // In the UPDATE the values of SET come before the key of WHERE, so the binding is the
        // other way round: with three values and one key, the key is parameter 4.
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
        // The reader only keeps the place: ValueText renders the value at its offset, then
        // SkipValue moves it on to the next key column.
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
    // One flag for each table of the record, by the table's index.
    std::vector<bool> TakenTables;
    std::vector<int> TakenColumns; // of the select's columns, in the order Taken is given them
    std::vector<TableStatements> Statements;
    QByteArray Scratch;
};

} // namespace

// Also refuses a record that names a table outside the given list, before the store's columns are
// looked at.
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
        // pk is 0 for a column outside the key and otherwise its place in the key, counted from 1.
        if (!columns.prepare(QStringLiteral("SELECT name, pk FROM pragma_table_info(?) ORDER BY cid")))
            throw StoreError::FromSql(columns.lastError());
        columns.addBindValue(table.Name);
        if (!columns.exec())
            throw StoreError::FromSql(columns.lastError());
        // The map sorts by that place, not by the order in the table: if A has pk 2 and B has pk
        // 1, the key reads B, A, which is how it is compared with the record's.
        QMap<int, QString> key;
        QStringList others;
        // A table that does not exist returns no rows, so its recorded key finds nothing to match.
        while (columns.next()) {
            if (columns.value(1).toInt() > 0)
                key.insert(columns.value(1).toInt(), columns.value(0).toString());
            else
                others.append(columns.value(0).toString());
        }
        // Columns added to the table since need nothing; a missing one or another key cannot be applied.
        bool fits = key.values() == table.Key;
        // Only presence counts, not position, because the statements name their columns.
        for (const QString& column : table.Values)
            fits = fits && others.contains(column);
        if (!fits)
            return QStringLiteral("表「%1」の列が、保管しているデータと合いません。").arg(table.Name);
    }
    return std::nullopt;
}

// A conflict or a StoreError can come after other rows were already changed, and no transaction is
// opened here. The call therefore belongs inside one that is rolled back unless the result is
// Kind::None.
Changeset::Conflict Run(StoreDb& store, const UndoRecordLayout& record, const QString& takenTable,
                        const RowTaken& taken, const QStringList& takenColumns) {
    return Walk(store, record, takenTable, taken, takenColumns).Run();
}

} // namespace UndoRecordApply
