/*
 * Repeats prompt and check with no limit on attempts, showing a warning after each mismatch.
 */
#include "app/SignInGate.h"

#include "platform/UserDialogs.h"
#include "store/ProgramPassword.h"

namespace SignInGate {

bool Run(const QString& storedHash, const std::function<QString()>& prompt, UserDialogs& dialogs) {
    if (storedHash.isEmpty())
        return true;
    for (;;) {
        const QString typed = prompt();
        // The marker is compared before the hash, so typing -1 as the password also counts as
        // cancelling.
        if (typed == CancelMarker)
            return false;
        if (ProgramPassword::Matches(storedHash, typed))
            return true;
        dialogs.ShowMessage(QStringLiteral("パスワードが一致しません。"), QStringLiteral("パスワードを確認"),
                            UserDialogs::Icon::Warning);
    }
}

} // namespace SignInGate
