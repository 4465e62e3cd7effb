/*
 * Reads, writes and removes secrets through QtKeychain, turning its asynchronous jobs into calls
 * that return a reply within a time limit. Each operation first checks that a keyring is on the
 * session bus, then runs its job in a local event loop. When a job fails in a way that a locked
 * keyring could explain, the Secret Service is asked directly over D-Bus and the reply becomes
 * Locked.
 */
#include "keyring/SecretServiceKeyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

const QString SecretServiceKeyring::ServiceName = QStringLiteral("perukion");

namespace {

// The bus names of the keyrings that QtKeychain can use: the Secret Service of GNOME Keyring (and
// of KWallet when it offers one), and KWallet's own, which QtKeychain prefers on Plasma.
const char* const KeyringBusNames[] = {"org.freedesktop.secrets", "org.kde.kwalletd5"};
const QString SecretsName = QStringLiteral("org.freedesktop.secrets");

// QtKeychain's libsecret backend finds only unlocked items and answers "not found" for a locked
// one; the Secret Service itself tells them apart. Its items carry these attributes.
bool HasLockedItem(const QString& key) {
    // Qt D-Bus can send a map of strings only after its type is registered; the static does this
    // once, on the first call.
    static const QMetaType registered = qDBusRegisterMetaType<QMap<QString, QString>>();
    Q_UNUSED(registered);
    QDBusInterface service(SecretsName, QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"), QDBusConnection::sessionBus());
    const QMap<QString, QString> attributes{{QStringLiteral("user"), key},
                                            {QStringLiteral("server"), SecretServiceKeyring::ServiceName}};
    const QDBusMessage reply = service.call(QStringLiteral("SearchItems"), QVariant::fromValue(attributes));
    // SearchItems answers with two lists, unlocked items first and locked ones second, hence the
    // index 1 below. A failed call counts as not locked, so the caller's own outcome stands.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return false;
    return !qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).isEmpty();
}

bool DefaultCollectionLocked() {
    QDBusInterface collection(SecretsName, QStringLiteral("/org/freedesktop/secrets/aliases/default"),
                              QStringLiteral("org.freedesktop.DBus.Properties"),
                              QDBusConnection::sessionBus());
    const QDBusReply<QVariant> locked = collection.call(
        QStringLiteral("Get"), QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked"));
    // An unreadable property also gives false, which leaves the original error of the write in
    // place.
    return locked.isValid() && locked.value().toBool();
}

// Shared by RunJob and the job's finished handler. It can outlive RunJob, because a job that ran
// out of time still reports here later.
struct JobEnd {
    bool Finished = false;
    QKeychain::Error Error = QKeychain::NoError;
    QString ErrorText;
    QString Secret;
    QPointer<QEventLoop> Loop;
};

Keyring::Outcome OutcomeOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return Keyring::Outcome::Done;
    case QKeychain::EntryNotFound:
        return Keyring::Outcome::NotFound;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return Keyring::Outcome::Denied;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return Keyring::Outcome::Unavailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError:
        break;
    }
    return Keyring::Outcome::Failed;
}

// Starts the job and waits for its end or the time limit, running the event loop meanwhile. A job
// that runs out keeps going on its own and deletes itself when the keyring answers at last.
Keyring::Reply RunJob(QKeychain::Job* job, int timeoutMs) {
    // The handler holds its own copy of this pointer. A late answer then writes to live memory,
    // where references to locals of RunJob would dangle.
    auto end = std::make_shared<JobEnd>();
    job->setAutoDelete(true);
    // With the fallback on, QtKeychain may store a secret unencrypted when it finds no keyring;
    // off, the job fails instead.
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, [end](QKeychain::Job* finished) {
        end->Finished = true;
        end->Error = finished->error();
        end->ErrorText = finished->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished); read && !finished->error())
            end->Secret = read->textData();
        if (end->Loop)
            end->Loop->quit();
    });
    QEventLoop loop;
    end->Loop = &loop;
    // The loop is the timer's context object, so a timer still pending when RunJob returns is
    // dropped with it.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start(). Its quit() would then come before exec() and have no
    // effect, and the loop would run until the time limit. User input is held back meanwhile, so
    // no click can re-enter the caller.
    if (!end->Finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // From here on a late answer finds no loop to quit.
    end->Loop = nullptr;

    Keyring::Reply reply;
    if (!end->Finished) {
        reply.Kind = Keyring::Outcome::TimedOut;
        return reply;
    }
    reply.Kind = OutcomeOf(end->Error);
    if (reply.Kind != Keyring::Outcome::Done)
        reply.Detail = end->ErrorText;
    reply.Secret = end->Secret;
    return reply;
}

} // namespace

// Fills the reply only when it returns false. One registered name out of the list is enough.
bool SecretServiceKeyring::Check(Reply& reply) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        reply.Kind = Outcome::Unavailable;
        reply.Detail = bus.lastError().message();
        return false;
    }
    for (const char* name : KeyringBusNames) {
        if (bus.interface()->isServiceRegistered(QString::fromLatin1(name)))
            return true;
    }
    reply.Kind = Outcome::Unavailable;
    reply.Detail = QStringLiteral("セッションバスに org.freedesktop.secrets がありません。");
    return false;
}

bool SecretServiceKeyring::Reachable() {
    Reply reply;
    return Check(reply);
}

QString SecretServiceKeyring::UnreachableReason() {
    Reply reply;
    return Check(reply) ? QString() : reply.Detail;
}

Keyring::Reply SecretServiceKeyring::Read(const QString& key, int timeoutMs) {
    Reply reply;
    if (!Check(reply))
        return reply;
    // Not deleted here: RunJob sets the job to delete itself once it has finished.
    auto* job = new QKeychain::ReadPasswordJob(ServiceName);
    job->setKey(key);
    reply = RunJob(job, timeoutMs);
    // Only NotFound is looked into, as that is how a locked item appears to the job.
    if (reply.Kind == Outcome::NotFound && HasLockedItem(key))
        reply = {Outcome::Locked, QString(), QString()};
    return reply;
}

Keyring::Reply SecretServiceKeyring::Write(const QString& key, const QString& secret, int timeoutMs) {
    Reply reply;
    if (!Check(reply))
        return reply;
    auto* job = new QKeychain::WritePasswordJob(ServiceName);
    job->setKey(key);
    job->setTextData(secret);
    reply = RunJob(job, timeoutMs);
    // A timed-out write stays TimedOut, because its job may still be waiting for the keyring and
    // could yet succeed.
    if (reply.Kind != Outcome::Done && reply.Kind != Outcome::TimedOut && DefaultCollectionLocked())
        reply = {Outcome::Locked, QString(), QString()};
    return reply;
}

Keyring::Reply SecretServiceKeyring::Remove(const QString& key, int timeoutMs) {
    Reply reply;
    if (!Check(reply))
        return reply;
    auto* job = new QKeychain::DeletePasswordJob(ServiceName);
    job->setKey(key);
    reply = RunJob(job, timeoutMs);
    // Removing an entry that does not exist is not reported as NotFound: the caller gets a default
    // Reply, unless a locked item matches the key.
    if (reply.Kind == Outcome::NotFound)
        reply = HasLockedItem(key) ? Reply{Outcome::Locked, QString(), QString()} : Reply{};
    return reply;
}
