#include "keyring/SecretServiceKeyring.h"

#include <QtGlobal>

// The one entry of the module that the program and the tool load when they first need the keyring,
// so that QtKeychain and Qt D-Bus stay out of every other run.
extern "C" Q_DECL_EXPORT Keyring* PerukionCreateKeyring() {
    return new SecretServiceKeyring;
}
