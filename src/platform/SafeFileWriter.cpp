/*
 * Gathers a file's bytes in a temporary file and moves it over the target in one step at the
 * commit. Open comes first, then the writes through QIODevice, then Commit or Discard. The first
 * error is kept in FirstErrno with its message and makes later writes and the remaining steps of
 * the commit do nothing, so the result of Commit covers all the writes before it. The destructor
 * discards, which finds nothing left to do after a commit.
 */
#include "platform/SafeFileWriter.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Must be asked before the rename, while the old file is still at the path. For a new file a umask
// of 022 gives 0666 & ~022 = 0644.
mode_t UserFileMode(const QString& path) {
    struct stat existing {};
    if (::stat(QFile::encodeName(path).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    return 0666 & ~static_cast<mode_t>(ProgramFolder::UserUmask());
}

} // namespace

SafeFileWriter::SafeFileWriter(QString path, Access access) : Path(std::move(path)), Kind(access) {}

SafeFileWriter::~SafeFileWriter() {
    Discard();
}

QString SafeFileWriter::DescribeFailure(const QString& path, int errorNumber) {
    const QString where = QDir::toNativeSeparators(path);
    QString reason;
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        reason = QStringLiteral("ディスクの空きが足りません。");
        break;
    case EACCES:
    case EPERM:
        reason = QStringLiteral("この場所に書き込む権限がありません。");
        break;
    case EFBIG:
        reason = QStringLiteral("ファイルの大きさが上限を超えました。");
        break;
    case EROFS:
        reason = QStringLiteral("この場所は読み取り専用です。");
        break;
    case ENOENT:
    case ENOTDIR:
        reason = QStringLiteral("保存先のフォルダがありません。");
        break;
    default:
        reason = QStringLiteral("書き込み中にエラーが発生しました。");
        break;
    }
    // All three texts go into one arg call, so a %2 within the path is not taken for a
    // placeholder.
    return QStringLiteral("%1 を保存できませんでした。\r\n%2\r\n(%3)")
        .arg(where, reason, QString::fromLocal8Bit(std::strerror(errorNumber)));
}

std::optional<QString> SafeFileWriter::Open() {
    if (isOpen())
        return std::nullopt;
    const QFileInfo target(Path);
    // The same folder keeps both names on one file system, which rename needs. For report.pdf the
    // name is .report.pdf. and six characters that mkstemp puts in place of the X's, in name
    // itself.
    const QString pattern =
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName()));
    QByteArray name = QFile::encodeName(pattern);
    // mkstemp makes the file owner-only; a user's file is widened at the commit, once whole.
    Descriptor = ::mkstemp(name.data());
    if (Descriptor < 0) {
        Fail(errno);
        return FailureText;
    }
    TemporaryPath = QFile::decodeName(name);
    // The base class has to be open as well, or QIODevice::write would refuse the data before it
    // reaches writeData.
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return std::nullopt;
}

void SafeFileWriter::Fail(int errorNumber) {
    if (FirstErrno != 0)
        return;
    FirstErrno = errorNumber;
    FailureText = DescribeFailure(Path, errorNumber);
    setErrorString(FailureText);
}

qint64 SafeFileWriter::readData(char*, qint64) {
    return -1;
}

qint64 SafeFileWriter::writeData(const char* data, qint64 size) {
    if (Descriptor < 0 || FirstErrno != 0)
        return -1;
    // The system may take less than it was given: if 60 of 100 bytes go out, the next round sends
    // the 40 from offset 60.
    qint64 written = 0;
    while (written < size) {
        const ssize_t count = ::write(Descriptor, data + written, static_cast<size_t>(size - written));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
            return -1;
        }
        written += count;
    }
    return written;
}

std::optional<QString> SafeFileWriter::Commit() {
    // With no temporary file open there is nothing to commit: the earlier failure is returned if
    // there was one, otherwise EBADF.
    if (Descriptor < 0) {
        if (FirstErrno == 0)
            Fail(EBADF);
        return FailureText;
    }
    // The mode is set before the rename, so the file never stands at its path with the wrong
    // permissions.
    const mode_t mode = Kind == Access::OwnerOnly ? mode_t(0600) : UserFileMode(Path);
    if (FirstErrno == 0 && ::fchmod(Descriptor, mode) != 0)
        Fail(errno);
    // The flush is where a full disk shows itself on many file systems.
    if (FirstErrno == 0 && ::fsync(Descriptor) != 0)
        Fail(errno);
    const int descriptor = Descriptor;
    // Cleared before the close, so that a later Discard cannot close a number that may by then
    // belong to another file.
    Descriptor = -1;
    if (::close(descriptor) != 0 && FirstErrno == 0)
        Fail(errno);
    QIODevice::close();
    if (FirstErrno == 0 &&
        ::rename(QFile::encodeName(TemporaryPath).constData(), QFile::encodeName(Path).constData()) != 0)
        Fail(errno);
    if (FirstErrno != 0) {
        ::unlink(QFile::encodeName(TemporaryPath).constData());
        TemporaryPath.clear();
        return FailureText;
    }
    TemporaryPath.clear();
    return std::nullopt;
}

void SafeFileWriter::Discard() {
    if (Descriptor >= 0) {
        ::close(Descriptor);
        Descriptor = -1;
    }
    if (isOpen())
        QIODevice::close();
    // The path is empty after a commit, so only a file that was not put in place is deleted.
    if (!TemporaryPath.isEmpty()) {
        ::unlink(QFile::encodeName(TemporaryPath).constData());
        TemporaryPath.clear();
    }
}
