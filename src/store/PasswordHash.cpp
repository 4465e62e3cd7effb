/*
 * Wraps libsodium's password hashing for Qt strings. Create picks the cost from Strength and
 * returns a text that carries its own salt and cost, so Verify needs only that text and the
 * secret. Both start the library first.
 */
#include "store/PasswordHash.h"

#include <sodium.h>

namespace {

void EnsureSodium() {
    // Runs once per process; sodium_init returns 1 when already started, so only a negative result
    // is a failure.
    static const int ready = sodium_init();
    if (ready < 0)
        throw PasswordHashError(QStringLiteral("パスワードを照合する仕組みを準備できません。"));
}

} // namespace

namespace PasswordHash {

QString Create(const QString& secret, Strength strength) {
    EnsureSodium();
    const QByteArray bytes = secret.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    const unsigned long long ops =
        strength == Strength::Interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN;
    const size_t memory =
        strength == Strength::Interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN;
    if (crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()), ops,
                          memory) != 0)
        throw PasswordHashError(QStringLiteral("パスワードを暗号化するためのメモリが足りません。"));
    return QString::fromLatin1(hash);
}

bool Verify(const QString& hash, const QString& secret) {
    EnsureSodium();
    const QByteArray stored = hash.toLatin1();
    const QByteArray bytes = secret.toUtf8();
    // STRBYTES counts the closing NUL, so a hash made by Create is shorter.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

} // namespace PasswordHash
