#pragma once

#include <QString>

class StoreDb;

// Sets, changes or removes the program password that the sign-in gate asks for.
class ProgramPasswordChange {
public:
    enum class Outcome {
        // The two new boxes differ; the store was not read.
        ConfirmationMismatch,
        // A password is set and the old box does not match it; nothing was stored.
        WrongOldPassword,
        // The new password (or its removal, when empty) is stored.
        Stored
    };

    explicit ProgramPasswordChange(StoreDb& store);

    // Each text is taken trimmed and lower-cased. The old one is only checked when a
    // password is set.
    Outcome Run(const QString& oldTyped, const QString& newTyped, const QString& confirmationTyped);

private:
    StoreDb& Store;
};
