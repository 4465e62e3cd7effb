/*
 * Computes SHA-256 digests with libsodium, for a whole byte array at once or for pieces through
 * Stream, and returns them as 64 hex characters. Stream's constructor prepares the state, Add
 * feeds it and Hex finishes it, so no piece may follow Hex.
 */
#include "platform/Sha256.h"

#include <sodium.h>

namespace Sha256 {

// The header holds the state as plain bytes; a larger libsodium state would be written past their
// end.
static_assert(sizeof(crypto_hash_sha256_state) <= 128, "the stream's state fits its buffer");

namespace {

QString HexOf(const unsigned char* digest) {
    // fromRawData does not copy, but toHex builds its own array while digest is still alive.
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char*>(digest), crypto_hash_sha256_BYTES).toHex());
}

crypto_hash_sha256_state* StateOf(unsigned char* buffer) {
    return reinterpret_cast<crypto_hash_sha256_state*>(buffer);
}

} // namespace

Stream::Stream() {
    static const int ready = sodium_init();
    (void)ready;
    crypto_hash_sha256_init(StateOf(State));
}

void Stream::Add(const char* data, qsizetype size) {
    crypto_hash_sha256_update(StateOf(State), reinterpret_cast<const unsigned char*>(data),
                              static_cast<unsigned long long>(size));
}

QString Stream::Hex() {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(StateOf(State), digest);
    return HexOf(digest);
}

QString Hex(const QByteArray& bytes) {
    // Safe to call again; it picks the library's fastest code for this processor.
    static const int ready = sodium_init();
    (void)ready;
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()));
    return HexOf(digest);
}

} // namespace Sha256
