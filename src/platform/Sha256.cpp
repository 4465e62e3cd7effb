#include "platform/Sha256.h"

#include <sodium.h>

namespace Sha256 {

QString Hex(const QByteArray& bytes) {
    // Safe to call again; it picks the library's fastest code for this processor.
    static const int ready = sodium_init();
    (void)ready;
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()));
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

} // namespace Sha256
