#include "platform/browser/ProfileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <csignal>

namespace ProfileLock {

qint64 Holder(const QString& profileFolder) {
    const QString target =
        QFile::symLinkTarget(QDir(profileFolder).filePath(QStringLiteral("SingletonLock")));
    if (target.isEmpty())
        return 0;
    const QString link = QFileInfo(target).fileName();
    const qsizetype dash = link.lastIndexOf(u'-');
    bool isNumber = false;
    const qint64 pid = link.mid(dash + 1).toLongLong(&isNumber);
    if (dash <= 0 || !isNumber || pid <= 0 || link.left(dash) != QSysInfo::machineHostName())
        return 0;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return 0;
    // Ended but not yet reaped by its parent.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        if (line.mid(line.lastIndexOf(')') + 2, 1) == "Z")
            return 0;
    }
    // A process id used again by another program after the browser died is no holder; a
    // command line that cannot be read is taken as the browser's.
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (commandLine.open(QIODevice::ReadOnly)) {
        const QByteArray arguments = commandLine.readAll();
        if (!arguments.isEmpty() &&
            !arguments.contains(QFile::encodeName(QFileInfo(profileFolder).absoluteFilePath())))
            return 0;
    }
    return pid;
}

} // namespace ProfileLock
