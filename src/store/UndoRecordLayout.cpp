/*
 * Checks an undo record from end to end in one pass and indexes it: the tables it names and, for
 * each change, the offsets where its parts begin. Values are stepped over, not decoded, so later
 * readers go back to the record's bytes with those offsets. A table's header has to come before
 * the changes that refer to it by number. The first fault ends the pass, and the constructor then
 * empties both lists, so they describe the whole record or nothing.
 */
#include "store/UndoRecordLayout.h"

#include "store/UndoRecordBytes.h"

#include <climits>

using namespace UndoRecordBytes;

namespace {

// A column or table name that can be quoted in SQL as it is: letters, digits and underscores.
bool PlainName(const QByteArray& name) {
    // Names starting with a digit and SQL keywords pass too, so a name still has to be quoted in a
    // statement.
    if (name.isEmpty() || name.size() > 128)
        return false;
    for (const char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

} // namespace

UndoRecordLayout::UndoRecordLayout(const QByteArray& record) : Record(record) {
    Read();
    if (!Fault.isEmpty()) {
        Found.clear();
        Changes.clear();
    }
}

// Looks at the beginning only; a damaged record can still pass.
bool UndoRecordLayout::IsUndoRecord(const QByteArray& bytes) {
    return bytes.startsWith(Magic);
}

void UndoRecordLayout::Read() {
    if (!IsUndoRecord(Record)) {
        Fault = QStringLiteral("取り消し用のデータの始まりが正しくありません。");
        return;
    }
    // Keeps every offset within the 32 bits an entry has for it, and every length within Decoded's
    // int.
    if (Record.size() > INT_MAX) {
        Fault = QStringLiteral("大きすぎます。");
        return;
    }
    Reader in(Record, Magic.size());
    qsizetype faultAt = 0;
    const auto fail = [&](const QString& what) {
        // faultAt counts from zero and the message from one. It is captured by reference, so it
        // must be set before the read that may fail.
        Fault = QStringLiteral("%1 バイト目: %2").arg(faultAt + 1).arg(what);
    };
    const auto names = [&](QStringList& list, bool atLeastOne) {
        std::uint64_t count = 0;
        // The limit is tested before the loop, so a damaged count cannot make the list grow
        // without bound. A key needs a column; a table whose columns are all in the key has no
        // others.
        if (!in.Varint(count) || count > 2000 || (atLeastOne && count == 0))
            return false;
        for (std::uint64_t i = 0; i < count; ++i) {
            QByteArray name;
            if (!in.Run(name) || !PlainName(name))
                return false;
            list.append(QString::fromLatin1(name));
        }
        return true;
    };
    const auto values = [&](qsizetype count) {
        for (qsizetype i = 0; i < count; ++i) {
            faultAt = in.Offset();
            if (!in.SkipValue())
                return false;
        }
        return true;
    };
    while (!in.AtEnd()) {
        faultAt = in.Offset();
        unsigned char kind = 0;
        std::uint64_t number = 0;
        in.Byte(kind);
        if (kind == TableHeader) {
            Table table;
            QByteArray name;
            // Headers are numbered in order from 0, so a number is also the table's index in
            // Found.
            if (!in.Varint(number) || number != Found.size())
                return fail(QStringLiteral("表の番号が正しくありません。"));
            if (!in.Run(name) || !PlainName(name))
                return fail(QStringLiteral("表の名前が正しくありません。"));
            table.Name = QString::fromLatin1(name);
            for (const Table& other : Found) {
                if (other.Name == table.Name)
                    return fail(QStringLiteral("表「%1」の見出しが二つあります。").arg(table.Name));
            }
            if (!names(table.Key, true) || !names(table.Values, false))
                return fail(QStringLiteral("表「%1」の列の名前が正しくありません。").arg(table.Name));
            Found.push_back(table);
            continue;
        }
        if (kind != Inserted && kind != Updated && kind != Deleted)
            return fail(QStringLiteral("変更の種類（%1）が正しくありません。").arg(kind));
        // Only tables already read can be meant. The last test protects the cast to quint16 below,
        // where 65536 would turn into table 0.
        if (!in.Varint(number) || number >= Found.size() || number > 0xffff)
            return fail(QStringLiteral("変更の表の番号が正しくありません。"));
        Entry entry;
        entry.Kind = kind;
        entry.Table = static_cast<quint16>(number);
        // A reference, so that the count at the end of the loop reaches the stored table.
        Table& table = Found.at(entry.Table);
        entry.KeyAt = static_cast<quint32>(in.Offset());
        if (!values(table.Key.size()))
            return fail(QStringLiteral("変更のキーの値が正しくありません。"));
        std::uint64_t digest = 0;
        // After the key, an insert has a digest, an update a digest and the prior values, a delete
        // only the prior values: it left no row to compare with a digest.
        if (kind != Deleted) {
            entry.DigestAt = static_cast<quint32>(in.Offset());
            // Set again, since checking the key left it at the last key value.
            faultAt = in.Offset();
            if (!in.Digest(digest))
                return fail(QStringLiteral("変更の確認値が途中で終わっています。"));
        }
        if (kind != Inserted) {
            entry.PriorAt = static_cast<quint32>(in.Offset());
            if (!values(table.Values.size()))
                return fail(QStringLiteral("変更の前の値が正しくありません。"));
        }
        // Counted and listed only once the whole entry has been read.
        ++(kind == Inserted ? table.Inserted : kind == Updated ? table.Updated : table.Deleted);
        Changes.push_back(entry);
    }
}
