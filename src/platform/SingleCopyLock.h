#pragma once

#include <QLockFile>
#include <QString>

// Keeps the store and the counter file to one running copy: a lock file in the program folder.
// A lock left by a killed copy is stale and taken over.
class SingleCopyLock {
public:
    explicit SingleCopyLock(const QString& programFolder);
    bool TryAcquire();
    // After a failed TryAcquire: whether a running copy holds the lock, rather than the lock
    // file not being writable at all (a missing or read-only folder).
    bool HeldByAnotherCopy() const { return Lock.error() == QLockFile::LockFailedError; }
    // Whether the copy that holds the lock is the command-line tool rather than the program.
    bool HeldByTool() const;
    bool IsHeld() const { return Lock.isLocked(); }
    // After a failed TryAcquire that HeldByAnotherCopy does not explain: why the lock file could
    // not be made (no folder, a read-only folder, a full disk), for the user.
    QString FailureText() const;

private:
    QString Folder;
    QLockFile Lock;
};
