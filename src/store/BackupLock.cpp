/*
 * Holds a write lock on the first byte of backup.lock for the life of the object. Fd is set only
 * once the lock is taken, so a failed open or a wait that runs out leaves it at -1, and the
 * destructor closes only what was held.
 */
#include "store/BackupLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

BackupLock::BackupLock(const QString& backupFolder, std::chrono::milliseconds wait) {
    const int fd = ::open(QFile::encodeName(backupFolder + QStringLiteral("backup.lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    QElapsedTimer waited;
    waited.start();
    // An open-file-description lock needs l_pid to be 0, which the empty braces give.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
        // EAGAIN and EACCES mean another holder. The time is checked after the attempt, so a wait
        // of 0 still tries once.
        if ((errno != EAGAIN && errno != EACCES) || waited.elapsed() >= wait.count()) {
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Fd = fd;
}

BackupLock::BackupLock(int inherited) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_len = 1;
    // Taking a lock its own open file description already holds succeeds at once.
    if (inherited >= 0 && ::fcntl(inherited, F_OFD_SETLK, &range) == 0) {
        ::fcntl(inherited, F_SETFD, FD_CLOEXEC);
        Fd = inherited;
    }
}

BackupLock::~BackupLock() {
    if (Fd >= 0)
        ::close(Fd);
}
