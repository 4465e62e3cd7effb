#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real gnome-keyring-daemon on a private session bus of its own (dbus-run-session), its login
// keyring made and unlocked with a test password, in a temporary home. Both end when this object
// ends, or with the test process, which holds the session's standard input.
class PrivateKeyring {
public:
    PrivateKeyring();
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // Empty once the keyring answers; otherwise why it could not start.
    QString Problem() const { return StartProblem; }
    QString BusAddress() const { return Address; }
    // Locks the login keyring, as a user's keyring is before it is unlocked.
    bool Lock();

    // One keyring for the whole test process, whose own session bus it becomes: Qt and libsecret
    // both keep the first bus they connect to.
    static PrivateKeyring& ForThisProcess();

    // Skips the test with the reason where no keyring can start, but fails it under CI=true,
    // where the scripts install everything the keyring needs.
    static bool SkipUnlessRunning(const PrivateKeyring& keyring);

private:
    QTemporaryDir Home;
    QProcess Session;
    QString Address;
    QString StartProblem;
};

// Ends the test when the keyring could not start (skipped or failed, as SkipUnlessRunning says).
#define PERUKION_REQUIRE_KEYRING(keyring)                                                                    \
    do {                                                                                                     \
        if (!PrivateKeyring::SkipUnlessRunning(keyring))                                                     \
            GTEST_SKIP() << (keyring).Problem().toStdString();                                               \
    } while (false)
