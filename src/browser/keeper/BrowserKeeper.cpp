/*
 * Keeps one browser running on a profile and hands it the programs that connect to a local socket.
 * Start() takes the profile's lock and starts the browser under a deadline; the browser's Ready
 * signal opens the socket. The state goes from Starting to Ready to Ended, or from Starting to
 * Failed, and the handlers of the browser's signals check it first, so a late signal changes
 * nothing.
 */
#include "browser/keeper/BrowserKeeper.h"

#include "browser/channel/FdChannel.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

BrowserKeeper::BrowserKeeper(std::unique_ptr<KeptBrowser> browser, QString profileFolder, int launchTimeoutMs)
    : Browser(std::move(browser)), ProfileFolder(std::move(profileFolder)), LaunchTimeoutMs(launchTimeoutMs) {
    Deadline.setSingleShot(true);
    connect(&Deadline, &QTimer::timeout, this, [this] {
        Fail(QStringLiteral("ブラウザが %1 ミリ秒以内に応答しませんでした。").arg(LaunchTimeoutMs));
    });
    connect(Browser.get(), &KeptBrowser::Ready, this, &BrowserKeeper::OnBrowserReady);
    connect(Browser.get(), &KeptBrowser::Failed, this, &BrowserKeeper::Fail);
    connect(Browser.get(), &KeptBrowser::Ended, this, &BrowserKeeper::End);
}

BrowserKeeper::~BrowserKeeper() {
    ListenNotifier.reset();
    ReleaseSocket();
    // Cut before the browser is destroyed, so that a signal sent while it goes down cannot reach a
    // keeper that is itself being destroyed.
    Browser->disconnect(this);
    Browser.reset();
}

void BrowserKeeper::Start() {
    Expected<KeeperEndpoint> endpoint = KeeperEndpoint::ForProfile(ProfileFolder);
    if (!endpoint)
        return Fail(endpoint.Message());
    Endpoint = endpoint.Take();
    if (!KeeperEndpoint::MakePrivateFolder(Endpoint->Folder))
        return Fail(QStringLiteral("フォルダ %1 を本人専用にできません。").arg(Endpoint->Folder));
    // The lock is the flock on this descriptor, not the file's existence: the kernel drops it when
    // the keeper dies, so a file left behind blocks no one. LOCK_NB turns a second keeper away at
    // once, and O_CLOEXEC keeps a started program from inheriting the descriptor and holding the
    // lock on.
    LockFd = ::open(QFile::encodeName(Endpoint->LockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (LockFd < 0 || ::flock(LockFd, LOCK_EX | LOCK_NB) != 0)
        return Fail(QStringLiteral("別の管理プロセスがこのプロファイルでブラウザを起動しています。"));
    // The lock only keeps out other keepers. A browser started without one takes no such lock, so
    // the browser kind is asked who holds the profile; 0 means nobody.
    if (const qint64 holder = Browser->ProfileHolder())
        return Fail(
            QStringLiteral("ほかのブラウザ（プロセス %1）がこのプロファイルを使っています。").arg(holder));
    // Started before the browser, whose Start() may fail before it returns: Fail() then finds the
    // timer running and stops it.
    Deadline.start(LaunchTimeoutMs);
    Browser->Start();
}

void BrowserKeeper::OnBrowserReady() {
    if (Current != State::Starting)
        return;
    const Expected<int> listening = Endpoint->Listen();
    if (!listening)
        return Fail(listening.Message());
    ListenFd = *listening;
    SocketMade = true;
    ListenNotifier = std::make_unique<QSocketNotifier>(ListenFd, QSocketNotifier::Read);
    connect(ListenNotifier.get(), &QSocketNotifier::activated, this, &BrowserKeeper::OnConnection);
    Deadline.stop();
    Current = State::Ready;
    emit StateChanged();
}

void BrowserKeeper::OnConnection() {
    // Takes one connection per signal; the notifier fires again while others wait.
    const int fd = ::accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // Another user's program gets nothing, not even the hello.
    if (!KeeperEndpoint::PeerIsThisUser(fd)) {
        ::close(fd);
        return;
    }
    auto channel = std::make_unique<FdChannel>(fd, fd);
    const QJsonObject hello{{QLatin1String(HelloKey),
                             QJsonObject{{QStringLiteral("protocol"), Browser->Protocol()},
                                         {QStringLiteral("keeperPid"), QCoreApplication::applicationPid()},
                                         {QStringLiteral("browserPid"), BrowserProcessId()},
                                         {QStringLiteral("fresh"), !FirstClientServed}}}};
    // Only the first client served reads fresh as true.
    FirstClientServed = true;
    // Sent before the browser gets the channel, so the hello comes ahead of any browser message.
    channel->Send(QJsonDocument(hello).toJson(QJsonDocument::Compact));
    Browser->AddClient(std::move(channel));
}

void BrowserKeeper::Fail(const QString& error) {
    // Only the first failure counts: later ones neither replace ErrorText nor signal again.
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
        return Fail(QStringLiteral(
            "ブラウザがすぐに終了しました。ほかのブラウザがこのプロファイルを使っていないか確認下さい。"));
    if (Current != State::Ready)
        return;
    Current = State::Ended;
    // No one may find a socket without a browser behind it.
    ReleaseSocket();
    emit StateChanged();
}

// Fail() may come here before anything was made, and the destructor after everything was released.
// The -1 descriptors and SocketMade make each part run only when there is something to release.
void BrowserKeeper::ReleaseSocket() {
    ListenNotifier.reset();
    if (ListenFd >= 0)
        ::close(ListenFd);
    ListenFd = -1;
    // SocketMade is set only after Endpoint->Listen() succeeded, so Endpoint is there to read. The
    // path is removed while the lock is still held; afterwards it could already be the socket of
    // the next keeper.
    if (SocketMade)
        ::unlink(QFile::encodeName(Endpoint->SocketPath).constData());
    SocketMade = false;
    // A new keeper may start on the profile as soon as this one has nothing more to offer.
    if (LockFd >= 0)
        ::close(LockFd);
    LockFd = -1;
}
