#pragma once

#include <QString>

// Salted Argon2id hashes (libsodium), for secrets that only ever need comparing.
namespace PasswordHash {

enum class Strength {
    Interactive, // the program password: slow on purpose
    Identity     // the database password: only tells one store's password from another
};

QString Create(const QString& secret, Strength strength = Strength::Interactive);
bool Verify(const QString& hash, const QString& secret);

} // namespace PasswordHash
