#pragma once

#include "store/SqliteHandle.h"

#include <QByteArray>
#include <cstdint>

// The encoding of an undo record: the pieces that the recorder writes and the reader and the undo
// read back. A record begins with Magic; varints are LEB128 (seven bits a byte, low group first);
// a value is a type byte and its payload; a digest is FNV-1a 64 over encoded values, kept in eight
// bytes, low byte first.
namespace UndoRecordBytes {

// A changeset, as older releases kept, begins with 'T' or 'P'; a record never does.
inline const QByteArray Magic = QByteArrayLiteral("UNDO\x01");

enum Type : unsigned char { Null = 0, Integer = 1, Real = 2, Text = 3, Blob = 4 };
// The kinds of entry: a row that the recorded work inserted, updated or deleted.
enum Kind : unsigned char { TableHeader = 'T', Inserted = 'I', Updated = 'U', Deleted = 'D' };

void AppendVarint(QByteArray& out, std::uint64_t value);
void AppendValue(QByteArray& out, sqlite3_value* value);
void AppendDigest(QByteArray& out, std::uint64_t digest);
std::uint64_t Digest(const char* data, qsizetype size);

// Reads a record's bytes without ever running past their end; every read says whether it could.
class Reader {
public:
    explicit Reader(const QByteArray& bytes, qsizetype from = 0) : Bytes(bytes), At(from) {}

    bool AtEnd() const { return At >= Bytes.size(); }
    qsizetype Offset() const { return At; }
    bool Byte(unsigned char& byte);
    bool Varint(std::uint64_t& value);
    // A length-prefixed run of bytes.
    bool Run(QByteArray& bytes);
    // Steps over one value; false when it is not well formed.
    bool SkipValue();
    bool Digest(std::uint64_t& digest);

private:
    const QByteArray& Bytes;
    qsizetype At;
};

// A well-formed value (read whole by the layout's check) and the offset after it; Data points into
// the record.
struct Decoded {
    unsigned char Type = Null;
    std::int64_t Number = 0;
    double Real = 0;
    const char* Data = nullptr;
    int Size = 0;
    qsizetype End = 0;
};
Decoded Decode(const QByteArray& record, qsizetype at);

// Binds the well-formed value that begins at `at` to the statement's parameter and returns the
// offset after it.
qsizetype BindValue(sqlite3_stmt* statement, int index, const QByteArray& record, qsizetype at);
// The value at `at` as text for a message (a key in a conflict).
QString ValueText(const QByteArray& record, qsizetype at);

} // namespace UndoRecordBytes
