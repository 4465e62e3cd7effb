#include "platform/SingleCopyLock.h"

#include "platform/SafeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Byte 0 of the file is the running copy's, byte 1 its finishing mark.
constexpr off_t RunningByte = 0;
constexpr off_t FinishingByte = 1;

struct flock Range(short type, off_t start) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = 1;
    return range;
}

} // namespace

SingleCopyLock::SingleCopyLock(const QString& programFolder)
    : Folder(programFolder), Path(QDir(programFolder).filePath(QStringLiteral("perukion.lock"))) {}

SingleCopyLock::~SingleCopyLock() {
    Release();
}

bool SingleCopyLock::OpenFile() {
    if (Descriptor >= 0)
        return true;
    Descriptor = ::open(QFile::encodeName(Path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    OpenErrno = Descriptor >= 0 ? 0 : errno;
    return Descriptor >= 0;
}

bool SingleCopyLock::TryAcquire() {
    HeldElsewhere = false;
    if (Held)
        return true;
    if (!OpenFile())
        return false;
    struct flock range = Range(F_WRLCK, RunningByte);
    if (::fcntl(Descriptor, F_OFD_SETLK, &range) == 0) {
        Held = true;
        // The holder's name, for a copy that finds the lock taken; a failed write costs nothing.
        // Written over the old name and cut to its length, so the file keeps its block: freeing it
        // and taking a new one costs the disk more than the whole name.
        const QByteArray name = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n';
        if (::pwrite(Descriptor, name.constData(), name.size(), 0) != name.size() ||
            ::ftruncate(Descriptor, name.size()) != 0)
            ::ftruncate(Descriptor, 0);
        return true;
    }
    HeldElsewhere = errno == EAGAIN || errno == EACCES;
    return false;
}

void SingleCopyLock::MarkFinishing() {
    if (!Held)
        return;
    struct flock range = Range(F_WRLCK, FinishingByte);
    ::fcntl(Descriptor, F_OFD_SETLK, &range);
}

bool SingleCopyLock::OtherCopyIsFinishing() {
    if (Held || !OpenFile())
        return false;
    struct flock range = Range(F_WRLCK, FinishingByte);
    return ::fcntl(Descriptor, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

bool SingleCopyLock::OtherCopyIsRunning() {
    if (Held || !OpenFile())
        return false;
    struct flock range = Range(F_WRLCK, RunningByte);
    return ::fcntl(Descriptor, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

void SingleCopyLock::Release() {
    if (Descriptor < 0)
        return;
    if (Held) {
        struct flock range = Range(F_UNLCK, RunningByte);
        ::fcntl(Descriptor, F_OFD_SETLK, &range);
    }
    // Closing drops the finishing mark with the last lock of this file description.
    ::close(Descriptor);
    Descriptor = -1;
    Held = false;
}

bool SingleCopyLock::HeldByTool() const {
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) && file.readLine().trimmed() == "perukion-cli";
}

QString SingleCopyLock::FailureText() const {
    if (!QFileInfo(Folder).isDir())
        return QStringLiteral(
                   "データ保管用ファイルが見つかりません。\r\nペルキオンのフォルダがありません: %1")
            .arg(QDir::toNativeSeparators(Folder));
    const QString reason = SafeFileWriter::DescribeFailure(Folder, OpenErrno != 0 ? OpenErrno : EIO);
    return QStringLiteral("ペルキオンのフォルダに書き込めません: %1\r\n%2")
        .arg(QDir::toNativeSeparators(Folder), reason.section(QStringLiteral("\r\n"), 1));
}

bool SingleCopyLock::FolderIsReadOnly() const {
    return !Held && !HeldElsewhere && (OpenErrno == EROFS || OpenErrno == EACCES || OpenErrno == EPERM);
}
