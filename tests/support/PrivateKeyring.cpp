/*
 * Starts a shell under dbus-run-session that prints its bus address and runs the keyring daemon
 * until its standard input closes. The constructor reads that address and then polls the bus until
 * the secrets service is registered, leaving a reason in StartProblem if a step fails. The
 * destructor closes the input and waits for the session to end. ForThisProcess keeps one shared
 * instance, which a gtest environment deletes after the last test.
 */
#include "support/PrivateKeyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString TestPassword = QStringLiteral("perukion-test-keyring");
const QString SecretsName = QStringLiteral("org.freedesktop.secrets");

// The session's first line is its bus address; the keyring lives until the standard input closes.
const char* const SessionScript = R"(
printf '%s\n' "$DBUS_SESSION_BUS_ADDRESS"
printf '%s' "$PERUKION_KEYRING_PASSWORD" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
cat >/dev/null
kill "$keyring" 2>/dev/null
wait "$keyring"
)";

// Made by ForThisProcess and owned here; stays null when no test asks for it, and deleting null
// does nothing.
PrivateKeyring* Shared = nullptr;

// Ends the process's keyring with the tests, so that its session is waited for and none is left.
class SharedKeyringEnd : public ::testing::Environment {
public:
    void TearDown() override {
        delete Shared;
        Shared = nullptr;
    }
};

// Registered during static initialisation, so before the tests run. gtest takes ownership of the
// environment and deletes it itself.
[[maybe_unused]] ::testing::Environment* const SharedKeyringEnding =
    ::testing::AddGlobalTestEnvironment(new SharedKeyringEnd);

} // namespace

PrivateKeyring::PrivateKeyring() {
    for (const char* tool : {"dbus-run-session", "gnome-keyring-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            StartProblem = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
            return;
        }
    }
    const QString home = Home.path();
    for (const char* folder : {"data", "config", "cache", "run"})
        QDir(home).mkpath(QString::fromLatin1(folder));
    // The XDG runtime folder has to belong to its user alone, with mode 0700.
    QFile::setPermissions(home + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    environment.insert(QStringLiteral("PERUKION_KEYRING_PASSWORD"), TestPassword);
    // No unlock prompt can show: a locked keyring stays locked.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The child must not inherit the outer session's bus; dbus-run-session sets the address of its
    // own, which the script prints.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    Session.setProcessEnvironment(environment);
    Session.setStandardErrorFile(QProcess::nullDevice());
    // Standard input stays an open pipe to this process. The script's cat blocks on it, which
    // keeps the session alive; when this process dies, the pipe closes and the script goes on to
    // end the daemon.
    Session.start(QStringLiteral("dbus-run-session"),
                  {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QString::fromLatin1(SessionScript)});
    if (!Session.waitForStarted(5000)) {
        StartProblem = QStringLiteral("dbus-run-session did not start: %1").arg(Session.errorString());
        return;
    }
    // One limit of 10 seconds covers both waits below: if the address takes 4 seconds, the service
    // has 6 left to appear.
    QDeadlineTimer deadline(10000);
    // The state is checked too, so a session that ends early is noticed without waiting for the
    // deadline.
    while (!Session.canReadLine() && !deadline.hasExpired() && Session.state() == QProcess::Running)
        Session.waitForReadyRead(100);
    Address = QString::fromUtf8(Session.readLine()).trimmed();
    if (Address.isEmpty()) {
        StartProblem = QStringLiteral("the private session bus gave no address");
        return;
    }
    // Qt keeps connections by name for the whole process; with the address in the name, two
    // keyrings get separate ones. The inner block lets the local connection object go before the
    // name is disconnected.
    const QString connectionName = QStringLiteral("private-keyring-") + Address;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(Address, connectionName);
        // The address is printed before the daemon is started, so a working bus does not yet mean
        // that the keyring is there.
        while (!deadline.hasExpired() &&
               !(bus.isConnected() && bus.interface()->isServiceRegistered(SecretsName)))
            QThread::msleep(50);
        if (!bus.isConnected() || !bus.interface()->isServiceRegistered(SecretsName))
            StartProblem = QStringLiteral("gnome-keyring-daemon did not answer on the private bus");
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

PrivateKeyring::~PrivateKeyring() {
    // Also the case when the constructor gave up before starting the session.
    if (Session.state() == QProcess::NotRunning)
        return;
    // Ends the script's cat, after which the script kills the daemon and waits for it. Killing the
    // session at once would skip that, so it is left for when 10 seconds were not enough.
    Session.closeWriteChannel();
    if (!Session.waitForFinished(10000)) {
        Session.kill();
        Session.waitForFinished(5000);
    }
}

bool PrivateKeyring::Lock() {
    const QString connectionName = QStringLiteral("private-keyring-lock-") + Address;
    bool locked = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(Address, connectionName);
        QDBusInterface service(SecretsName, QStringLiteral("/org/freedesktop/secrets"),
                               QStringLiteral("org.freedesktop.Secret.Service"), bus);
        const QList<QDBusObjectPath> collections{
            QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))};
        const QDBusMessage reply = service.call(QStringLiteral("Lock"), QVariant::fromValue(collections));
        // True means that the service replied without an error; the content of the reply is not
        // read.
        locked = reply.type() == QDBusMessage::ReplyMessage;
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return locked;
}

PrivateKeyring& PrivateKeyring::ForThisProcess() {
    // A keyring that failed to start is kept as well, so later calls get the same Problem instead
    // of another wait. The process's bus address is changed only on success.
    if (!Shared) {
        Shared = new PrivateKeyring;
        if (Shared->Problem().isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", Shared->BusAddress().toUtf8());
    }
    return *Shared;
}

bool PrivateKeyring::SkipUnlessRunning(const PrivateKeyring& keyring) {
    if (keyring.Problem().isEmpty())
        return true;
    // ADD_FAILURE marks the test failed without leaving the function, which FAIL could not do here
    // as it needs a void return. The false result then ends the test in PERUKION_REQUIRE_KEYRING.
    if (qEnvironmentVariable("CI") == QStringLiteral("true"))
        ADD_FAILURE() << "the test keyring must start under CI: " << keyring.Problem().toStdString();
    return false;
}
