#pragma once

#include "credentials/Keyring.h"

// The Secret Service (GNOME Keyring, KWallet) through QtKeychain over the session bus. Every item
// has the label and service "perukion" and the caller's key; the settings-file fallback, which
// would keep the secrets in clear, stays off.
class SecretServiceKeyring : public Keyring {
public:
    static const QString ServiceName;

    bool Reachable() override;
    QString UnreachableReason() override;
    Reply Read(const QString& key, int timeoutMs) override;
    Reply Write(const QString& key, const QString& secret, int timeoutMs) override;
    Reply Remove(const QString& key, int timeoutMs) override;

private:
    // False, with Unavailable and the reason in reply, when no keyring service answers.
    bool Check(Reply& reply);
};
