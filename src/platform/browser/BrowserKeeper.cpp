/*
 * Starts a browser on a locked profile and passes its DevTools pipe on to the clients of a Unix
 * socket. Start takes the lock, launches the browser and asks for its version; the socket is
 * opened only when that answer arrives, so a client does not meet a browser that is still
 * starting. The state leaves Starting once, for Ready or Failed, and Ready can only become Ended.
 * Later events, such as a second sign that the browser is gone, are dropped by the state checks.
 */
#include "platform/browser/BrowserKeeper.h"

#include "platform/browser/FdChannel.h"
#include "platform/browser/ProfileLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

BrowserKeeper::BrowserKeeper(QString browserProgram, QString profileFolder, QStringList extraArguments,
                             int launchTimeoutMs)
    : BrowserProgram(std::move(browserProgram)), ProfileFolder(std::move(profileFolder)),
      ExtraArguments(std::move(extraArguments)), LaunchTimeoutMs(launchTimeoutMs) {
    Deadline.setSingleShot(true);
    connect(&Deadline, &QTimer::timeout, this,
            [this] { Fail(QStringLiteral("the browser did not answer within %1 ms").arg(LaunchTimeoutMs)); });
}

BrowserKeeper::~BrowserKeeper() {
    // The relay works on a channel got from the launch, so it goes before the launch does.
    ListenNotifier.reset();
    Relay.reset();
    ReleaseSocket();
    Launch.reset();
}

void BrowserKeeper::Start() {
    QString error;
    Endpoint = KeeperEndpoint::ForProfile(ProfileFolder, &error);
    if (!Endpoint)
        return Fail(error);
    if (!KeeperEndpoint::MakePrivateFolder(Endpoint->Folder))
        return Fail(QStringLiteral("the folder %1 cannot be made private").arg(Endpoint->Folder));
    // The lock is taken before the profile is checked and the browser launched, so that two
    // keepers cannot both find the profile free. O_CLOEXEC keeps the descriptor out of programs
    // started from here, which could otherwise hold the lock on after this process closed it.
    LockFd = ::open(QFile::encodeName(Endpoint->LockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (LockFd < 0 || ::flock(LockFd, LOCK_EX | LOCK_NB) != 0)
        return Fail(QStringLiteral("another keeper is starting the browser on this profile"));
    if (const qint64 holder = ProfileLock::Holder(ProfileFolder))
        return Fail(QStringLiteral("a browser (process %1) already uses the profile").arg(holder));

    Launch = ChromiumPipeLaunch::Start(BrowserProgram,
                                       ChromiumPipeLaunch::Arguments(ProfileFolder, ExtraArguments), &error);
    if (!Launch)
        return Fail(error);
    connect(Launch.get(), &ChromiumPipeLaunch::Ended, this, &BrowserKeeper::End);
    Relay = std::make_unique<DevToolsRelay>(*Launch->Channel());
    connect(Relay.get(), &DevToolsRelay::BrowserGone, this, &BrowserKeeper::End);
    // A program that sent the downloads to a folder of its own and went without undoing it
    // (killed, or its import window closed hard) must not leave the user's downloads there.
    connect(Relay.get(), &DevToolsRelay::ClientCommand, this,
            [this](int client, const QString& method, const QJsonObject& params) {
                if (method != QLatin1String("Browser.setDownloadBehavior"))
                    return;
                if (params.value(QStringLiteral("behavior")).toString() == QLatin1String("default"))
                    DownloadsRedirectedBy.remove(client);
                else
                    DownloadsRedirectedBy.insert(client);
            });
    connect(Relay.get(), &DevToolsRelay::ClientLeft, this, [this](int client) {
        // True only for a client still in the set: one that sent "allow" and left has the default
        // restored, while one that sent "default" before leaving causes no command.
        if (DownloadsRedirectedBy.remove(client))
            Relay->Command(QStringLiteral("Browser.setDownloadBehavior"),
                           {{QStringLiteral("behavior"), QStringLiteral("default")}});
    });
    Deadline.start(LaunchTimeoutMs);
    // The first answer over the pipe says that the browser has started and is listening to it.
    Relay->Command(QStringLiteral("Browser.getVersion"), {},
                   [this](const QJsonObject& reply) { OnBrowserAnswered(reply); });
}

void BrowserKeeper::OnBrowserAnswered(const QJsonObject& reply) {
    // The deadline may have passed or the browser ended first; a late answer must not open a
    // socket for a failed start.
    if (Current != State::Starting)
        return;
    if (!reply.contains(QStringLiteral("result")))
        return Fail(
            QStringLiteral("the browser ended before it answered (is another browser using the profile?)"));
    QString error;
    ListenFd = Endpoint->Listen(&error);
    if (ListenFd < 0)
        return Fail(error);
    // Set only after Listen succeeded, so that ReleaseSocket never unlinks a socket file this
    // keeper did not make.
    SocketMade = true;
    ListenNotifier = std::make_unique<QSocketNotifier>(ListenFd, QSocketNotifier::Read);
    connect(ListenNotifier.get(), &QSocketNotifier::activated, this, &BrowserKeeper::OnConnection);
    Deadline.stop();
    Current = State::Ready;
    emit StateChanged();
}

void BrowserKeeper::OnConnection() {
    const int fd = ::accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // Another user's program gets nothing, not even the hello.
    if (!KeeperEndpoint::PeerIsThisUser(fd)) {
        ::close(fd);
        return;
    }
    auto channel = std::make_unique<FdChannel>(fd, fd);
    // "fresh" is true for the first client let in and false from the second on. The hello is sent
    // before the relay gets the channel, so nothing relayed can precede it.
    const QJsonObject hello{{QLatin1String(HelloKey),
                             QJsonObject{{QStringLiteral("protocol"), QStringLiteral("cdp")},
                                         {QStringLiteral("keeperPid"), QCoreApplication::applicationPid()},
                                         {QStringLiteral("browserPid"), BrowserProcessId()},
                                         {QStringLiteral("fresh"), !FirstClientServed}}}};
    FirstClientServed = true;
    channel->Send(QJsonDocument(hello).toJson(QJsonDocument::Compact));
    Relay->AddClient(std::move(channel));
}

void BrowserKeeper::Fail(const QString& error) {
    if (Current != State::Starting)
        return;
    ErrorText = error;
    Current = State::Failed;
    Deadline.stop();
    ReleaseSocket();
    emit StateChanged();
}

void BrowserKeeper::End() {
    if (Current == State::Starting)
        return Fail(QStringLiteral("the browser ended at once (is another browser using the profile?)"));
    if (Current != State::Ready)
        return;
    Current = State::Ended;
    // No one may find a socket without a browser behind it.
    ReleaseSocket();
    emit StateChanged();
}

// Can run twice, as when the destructor follows Fail or End: the descriptors go back to -1 and the
// flag is cleared, so the second run closes and unlinks nothing.
void BrowserKeeper::ReleaseSocket() {
    ListenNotifier.reset();
    if (ListenFd >= 0)
        ::close(ListenFd);
    ListenFd = -1;
    // The socket file is removed while the lock is still held. The other way round, a new keeper
    // could make its socket at the same path and lose it to this unlink.
    if (SocketMade)
        ::unlink(QFile::encodeName(Endpoint->SocketPath).constData());
    SocketMade = false;
    // A new keeper may start on the profile as soon as this one has nothing more to offer.
    if (LockFd >= 0)
        ::close(LockFd);
    LockFd = -1;
}
