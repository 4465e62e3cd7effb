/*
 * Tests a process id in three steps, any of which can answer 0: existence, zombie state, and a
 * command line without the profile's absolute path.
 */
#include "browser/launch/ProfileLock.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>

namespace ProfileLock {

qint64 LiveOnProfile(qint64 pid, const QString& profileFolder) {
    // Signal 0 only probes; EPERM still means the process exists.
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM))
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // The name in parentheses may itself hold ')', so the last one counts: "7 (a) b) Z" gives
        // Z.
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

} // namespace ProfileLock
