/*
 * Stands in for the real keyring and forwards each call to a backend object that a shared library
 * creates. Every public call first asks Backend(), which tries the library once and keeps the
 * outcome in Tried, Loaded and LoadError. Without a backend, Missing() turns the kept error into
 * the reply.
 */
#include "credentials/KeyringModule.h"

#include <QDir>
#include <QLibrary>

QString KeyringModule::PathFor(const QString& programFileFolder) {
    return QDir::cleanPath(programFileFolder + QStringLiteral("/" PERUKION_KEYRING_MODULE));
}

KeyringModule::KeyringModule(QString modulePath) : ModulePath(std::move(modulePath)) {}

// The module stays loaded to the end of the process: its code runs the keyring's late answers.
KeyringModule::~KeyringModule() = default;

Keyring* KeyringModule::Backend() {
    if (Tried)
        return Loaded.get();
    // Set before the attempt, so a failure is final as well: later calls return null without
    // trying the library again.
    Tried = true;
    QLibrary library(ModulePath);
    using Create = Keyring* (*)();
    // resolve() loads the library when needed. The QLibrary object going out of scope does not
    // unload it, so the backend's code stays mapped.
    const auto create = reinterpret_cast<Create>(library.resolve("PerukionCreateKeyring"));
    if (!create) {
        LoadError = library.errorString();
        return nullptr;
    }
    Loaded.reset(create());
    return Loaded.get();
}

Keyring::Reply KeyringModule::Missing() const {
    return {Outcome::Unavailable, QString(),
            QStringLiteral("キーリングのモジュールを読み込めません: %1").arg(LoadError)};
}

bool KeyringModule::Reachable() {
    Keyring* backend = Backend();
    return backend && backend->Reachable();
}

QString KeyringModule::UnreachableReason() {
    Keyring* backend = Backend();
    return backend ? backend->UnreachableReason() : Missing().Detail;
}

Keyring::Reply KeyringModule::Read(const QString& key, int timeoutMs) {
    Keyring* backend = Backend();
    return backend ? backend->Read(key, timeoutMs) : Missing();
}

Keyring::Reply KeyringModule::Write(const QString& key, const QString& secret, int timeoutMs) {
    Keyring* backend = Backend();
    return backend ? backend->Write(key, secret, timeoutMs) : Missing();
}

Keyring::Reply KeyringModule::Remove(const QString& key, int timeoutMs) {
    Keyring* backend = Backend();
    return backend ? backend->Remove(key, timeoutMs) : Missing();
}
