/*
 * Turns SQLite values into a compact byte form and reads them back, as parameters of a statement
 * or as text for a message. Writing appends to the caller's array, and what is appended stays a
 * self-delimiting piece. Reading goes through a Reader whose offset moves forward past each piece
 * it accepts. Decode, and BindValue and ValueText on top of it, drop the Reader's answers, so the
 * value must have passed SkipValue first.
 */
#include "store/UndoRecordBytes.h"

#include <QString>
#include <cstring>

namespace UndoRecordBytes {

// 300 becomes AC 02: the low seven bits with the continuation bit set, then the remaining 2. Zero
// still takes one byte.
void AppendVarint(QByteArray& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.append(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.append(static_cast<char>(value));
}

void AppendValue(QByteArray& out, sqlite3_value* value) {
    switch (value ? sqlite3_value_type(value) : SQLITE_NULL) {
    case SQLITE_INTEGER: {
        // -3 is written as 5 and 3 as 6. The shift left is done unsigned, so the top bit drops out
        // without signed overflow, and the shift right gives all ones for a negative number.
        const std::int64_t number = sqlite3_value_int64(value);
        out.append(static_cast<char>(Integer));
        // Zigzag, so that small negative numbers stay short.
        AppendVarint(out,
                     (static_cast<std::uint64_t>(number) << 1) ^ static_cast<std::uint64_t>(number >> 63));
        return;
    }
    case SQLITE_FLOAT: {
        const double number = sqlite3_value_double(value);
        // The bits are copied rather than the number formatted, so the same double comes back
        // exactly.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        out.append(static_cast<char>(Real));
        AppendDigest(out, bits);
        return;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const bool text = sqlite3_value_type(value) == SQLITE_TEXT;
        // The text's bytes first: asking for them may convert the value, and its size after that.
        const void* bytes =
            text ? static_cast<const void*>(sqlite3_value_text(value)) : sqlite3_value_blob(value);
        const int size = sqlite3_value_bytes(value);
        out.append(static_cast<char>(text ? Text : Blob));
        AppendVarint(out, static_cast<std::uint64_t>(size));
        out.append(static_cast<const char*>(bytes), size);
        return;
    }
    // A null pointer was mapped to SQLITE_NULL above, so it is stored just like an SQL NULL: a
    // type byte and no payload.
    default:
        out.append(static_cast<char>(Null));
        return;
    }
}

// Shifting instead of copying memory fixes the byte order whatever the machine's own is.
void AppendDigest(QByteArray& out, std::uint64_t digest) {
    char bytes[8];
    for (char& byte : bytes) {
        byte = static_cast<char>(digest & 0xff);
        digest >>= 8;
    }
    out.append(bytes, 8);
}

std::uint64_t Digest(const char* data, qsizetype size) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (qsizetype i = 0; i < size; ++i) {
        // The cast matters: a signed char of 0x80 or more would be sign-extended and alter the
        // upper bits of the hash, so digests would differ between platforms.
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

bool Reader::Byte(unsigned char& byte) {
    if (AtEnd())
        return false;
    byte = static_cast<unsigned char>(Bytes.at(At++));
    return true;
}

bool Reader::Varint(std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        unsigned char byte = 0;
        if (!Byte(byte))
            return false;
        value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        // Nine bytes carry 63 bits, so a tenth may only add the last one: above 1 it would
        // overflow and is refused. A tenth byte with its continuation bit set ends the loop and
        // fails too.
        if (!(byte & 0x80))
            return shift < 63 || byte <= 1;
    }
    return false;
}

bool Reader::Run(QByteArray& bytes) {
    std::uint64_t size = 0;
    // The size is compared with what remains while still 64-bit and unsigned; adding a huge one to
    // the offset first could overflow and slip through.
    if (!Varint(size) || size > static_cast<std::uint64_t>(Bytes.size() - At))
        return false;
    bytes = Bytes.mid(At, static_cast<qsizetype>(size));
    At += static_cast<qsizetype>(size);
    return true;
}

bool Reader::SkipValue() {
    unsigned char type = 0;
    if (!Byte(type))
        return false;
    std::uint64_t number = 0;
    switch (type) {
    case Null:
        return true;
    case Integer:
        return Varint(number);
    case Real:
        // A real's payload is eight bytes, low byte first, the same shape as a digest.
        return Digest(number);
    case Text:
    case Blob:
        if (!Varint(number) || number > static_cast<std::uint64_t>(Bytes.size() - At))
            return false;
        At += static_cast<qsizetype>(number);
        return true;
    // Without a known type the payload's length is unknown, so nothing after it could be found.
    default:
        return false;
    }
}

bool Reader::Digest(std::uint64_t& digest) {
    if (Bytes.size() - At < 8)
        return false;
    digest = 0;
    // Goes from the highest byte down, so 34 12 followed by six zeros gives 0x1234.
    for (int i = 7; i >= 0; --i)
        digest = (digest << 8) | static_cast<unsigned char>(Bytes.at(At + i));
    At += 8;
    return true;
}

Decoded Decode(const QByteArray& record, qsizetype at) {
    Reader in(record, at);
    Decoded value;
    in.Byte(value.Type);
    std::uint64_t number = 0;
    switch (value.Type) {
    case Integer:
        in.Varint(number);
        // Undoes the zigzag: 5 gives 2 ^ -1 = -3, and 6 gives 3 ^ 0 = 3.
        value.Number = static_cast<std::int64_t>(number >> 1) ^ -static_cast<std::int64_t>(number & 1);
        break;
    case UndoRecordBytes::Real:
        in.Digest(number);
        std::memcpy(&value.Real, &number, sizeof number);
        break;
    case Text:
    case Blob:
        in.Varint(number);
        value.Data = record.constData() + in.Offset();
        // The narrowing loses nothing in a record the layout accepted, as that is at most INT_MAX
        // bytes long.
        value.Size = static_cast<int>(number);
        value.End = in.Offset() + value.Size;
        // Returns here because the reader still stands at the first data byte, not after the last.
        return value;
    default:
        break;
    }
    value.End = in.Offset();
    return value;
}

qsizetype BindValue(sqlite3_stmt* statement, int index, const QByteArray& record, qsizetype at) {
    const Decoded value = Decode(record, at);
    switch (value.Type) {
    case Integer:
        sqlite3_bind_int64(statement, index, value.Number);
        break;
    case Real:
        sqlite3_bind_double(statement, index, value.Real);
        break;
    case Text:
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the record need not outlive the
        // binding.
        sqlite3_bind_text(statement, index, value.Data, value.Size, SQLITE_TRANSIENT);
        break;
    case Blob:
        // An empty blob still has a pointer into the record, so it is bound as a zero-length blob
        // and not as NULL.
        sqlite3_bind_blob(statement, index, value.Data, value.Size, SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_null(statement, index);
        break;
    }
    return value.End;
}

QString ValueText(const QByteArray& record, qsizetype at) {
    const Decoded value = Decode(record, at);
    switch (value.Type) {
    case Integer:
        return QString::number(value.Number);
    case Real:
        // Six significant digits, so 0.12345678 reads 0.123457: enough for a message, not for
        // comparing values.
        return QString::number(value.Real);
    case Text:
        return QString::fromUtf8(value.Data, value.Size);
    case Blob:
        return QString::fromLatin1(QByteArray(value.Data, value.Size).toHex());
    default:
        return QStringLiteral("NULL");
    }
}

} // namespace UndoRecordBytes
