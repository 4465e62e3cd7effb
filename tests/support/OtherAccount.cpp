/*
 * Runs commands as nobody and opens files to that account. NobodysProbe puts a copy where nobody
 * can reach it, and OpenedPath widens a path's mode and puts it back at the end of its life.
 */
#include "support/OtherAccount.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>

namespace OtherAccount {

// The "--" keeps runuser from reading the command's own options.
QStringList AsNobody(const QStringList& command) {
    return QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")} + command;
}

QString RunAsNobody(const QStringList& command) {
    // Exit code and error output are dropped, so a command that cannot start gives an empty
    // string.
    QProcess process;
    process.start(QStringLiteral("runuser"), AsNobody(command));
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace OtherAccount

NobodysProbe::NobodysProbe(const QString& original)
    : Dir(SharedTempFolder::Path() + QStringLiteral("/perukion-probe-XXXXXX")),
      Name(QFileInfo(original).fileName()) {
    // QTemporaryDir makes its folder for the owner alone, so others are let in here.
    QFile::setPermissions(Dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther | QFileDevice::WriteOther);
    QFile::copy(original, Path());
    QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
}

QString NobodysProbe::Path() const {
    return Dir.filePath(Name);
}

OpenedPath::OpenedPath(const QString& path) : Above(path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // The mask drops the file type bits: 0100600 is saved as 0600.
    Saved = {path, info.st_mode & 07777};
    ::chmod(QFile::encodeName(path).constData(), 0666);
}

OpenedPath::~OpenedPath() {
    ::chmod(QFile::encodeName(Saved.first).constData(), Saved.second);
}
