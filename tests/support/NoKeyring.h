#pragma once

#include "credentials/Keyring.h"

// A session without a desktop keyring: every call is Unavailable, so the passwords stay in the
// store as designed.
class NoKeyring : public Keyring {
public:
    bool Reachable() override { return false; }
    Reply Read(const QString&, int) override { return Missing(); }
    Reply Write(const QString&, const QString&, int) override { return Missing(); }
    Reply Remove(const QString&, int) override { return Missing(); }

private:
    static Reply Missing() { return {Outcome::Unavailable, QString(), QStringLiteral("no session bus")}; }
};
