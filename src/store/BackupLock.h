#pragma once

#include <QString>
#include <chrono>

// One copy at a time in a backup folder, across processes: an open-file-description lock on
// backups/backup.lock, let go with the process that holds it, however it ends. A copy made in
// the background, one before an upgrade and a restore each hold it for their whole work.
class BackupLock {
public:
    // Waits for the lock at most `wait`; Held() says whether it was taken.
    BackupLock(const QString& backupFolder, std::chrono::milliseconds wait);
    // The lock that the process which started this one took and handed on as this descriptor: the
    // same open file description, so the lock was never let go between the two.
    explicit BackupLock(int inherited);
    ~BackupLock();
    BackupLock(const BackupLock&) = delete;
    BackupLock& operator=(const BackupLock&) = delete;

    bool Held() const { return Fd >= 0; }
    int Descriptor() const { return Fd; }

private:
    int Fd = -1;
};
