#pragma once

#include <QString>

class StoreDb;

// The program password in the first row of LoginPassword, kept as a salted hash of the
// trimmed, lower-cased text. Null or the empty text means no password.
namespace ProgramPassword {

QString Normalise(const QString& typed);
// The stored hash, empty when no password is set.
QString StoredHash(StoreDb& store);
bool IsSet(StoreDb& store);
bool Matches(const QString& storedHash, const QString& typed);
// Stores the hash of the new password in the first row (adding one to an empty table);
// the empty text removes the password.
void Store(StoreDb& store, const QString& newPassword);

} // namespace ProgramPassword
