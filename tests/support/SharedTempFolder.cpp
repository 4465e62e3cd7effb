/*
 * Finds a temporary folder that other accounts can use, and opens the folders above a path to them
 * for as long as a PassageAbove lives.
 */
#include "support/SharedTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace SharedTempFolder {

QString Path() {
    for (const char* folder : {"/tmp", "/var/tmp", "/dev/shm"}) {
        struct stat info {};
        if (::stat(folder, &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_IXOTH) != 0 &&
            (info.st_mode & S_ISVTX) != 0)
            return QString::fromLatin1(folder);
    }
    return QStringLiteral("/tmp");
}

} // namespace SharedTempFolder

PassageAbove::PassageAbove(const QString& path) {
    // Cleaned first: a folder's path may end in "/", and the folder itself is not opened.
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Starts at the parent and stops before the root: for /tmp/a/b it visits /tmp/a, then /tmp.
    for (QString folder = QFileInfo(cleaned).absolutePath(); folder != QStringLiteral("/");
         folder = QFileInfo(folder).absolutePath()) {
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && (info.st_mode & S_IXOTH) == 0) {
            // Only folders lacking the bit are saved and changed, so the destructor restores just
            // those. A folder of mode 0700 becomes 0701 meanwhile.
            Saved.push_back({folder, info.st_mode & 07777});
            ::chmod(QFile::encodeName(folder).constData(), (info.st_mode & 07777) | S_IXOTH);
        }
    }
}

PassageAbove::~PassageAbove() {
    for (const auto& [path, mode] : Saved)
        ::chmod(QFile::encodeName(path).constData(), mode);
}
