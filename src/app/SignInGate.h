#pragma once

#include <QString>
#include <functional>

class UserDialogs;

// Asks for the program password until it matches or the user cancels.
namespace SignInGate {

inline const QString CancelMarker = QStringLiteral("-1");

// prompt returns the typed text trimmed and lower-cased, or CancelMarker.
// An empty stored hash means the gate is off. Returns true when signed in.
bool Run(const QString& storedHash, const std::function<QString()>& prompt, UserDialogs& dialogs);

} // namespace SignInGate
