#pragma once

#include <QString>

// The input boxes that ask for an A8 login ID or password that the login table does not hold;
// what is typed there is never stored.
namespace A8Credentials {

QString LoginIdPrompt();
QString LoginIdTitle();
QString PasswordPrompt();
// The same for a password that is set but lives in a keyring that would not give it.
QString UnreadPasswordPrompt();
QString PasswordTitle();

} // namespace A8Credentials
