#include "browser/launch/BrowserTempFolder.h"

#include "platform/FolderRemoval.h"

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

QString Name() {
    return QStringLiteral("perukion-tmp");
}

Given Prepare(const QString& profileFolder, int room, qint64 holder) {
    const QString profile = QDir::cleanPath(QFileInfo(profileFolder).absoluteFilePath());
    const QString folder = QDir(profile).filePath(Name());
    const QByteArray path = QFile::encodeName(folder);
    // A new profile's folder is made here, as the browser would make it, so that its first start
    // has a temporary folder of its own too.
    if (::mkdir(QFile::encodeName(profile).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // A link put in its place is not followed; another account's folder is not used.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    const bool usable = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() &&
                        ((info.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    if (usable && holder == 0)
        RemoveOwnEntries(fd);
    ::close(fd);
    if (!usable)
        return {};
    if (Fits(folder, room))
        return {folder, QString()};
    // A socket's path is short; from inside the profile the name alone always fits.
    return {Name(), profile};
}

} // namespace BrowserTempFolder
