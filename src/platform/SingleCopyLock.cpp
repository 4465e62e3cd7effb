#include "platform/SingleCopyLock.h"

#include <QDir>

SingleCopyLock::SingleCopyLock(const QString& programFolder)
    : Lock(QDir(programFolder).filePath(QStringLiteral("perukion.lock"))) {
    // A running copy holds the lock for its whole life, so no age makes a lock stale;
    // QLockFile still takes over a lock whose process no longer exists.
    Lock.setStaleLockTime(0);
}

bool SingleCopyLock::TryAcquire() {
    return Lock.tryLock(0);
}
