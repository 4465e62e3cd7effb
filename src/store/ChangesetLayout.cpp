/*
 * Parses a changeset's bytes from start to end without SQLite and either counts its changes by
 * table or names the first fault. Reader moves through the bytes, Read follows the grammar of
 * table headers and changes, and its record lambda checks the values of one row. A fault ends the
 * reading and empties the tables, so damage and counts are never given together.
 */
#include "store/ChangesetLayout.h"

#include <algorithm>
#include <climits>

namespace {

// The change kinds, as SQLite writes them.
constexpr unsigned char TableHeader = 'T';
constexpr unsigned char Insert = 18;
constexpr unsigned char Update = 23;
constexpr unsigned char Delete = 9;

// SQLite refuses a table of more columns than this.
constexpr qsizetype MostColumns = 32767;

// Undefined marks a column an update leaves alone; every other type is a value.
enum : unsigned char { Undefined = 0, Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };

// The places must be exactly 1 to n, in any column order. Marks 0,2,1 sort to 1,2 and pass; 1,0,3
// sort to 1,3 and fail at the second, as a repeated 1,1 does. A table without a key fails too.
bool KeyMarksAreSound(const QByteArray& key) {
    QByteArray places;
    for (const char mark : key) {
        if (mark != 0)
            places.append(mark);
    }
    if (places.isEmpty())
        return false;
    std::sort(places.begin(), places.end());
    for (qsizetype i = 0; i < places.size(); ++i) {
        if (places.at(i) != static_cast<char>(i + 1))
            return false;
    }
    return true;
}

// A cursor over bytes it does not own, so the changeset must outlive it. Byte and Skip check no
// bounds: the caller asks AtEnd or Left first. Only Varint checks for itself.
class Reader {
public:
    explicit Reader(const QByteArray& changeset)
        : Data(reinterpret_cast<const unsigned char*>(changeset.constData())), Size(changeset.size()) {}

    bool AtEnd() const { return At >= Size; }
    qsizetype Offset() const { return At; }
    qsizetype Left() const { return Size - At; }
    unsigned char Byte() { return Data[At++]; }
    const char* Here() const { return reinterpret_cast<const char*>(Data + At); }
    void Skip(qsizetype bytes) { At += bytes; }

    // SQLite's varint, big end first, seven bits a byte; four bytes reach past any changeset
    // that can be read, so a longer one is damage.
    bool Varint(qsizetype& value) {
        value = 0;
        for (int i = 0; i < 4 && !AtEnd(); ++i) {
            const unsigned char byte = Byte();
            // The bytes 0x82 0x05 give (2 << 7) | 5 = 261; the clear top bit of 0x05 ends the
            // number.
            value = (value << 7) | (byte & 0x7f);
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }

private:
    const unsigned char* Data;
    qsizetype Size;
    qsizetype At = 0;
};

} // namespace

ChangesetLayout::ChangesetLayout(const QByteArray& changeset) {
    Read(changeset);
}

// An empty changeset never enters the loop and counts as well formed, with no tables.
void ChangesetLayout::Read(const QByteArray& changeset) {
    Reader in(changeset);
    qsizetype faultAt = 0;
    const auto fail = [&](const QString& what) {
        // faultAt is set before the byte in question is read, and shown counting from 1.
        Fault = QStringLiteral("%1 バイト目: %2").arg(faultAt + 1).arg(what);
        Found.clear();
    };
    // SQLite takes the size of a changeset as an int.
    if (changeset.size() > INT_MAX)
        return fail(QStringLiteral("大きすぎます。"));

    // The table of the latest header; changes belong to it until the next header.
    Table* table = nullptr;
    // Reads one record of the table's values; an undefined value is allowed only where the
    // change may leave a column alone.
    const auto record = [&](bool undefinedAllowed, bool keyNeeded) -> bool {
        // The number of key marks is the number of columns, and a record has one value for each.
        for (qsizetype column = 0; column < table->PrimaryKey.size(); ++column) {
            faultAt = in.Offset();
            if (in.AtEnd()) {
                fail(QStringLiteral("変更の値が途中で終わっています。"));
                return false;
            }
            const unsigned char type = in.Byte();
            switch (type) {
            case Undefined:
                // An undefined value in a key column of an update's old record would leave the row
                // unnamed.
                if (!undefinedAllowed || (keyNeeded && table->PrimaryKey.at(column))) {
                    fail(QStringLiteral("変更に欠けている値があります。"));
                    return false;
                }
                break;
            case Null:
                break;
            case Integer:
            case Real:
                if (in.Left() < 8) {
                    fail(QStringLiteral("数値が途中で終わっています。"));
                    return false;
                }
                in.Skip(8);
                break;
            case Text:
            case Blob: {
                qsizetype length = 0;
                // Comparing the length with what is left before skipping keeps the cursor from
                // passing the end.
                if (!in.Varint(length) || length > in.Left()) {
                    fail(QStringLiteral("値の長さが、データの終わりを越えています。"));
                    return false;
                }
                in.Skip(length);
                break;
            }
            default:
                fail(QStringLiteral("値の種類（%1）が正しくありません。").arg(type));
                return false;
            }
        }
        return true;
    };

    while (!in.AtEnd()) {
        faultAt = in.Offset();
        const unsigned char kind = in.Byte();
        if (kind == TableHeader) {
            qsizetype columns = 0;
            if (!in.Varint(columns) || columns <= 0 || columns > MostColumns)
                return fail(QStringLiteral("表の列の数が正しくありません。"));
            // After the column count come one mark per column and at least the zero that ends the
            // name, so 3 columns need 4 bytes or more.
            if (columns >= in.Left())
                return fail(QStringLiteral("表の見出しが途中で終わっています。"));
            QByteArray key(in.Here(), columns);
            // Each key column holds its place in the key (1 for the first), every other column 0.
            if (!KeyMarksAreSound(key))
                return fail(QStringLiteral("表の主キーの印が正しくありません。"));
            in.Skip(columns);
            const QByteArray rest = QByteArray::fromRawData(in.Here(), in.Left());
            const qsizetype end = rest.indexOf('\0');
            // -1 means no zero byte was found, 0 that the name is empty.
            if (end <= 0)
                return fail(end < 0 ? QStringLiteral("表の名前が終わっていません。")
                                    : QStringLiteral("表の名前がありません。"));
            const QString name = QString::fromUtf8(rest.left(end));
            in.Skip(end + 1);
            table = &Found[name];
            // A table may have more than one header, and its counts then add up, but the marks
            // must be the same. Empty marks mean the entry is new, since a header has at least one
            // column.
            if (!table->PrimaryKey.isEmpty() && table->PrimaryKey != key)
                return fail(QStringLiteral("表「%1」の見出しが二つあり、合いません。").arg(name));
            table->PrimaryKey = key;
            continue;
        }
        if (!table)
            return fail(QStringLiteral("表の見出しより前に変更があります。"));
        if (kind != Insert && kind != Update && kind != Delete)
            return fail(QStringLiteral("変更の種類（%1）が正しくありません。").arg(kind));
        faultAt = in.Offset();
        // The byte after the kind is SQLite's indirect flag, 0 or 1.
        if (in.AtEnd() || in.Byte() > 1)
            return fail(QStringLiteral("変更の印が正しくありません。"));
        if (kind == Insert) {
            if (!record(false, false))
                return;
            // Counted only after the whole record has been read.
            ++table->Inserted;
        } else if (kind == Delete) {
            if (!record(false, false))
                return;
            ++table->Deleted;
        } else {
            // The old values name the row by its key; the new ones leave the key alone.
            if (!record(true, true) || !record(true, false))
                return;
            ++table->Updated;
        }
    }
}
