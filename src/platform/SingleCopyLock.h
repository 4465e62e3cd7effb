#pragma once

#include <QString>

// Keeps the store and the counter file to one running copy: a lock on perukion.lock in the program
// folder, taken by the kernel (an open-file-description lock), so that it ends with the process
// that holds it and costs no write to the disk. A copy that is ending says so with a second lock
// on the same file, so that a copy started meanwhile can wait instead of ending at once.
class SingleCopyLock {
public:
    explicit SingleCopyLock(const QString& programFolder);
    ~SingleCopyLock();
    SingleCopyLock(const SingleCopyLock&) = delete;
    SingleCopyLock& operator=(const SingleCopyLock&) = delete;

    bool TryAcquire();
    // After a failed TryAcquire: whether a running copy holds the lock, rather than the lock
    // file not being writable at all (a missing or read-only folder).
    bool HeldByAnotherCopy() const { return HeldElsewhere; }
    bool IsHeld() const { return Held; }
    // After a failed TryAcquire: whether the copy that holds the lock is the command-line tool
    // rather than the program (the holder writes its name into the file).
    bool HeldByTool() const;
    // After a failed TryAcquire that HeldByAnotherCopy does not explain: why the lock file could
    // not be made (no folder, a read-only folder, a full disk), for the user.
    QString FailureText() const;
    // After a failed TryAcquire that HeldByAnotherCopy does not explain: whether the folder
    // cannot be written at all (read-only, or no permission), so that no copy can take the lock.
    bool FolderIsReadOnly() const;

    // The holder is ending: from now until the lock is let go, another copy sees it finishing.
    void MarkFinishing();
    // After a failed TryAcquire: whether the holder has marked itself finishing.
    bool OtherCopyIsFinishing();
    // Whether another copy holds the lock now, found without taking it.
    bool OtherCopyIsRunning();
    // Lets go of the lock, the finishing mark last, so a waiting copy never sees the lock held
    // without the mark while this copy ends.
    void Release();

private:
    bool OpenFile();

    QString Folder;
    QString Path;
    int Descriptor = -1;
    int OpenErrno = 0;
    bool Held = false;
    bool HeldElsewhere = false;
};
