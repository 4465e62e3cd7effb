#include "browser/launch/ProfileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace ProfileLock {

namespace {

// The process runs on this profile. A crashed browser leaves its link behind, so the process
// must be alive, not a zombie, and not another program that got its process id later.
qint64 LiveOnProfile(qint64 pid, const QString& profileFolder) {
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM))
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        if (line.mid(line.lastIndexOf(')') + 2, 1) == "Z")
            return 0;
    }
    // A command line that cannot be read is taken as the browser's.
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (commandLine.open(QIODevice::ReadOnly)) {
        const QByteArray arguments = commandLine.readAll();
        if (!arguments.isEmpty() &&
            !arguments.contains(QFile::encodeName(QFileInfo(profileFolder).absoluteFilePath())))
            return 0;
    }
    return pid;
}

} // namespace

qint64 Holder(const QString& profileFolder) {
    const QString target =
        QFile::symLinkTarget(QDir(profileFolder).filePath(QStringLiteral("SingletonLock")));
    if (target.isEmpty())
        return 0;
    const QString link = QFileInfo(target).fileName();
    const qsizetype dash = link.lastIndexOf(u'-');
    bool isNumber = false;
    const qint64 pid = link.mid(dash + 1).toLongLong(&isNumber);
    if (dash <= 0 || !isNumber || link.left(dash) != QSysInfo::machineHostName())
        return 0;
    return LiveOnProfile(pid, profileFolder);
}

qint64 FirefoxHolder(const QString& profileFolder) {
    // Not QFile::symLinkTarget: the target is no path.
    const QByteArray link = QFile::encodeName(QDir(profileFolder).filePath(QStringLiteral("lock")));
    char target[256];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    if (length <= 0)
        return 0;
    const QByteArray text(target, length);
    const qsizetype plus = text.lastIndexOf('+');
    bool isNumber = false;
    const qint64 pid = plus < 0 ? 0 : text.mid(plus + 1).toLongLong(&isNumber);
    return isNumber ? LiveOnProfile(pid, profileFolder) : 0;
}

} // namespace ProfileLock
