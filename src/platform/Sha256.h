#pragma once

#include <QByteArray>
#include <QString>

// SHA-256 through libsodium, about twice as fast as Qt's own for a report of some hundred
// kilobytes.
namespace Sha256 {

// The digest of the bytes in lower-case hex.
QString Hex(const QByteArray& bytes);

} // namespace Sha256
