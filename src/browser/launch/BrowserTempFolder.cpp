#include "browser/launch/BrowserTempFolder.h"

#include "platform/FolderRemoval.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The longest path a Unix socket address holds.
constexpr int MaxSocketPathBytes = 107;

bool Fits(const QString& folder, int room) {
    return room <= 0 || QFile::encodeName(folder).size() + room <= MaxSocketPathBytes;
}

// The session's runtime folder when it is a real folder of this user's that no one else enters.
QString PrivateRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        return QString();
    struct stat info {};
    if (::lstat(QFile::encodeName(runtime).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return QString();
    return QDir::cleanPath(runtime);
}

// Removes the folder's entries that belong to this user; a folder among them is entered only
// as itself (FolderRemoval opens without following links).
void RemoveOwnEntries(int folder) {
    const int listing = ::dup(folder);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(entries);
    for (const QByteArray& name : names) {
        struct stat info {};
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            info.st_uid != ::geteuid())
            continue;
        FolderRemoval::RemoveEntry(folder, name.constData(), S_ISDIR(info.st_mode) ? DT_DIR : DT_REG);
    }
}

} // namespace

namespace BrowserTempFolder {

QString PathFor(const QString& profileFolder, int room) {
    const QString profile = QDir::cleanPath(QFileInfo(profileFolder).absoluteFilePath());
    const QString inside = QDir(profile).filePath(QStringLiteral("perukion-tmp"));
    if (Fits(inside, room))
        return inside;
    const QString runtime = PrivateRuntimeFolder();
    if (runtime.isEmpty())
        return QString();
    // Named after the profile, of a fixed length: the profile's own path may be long.
    const QString outside = QDir(runtime).filePath(
        QStringLiteral("perukion-tmp-") +
        QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(profile), QCryptographicHash::Sha256)
                                .toHex()
                                .left(24)));
    return Fits(outside, room) ? outside : QString();
}

QString Prepare(const QString& profileFolder, int room, qint64 holder) {
    const QString folder = PathFor(profileFolder, room);
    if (folder.isEmpty())
        return QString();
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    // A link put in its place is not followed; another account's folder is not used.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QString();
    struct stat info {};
    const bool usable = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() &&
                        ((info.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    if (usable && holder == 0)
        RemoveOwnEntries(fd);
    ::close(fd);
    return usable ? folder : QString();
}

} // namespace BrowserTempFolder
