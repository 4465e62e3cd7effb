/*
 * Appends one binary entry for each row change that SQLite reports to a single growing buffer. The
 * constructor reads the tables' columns and installs the hook; OnChange then finds the table, and
 * Change writes the entry, after a header if it is the table's first. The hook keeps a raw pointer
 * to the recorder, so the object has to live until its destructor takes the hook away.
 */
#include "store/UndoRecorder.h"

#include "store/SqliteHandle.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"
#include "store/UndoRecordBytes.h"

#include <QSqlQuery>
#include <cstring>

using namespace UndoRecordBytes;

UndoRecorder::UndoRecorder(StoreDb& store, const QStringList& tables) : Db(SqliteHandle(store)) {
    for (const QString& name : tables) {
        Table table;
        table.Name = name.toUtf8();
        // Ordered by cid, so that a column's place in Columns is also the index that the
        // pre-update reads take.
        QSqlQuery columns =
            store.Run(QStringLiteral("SELECT name, pk FROM pragma_table_info(?) ORDER BY cid"), {name});
        // pk is 0 outside the key and otherwise the 1-based place within it. The map sorts by that
        // place: PRIMARY KEY (b, a) over columns a, b gives Key {1, 0}.
        QMap<int, int> key;
        while (columns.next()) {
            const int index = static_cast<int>(table.Columns.size());
            table.Columns.append(columns.value(0).toString());
            if (columns.value(1).toInt() > 0)
                key.insert(columns.value(1).toInt(), index);
            else
                table.Values.push_back(index);
        }
        // A table that does not exist gives no rows and ends here too.
        if (key.isEmpty())
            throw StoreError(
                QStringLiteral("表「%1」は、取り消しの記録に使えません（主キーがありません）。").arg(name));
        for (const int index : key)
            table.Key.push_back(index);
        Tables.push_back(std::move(table));
    }
    Bytes = Magic;
    // Installed last, so that a throw above leaves no hook pointing at an object that was never
    // finished.
    sqlite3_preupdate_hook(Db, &UndoRecorder::OnChange, this);
}

UndoRecorder::~UndoRecorder() {
    sqlite3_preupdate_hook(Db, nullptr, nullptr);
}

const QByteArray& UndoRecorder::Record() const {
    if (Failed)
        throw StoreError(QStringLiteral("取り消し用のデータを記録できません（メモリが足りません）。"));
    // Work that changed nothing keeps an empty record, as it kept an empty changeset.
    static const QByteArray nothing("");
    // A reference to the live buffer, which grows with later changes.
    return HeadersWritten == 0 ? nothing : Bytes;
}

void UndoRecorder::OnChange(void* context, sqlite3*, int op, const char* database, const char* table,
                            long long, long long) {
    auto* recorder = static_cast<UndoRecorder*>(context);
    // Tables of the same name in temp or attached databases are not recorded.
    if (recorder->Failed || std::strcmp(database, "main") != 0)
        return;
    for (Table& each : recorder->Tables) {
        if (std::strcmp(each.Name.constData(), table) != 0)
            continue;
        // No exception may cross SQLite's frames; the record reports the failure instead.
        try {
            recorder->Change(op, each);
        } catch (...) {
            // The entry may be half written, so the flag is never reset: later changes are skipped
            // and Record() throws.
            recorder->Failed = true;
        }
        return;
    }
}

void UndoRecorder::Change(int op, Table& table) {
    if (op == SQLITE_UPDATE) {
        const auto changed = [this](const std::vector<int>& columns) {
            for (const int column : columns) {
                sqlite3_value* before = nullptr;
                sqlite3_value* after = nullptr;
                sqlite3_preupdate_old(Db, column, &before);
                sqlite3_preupdate_new(Db, column, &after);
                Scratch.clear();
                AppendValue(Scratch, before);
                const qsizetype half = Scratch.size();
                AppendValue(Scratch, after);
                if (QByteArrayView(Scratch).first(half) != QByteArrayView(Scratch).sliced(half))
                    return true;
            }
            return false;
        };
        // A change of the key is the old row deleted and a new one inserted.
        if (changed(table.Key)) {
            // Both run within the same hook call, while the old and the new values can still be
            // read. The counts show one deletion and one insertion, no update.
            Change(SQLITE_DELETE, table);
            Change(SQLITE_INSERT, table);
            return;
        }
        // An update that leaves the row as it was has nothing to take back.
        if (!changed(table.Values))
            return;
    }
    // Numbers follow the order of first change, and a table that never changes leaves no header.
    if (table.Number < 0)
        WriteHeader(table);
    Counts& counts = Counted[QString::fromUtf8(table.Name)];
    const Kind kind = op == SQLITE_INSERT ? Inserted : op == SQLITE_UPDATE ? Updated : Deleted;
    Bytes.append(static_cast<char>(kind));
    AppendVarint(Bytes, static_cast<std::uint64_t>(table.Number));
    // An inserted row has only new values and a deleted one only old. For an update either side
    // would do, as a changed key was split above.
    AppendKey(table, kind != Inserted);
    switch (kind) {
    case Inserted:
        AppendDigest(table);
        ++counts.Inserted;
        break;
    case Updated:
        AppendDigest(table);
        AppendPrior(table);
        ++counts.Updated;
        break;
    default:
        AppendPrior(table);
        ++counts.Deleted;
        break;
    }
}

void UndoRecorder::WriteHeader(Table& table) {
    table.Number = HeadersWritten++;
    Bytes.append(static_cast<char>(TableHeader));
    AppendVarint(Bytes, static_cast<std::uint64_t>(table.Number));
    const auto name = [this](const QByteArray& text) {
        AppendVarint(Bytes, static_cast<std::uint64_t>(text.size()));
        Bytes.append(text);
    };
    name(table.Name);
    // Entries carry no column names, so their values must keep this order: key columns, then the
    // others.
    for (const std::vector<int>* columns : {&table.Key, &table.Values}) {
        AppendVarint(Bytes, columns->size());
        for (const int column : *columns)
            name(table.Columns.at(column).toUtf8());
    }
}

void UndoRecorder::AppendKey(const Table& table, bool old) {
    for (const int column : table.Key) {
        sqlite3_value* value = nullptr;
        if (old)
            sqlite3_preupdate_old(Db, column, &value);
        else
            sqlite3_preupdate_new(Db, column, &value);
        AppendValue(Bytes, value);
    }
}

// Of the row as the change leaves it: keys first, then the other columns, as the header lists them.
void UndoRecorder::AppendDigest(const Table& table) {
    Scratch.clear();
    for (const std::vector<int>* columns : {&table.Key, &table.Values}) {
        for (const int column : *columns) {
            sqlite3_value* value = nullptr;
            sqlite3_preupdate_new(Db, column, &value);
            AppendValue(Scratch, value);
        }
    }
    UndoRecordBytes::AppendDigest(Bytes, Digest(Scratch.constData(), Scratch.size()));
}

void UndoRecorder::AppendPrior(const Table& table) {
    for (const int column : table.Values) {
        sqlite3_value* value = nullptr;
        sqlite3_preupdate_old(Db, column, &value);
        AppendValue(Bytes, value);
    }
}
