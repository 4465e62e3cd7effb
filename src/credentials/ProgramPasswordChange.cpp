/*
 * Checks the confirmation first, then the old password against the stored hash, and stores the new
 * password only when both agree.
 */
#include "credentials/ProgramPasswordChange.h"

#include "store/ProgramPassword.h"

ProgramPasswordChange::ProgramPasswordChange(StoreDb& store) : Store(store) {}

ProgramPasswordChange::Outcome ProgramPasswordChange::Run(const QString& oldTyped, const QString& newTyped,
                                                          const QString& confirmationTyped) {
    // Both new texts are normalised before they are compared, so "Abc " and "abc" count as the
    // same password.
    const QString newPassword = ProgramPassword::Normalise(newTyped);
    if (ProgramPassword::Normalise(confirmationTyped) != newPassword)
        return Outcome::ConfirmationMismatch;
    const QString storedHash = ProgramPassword::StoredHash(Store);
    if (!storedHash.isEmpty() && !ProgramPassword::Matches(storedHash, oldTyped))
        return Outcome::WrongOldPassword;
    ProgramPassword::Store(Store, newPassword);
    return Outcome::Stored;
}
