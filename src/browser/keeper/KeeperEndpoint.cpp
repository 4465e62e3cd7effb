/*
 * Works out where a profile's keeper listens and opens either end of that Unix socket. ForProfile
 * derives the folder and file names from the environment and the cleaned profile path, so separate
 * programs with the same settings arrive at the same place; Elsewhere gives the other candidate
 * folders. Connect checks the folder and the peer before it hands out a descriptor, while Listen
 * relies on its caller holding the lock. Either descriptor is the caller's to close.
 */
#include "browser/keeper/KeeperEndpoint.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString SystemError() {
    return QString::fromLocal8Bit(::strerror(errno));
}

// The limit of 107 bytes leaves the last of the 108 in sun_path for the terminating NUL, which the
// memset supplies.
bool FillAddress(const QString& path, sockaddr_un* address) {
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() > KeeperEndpoint::MaxSocketPathBytes)
        return false;
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

} // namespace

namespace {

// Makes "/home/u/p/" and "/home/u/x/../p" one profile with one hash. Symbolic links are not
// resolved, so a profile reached through a link gets another name.
QString CleanProfile(const QString& profileFolder) {
    return QDir::cleanPath(QFileInfo(profileFolder).absoluteFilePath());
}

// Named after the profile, but of a fixed length: the profile's own path may be long.
KeeperEndpoint EndpointIn(const QString& folder, const QString& profile) {
    // 17 characters of prefix, 24 of hash and 5 of suffix make 46. In /run/user/1000 the whole
    // path is 14 + 1 + 46 = 61 bytes, and a folder may have up to 60.
    const QString name =
        QStringLiteral("perukion-browser-") +
        QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(profile), QCryptographicHash::Sha256)
                                .toHex()
                                .left(24));
    return {folder, QDir(folder).filePath(name + QStringLiteral(".sock")),
            QDir(folder).filePath(name + QStringLiteral(".lock"))};
}

bool UsableRuntimeFolder(const QString& folder) {
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && KeeperEndpoint::IsPrivateFolder(folder);
}

} // namespace

Expected<KeeperEndpoint> KeeperEndpoint::ForProfile(const QString& profileFolder) {
    const QString profile = CleanProfile(profileFolder);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = UsableRuntimeFolder(runtime) ? QDir::cleanPath(runtime)
                                                        : QDir(profile).filePath(QStringLiteral("keeper"));
    const KeeperEndpoint endpoint = EndpointIn(folder, profile);
    // Counted in encoded bytes, not characters: in UTF-8 a Japanese character of the path takes
    // three.
    if (QFile::encodeName(endpoint.SocketPath).size() > MaxSocketPathBytes)
        return Failed(QStringLiteral("ブラウザとの接続に使うソケットのパス（%1）が長すぎます。"
                                     "環境変数 XDG_RUNTIME_DIR が設定されたログインで実行してください。")
                          .arg(endpoint.SocketPath));
    return endpoint;
}

QList<KeeperEndpoint> KeeperEndpoint::Elsewhere(const QString& profileFolder) {
    const QString profile = CleanProfile(profileFolder);
    const Expected<KeeperEndpoint> preferred = ForProfile(profileFolder);
    QList<KeeperEndpoint> others;
    // A run with XDG_RUNTIME_DIR and one without it name different folders; the session's runtime
    // folder is where a run without the variable looks for the other's keeper.
    for (const QString& folder : {QDir(profile).filePath(QStringLiteral("keeper")),
                                  QDir::cleanPath(qEnvironmentVariable("XDG_RUNTIME_DIR")),
                                  QStringLiteral("/run/user/%1").arg(::geteuid())}) {
        // With a private XDG_RUNTIME_DIR of /run/user/1000 and user id 1000, the last two
        // candidates are the preferred folder and are skipped, which leaves the profile's own.
        // Without the variable, /run/user/1000 is left.
        if (folder.isEmpty() || folder == u"." || (preferred && preferred->Folder == folder))
            continue;
        if (!IsPrivateFolder(folder))
            continue;
        const KeeperEndpoint endpoint = EndpointIn(folder, profile);
        if (QFile::encodeName(endpoint.SocketPath).size() <= MaxSocketPathBytes &&
            std::none_of(others.begin(), others.end(),
                         [&](const KeeperEndpoint& known) { return known.Folder == folder; }))
            others.append(endpoint);
    }
    return others;
}

bool KeeperEndpoint::IsPrivateFolder(const QString& folder) {
    struct stat info {};
    // lstat does not follow a link, so a symbolic link to a private folder is refused as no
    // directory. Mode 0700 passes; 0750 leaves 050 under the mask and fails.
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool KeeperEndpoint::MakePrivateFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    // An existing entry goes on to the check below, which also turns down a plain file. Missing
    // parent folders are not made.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsPrivateFolder(folder);
}

bool KeeperEndpoint::PeerIsThisUser(int socketFd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return false;
    return peer.uid == ::geteuid();
}

namespace {

Failure<KeeperUnreached> Refusal(QString message) {
    return {KeeperUnreached::Refused, std::move(message)};
}

} // namespace

Expected<int, KeeperUnreached> KeeperEndpoint::Connect() const {
    sockaddr_un address{};
    if (!FillAddress(SocketPath, &address))
        return Refusal(QStringLiteral("管理プロセスの接続先の名前が長すぎます。"));
    // Tested before the privacy check, which also fails for a missing folder and would turn
    // "nothing started yet" into Refused, so that no keeper could be started.
    if (!QFileInfo::exists(Folder))
        return Failure<KeeperUnreached>{KeeperUnreached::NoKeeper, QString()};
    // A socket in a folder that someone else could enter may have been put there by them.
    if (!IsPrivateFolder(Folder))
        return Refusal(
            QStringLiteral("フォルダ %1 は他のユーザーも使えるため、ブラウザとの接続に使えません。")
                .arg(Folder));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Refusal(QStringLiteral("接続を用意できません（") + SystemError() + QStringLiteral("）。"));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Saved because close() may change errno.
        const int failure = errno;
        ::close(fd);
        // ENOENT: no socket file. ECONNREFUSED: a file is there but nobody listens, as after a
        // killed keeper. Either way a new keeper may be started; other errors refuse.
        if (failure == ENOENT || failure == ECONNREFUSED)
            return Failure<KeeperUnreached>{KeeperUnreached::NoKeeper, QString()};
        return Refusal(QStringLiteral("管理プロセスに接続できません（") +
                       QString::fromLocal8Bit(::strerror(failure)) + QStringLiteral("）。"));
    }
    if (!PeerIsThisUser(fd)) {
        ::close(fd);
        return Refusal(
            QStringLiteral("ブラウザとの接続のソケット（%1）を開いているのは別のユーザーのプログラムです。")
                .arg(SocketPath));
    }
    return fd;
}

Expected<int> KeeperEndpoint::Listen() const {
    sockaddr_un address{};
    if (!FillAddress(SocketPath, &address))
        return Failed(QStringLiteral("接続先の名前が長すぎます。"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Failed(QStringLiteral("接続を用意できません（") + SystemError() + QStringLiteral("）。"));
    // Only the holder of the lock gets here: a file left at the path is a dead keeper's.
    ::unlink(address.sun_path);
    // Created 0600 from the start: no moment in which another user could connect.
    const mode_t previous = ::umask(0177);
    // bind() creates the file with 0777 less the umask: 0777 & ~0177 = 0600. The umask holds for
    // the whole process, so it is put back at once.
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(previous);
    if (bound != 0 || ::listen(fd, 16) != 0) {
        // The text is made before close(), while errno still tells why bind or listen failed.
        const QString why = QStringLiteral("%1 で接続を待てません（%2）。").arg(SocketPath, SystemError());
        ::close(fd);
        return Failed(why);
    }
    return fd;
}
