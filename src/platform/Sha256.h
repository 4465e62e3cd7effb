#pragma once

#include <QByteArray>
#include <QString>

// SHA-256 through libsodium, about twice as fast as Qt's own for a report of some hundred
// kilobytes.
namespace Sha256 {

// The digest of the bytes in lower-case hex.
QString Hex(const QByteArray& bytes);

// The digest of bytes given in pieces.
class Stream {
public:
    Stream();
    void Add(const char* data, qsizetype size);
    // The digest of all the pieces, in lower-case hex; the stream is done after it.
    QString Hex();

private:
    alignas(16) unsigned char State[128];
};

} // namespace Sha256
