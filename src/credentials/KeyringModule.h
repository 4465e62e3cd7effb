#pragma once

#include "credentials/Keyring.h"

#include <QString>
#include <memory>

// The desktop keyring, loaded from the program's keyring module at its first use: a run that
// never touches a password never loads QtKeychain or Qt D-Bus. A module that cannot be loaded
// makes every call Unavailable with the reason.
class KeyringModule : public Keyring {
public:
    // The module beside a program file in that folder, where the build and the install put it.
    static QString PathFor(const QString& programFileFolder);

    explicit KeyringModule(QString modulePath);
    ~KeyringModule() override;

    bool Reachable() override;
    QString UnreachableReason() override;
    Reply Read(const QString& key, int timeoutMs) override;
    Reply Write(const QString& key, const QString& secret, int timeoutMs) override;
    Reply Remove(const QString& key, int timeoutMs) override;

private:
    Keyring* Backend();
    Reply Missing() const;

    QString ModulePath;
    bool Tried = false;
    QString LoadError;
    std::unique_ptr<Keyring> Loaded;
};
