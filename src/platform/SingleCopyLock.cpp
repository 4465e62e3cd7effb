#include "platform/SingleCopyLock.h"

#include "platform/SafeFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

SingleCopyLock::SingleCopyLock(const QString& programFolder)
    : Folder(programFolder), Lock(QDir(programFolder).filePath(QStringLiteral("perukion.lock"))) {
    // A running copy holds the lock for its whole life, so no age makes a lock stale;
    // QLockFile still takes over a lock whose process no longer exists.
    Lock.setStaleLockTime(0);
}

bool SingleCopyLock::TryAcquire() {
    return Lock.tryLock(0);
}

bool SingleCopyLock::HeldByTool() const {
    qint64 pid = 0;
    QString host;
    QString application;
    return Lock.getLockInfo(&pid, &host, &application) && application == QStringLiteral("perukion-cli");
}

QString SingleCopyLock::FailureText() const {
    if (!QFileInfo(Folder).isDir())
        return QStringLiteral(
                   "データ保管用ファイルが見つかりません。\r\nペルキオンのフォルダがありません: %1")
            .arg(QDir::toNativeSeparators(Folder));
    // QLockFile does not say why it failed: a small file written the same way tells the cause.
    SafeFileWriter probe(QDir(Folder).filePath(QStringLiteral("perukion.lock")));
    if (probe.Open()) {
        probe.write(QByteArray(64, ' '));
        probe.Discard();
    }
    const QString reason = probe.Failed() ? probe.ErrorText() : SafeFileWriter::DescribeFailure(Folder, EIO);
    return QStringLiteral("ペルキオンのフォルダに書き込めません: %1\r\n%2")
        .arg(QDir::toNativeSeparators(Folder), reason.section(QStringLiteral("\r\n"), 1));
}
