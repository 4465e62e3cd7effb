#pragma once

#include <QLockFile>
#include <QString>

// Keeps the store and the counter file to one running copy: a lock file in the program folder.
// A lock left by a killed copy is stale and taken over.
class SingleCopyLock {
public:
    explicit SingleCopyLock(const QString& programFolder);
    bool TryAcquire();
    bool IsHeld() const { return Lock.isLocked(); }

private:
    QLockFile Lock;
};
