#pragma once

#include <QString>
#include <stdexcept>

// The hashing itself failed (libsodium would not start, or memory ran out). Windows catch it at
// their event, like a store fault, and say so.
class PasswordHashError : public std::runtime_error {
public:
    explicit PasswordHashError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// Salted Argon2id hashes (libsodium), for secrets that only ever need comparing.
namespace PasswordHash {

enum class Strength {
    Interactive, // the program password: slow on purpose
    Identity     // the database password: only tells one store's password from another
};

// Both throw PasswordHashError.
QString Create(const QString& secret, Strength strength = Strength::Interactive);
bool Verify(const QString& hash, const QString& secret);

} // namespace PasswordHash
