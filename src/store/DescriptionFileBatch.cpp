/*
 * Writes description files below data/ and puts off making them durable, so that many files share
 * one flush. Write notes what is still to be flushed and from time to time starts a flush on a
 * background thread; MakeDurable waits for that thread, flushes what came after it and reports the
 * first error it finds. Up to FilesFlushedOneByOne files are flushed by name, a larger batch by
 * one sync of the file system. Files count as durable only when MakeDurable returns nullopt.
 */
#include "store/DescriptionFileBatch.h"

#include "platform/Cp932Text.h"
#include "store/DescriptionFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString SystemText(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

// write may take only part of the bytes or be interrupted by a signal, so it is repeated from
// where it stopped.
bool WriteAll(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

DescriptionFileBatch::DescriptionFileBatch(QString programFolder) : AppFolder(std::move(programFolder)) {}

DescriptionFileBatch::~DescriptionFileBatch() {
    // Destroying a std::thread that is still joinable ends the process, so the thread is joined
    // here. Its error is dropped.
    FinishStartedSync();
}

bool DescriptionFileBatch::EnsureFolder(const QString& path) {
    if (KnownFolders.contains(path))
        return true;
    // Tries to create the folder without looking first, so one that another process makes
    // meanwhile is no error. On failure errno is left for Write's message.
    const bool made = ::mkdir(QFile::encodeName(path).constData(), 0777) == 0;
    if (!made && errno != EEXIST)
        return false;
    // A new folder's name lives in the folder above it.
    if (made && PendingCount < FilesFlushedOneByOne)
        PendingFolders.append(QFileInfo(path).path());
    KnownFolders.insert(path);
    return true;
}

std::optional<QString> DescriptionFileBatch::Write(const QString& adId, const QString& proId,
                                                   const QString& url, const QString& description) {
    const auto path = DescriptionFiles::FilePath(AppFolder, adId, proId);
    // Without a path for these ids nothing is written, and nullopt is returned as for a success.
    if (!path)
        return std::nullopt;
    // The text is encoded before a folder or file is touched, so one that cannot be encoded leaves
    // an existing file as it was.
    const auto bytes = Cp932Text::Encode(DescriptionFiles::FileText(url, description));
    if (!bytes)
        return QStringLiteral("Shift_JIS で表せない文字が含まれています。");
    const QString data = QDir(AppFolder).filePath(QStringLiteral("data"));
    const QString folder = data + u'/' + adId;
    for (const QString& each : {data, folder}) {
        if (!EnsureFolder(each))
            return QStringLiteral("フォルダを作れません: %1\r\n%2")
                .arg(QDir::toNativeSeparators(each), SystemText(errno));
    }
    // Set before the open, which may already create or empty the file even if a later step fails.
    Pending = true;
    const int fd =
        ::open(QFile::encodeName(*path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return SystemText(errno);
    // Past the limit the lists stop growing, because Flush no longer reads them. The count goes on
    // over the whole batch and is not reset by a flush.
    if (++PendingCount <= FilesFlushedOneByOne) {
        PendingFiles.append(*path);
        PendingFolders.append(folder);
    }
    const bool written = WriteAll(fd, *bytes);
    // Saved at once, since close may change errno. An error of close is told only when the writing
    // itself went well.
    const int writeError = errno;
    if (::close(fd) != 0 && written)
        return SystemText(errno);
    if (!written)
        return SystemText(writeError);
    if (PendingCount % FilesPerEarlySync == 0)
        StartMakingDurable();
    return std::nullopt;
}

std::optional<QString> DescriptionFileBatch::SyncFileSystem(const QString& folder) {
    // A sync of the file system writes every file's contents and the new names in the new folders;
    // a sync of each folder alone would make the names durable but not the contents.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return SystemText(errno);
    const bool synced = ::syncfs(fd) == 0;
    const int syncError = errno;
    ::close(fd);
    if (!synced)
        return SystemText(syncError);
    return std::nullopt;
}

std::optional<QString> DescriptionFileBatch::FlushEach(const QStringList& files, const QStringList& folders) {
    const auto flush = [](const QString& path, int flags) -> std::optional<QString> {
        const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
        if (fd < 0)
            return SystemText(errno);
        // For a file fdatasync is enough: it writes the contents and the size needed to read them
        // back. A folder gets fsync, for the names in it.
        const bool synced = ((flags & O_DIRECTORY) ? ::fsync(fd) : ::fdatasync(fd)) == 0;
        const int syncError = errno;
        ::close(fd);
        return synced ? std::nullopt : std::optional<QString>(SystemText(syncError));
    };
    for (const QString& file : files) {
        if (const auto error = flush(file, O_RDONLY))
            return error;
    }
    // A folder is noted once for each file written to it; the set flushes it once.
    for (const QString& folder : QSet<QString>(folders.cbegin(), folders.cend())) {
        if (const auto error = flush(folder, O_RDONLY | O_DIRECTORY))
            return error;
    }
    return std::nullopt;
}

std::optional<QString> DescriptionFileBatch::Flush(const QString& programFolder, const QStringList& files,
                                                   const QStringList& folders, int count) {
    // At exactly the limit the lists still hold all the files, so the comparison must match the
    // one in Write.
    if (count > FilesFlushedOneByOne)
        return SyncFileSystem(programFolder);
    return FlushEach(files, folders);
}

void DescriptionFileBatch::StartMakingDurable() {
    // Does nothing while a flush is running, so Write does not wait for it. Pending then stays
    // true, and a later call or MakeDurable covers the files.
    if (!Pending || (StartedSync.joinable() && !SyncDone))
        return;
    // A failure of the sync before is told by MakeDurable.
    if (std::optional<QString> error = FinishStartedSync(); error && !EarlySyncError)
        EarlySyncError = error;
    // Cleared before the thread starts, so a file written during the flush sets it again and is
    // not taken for flushed.
    Pending = false;
    SyncDone = false;
    StartedSync = std::thread(
        [this, folder = AppFolder, files = PendingFiles, folders = PendingFolders, count = PendingCount] {
            StartedSyncError = Flush(folder, files, folders, count);
            SyncDone = true;
        });
}

std::optional<QString> DescriptionFileBatch::FinishStartedSync() {
    if (!StartedSync.joinable())
        return std::nullopt;
    // StartedSyncError may be read only after the join. The exchange clears it, so an error is
    // handed out once.
    StartedSync.join();
    return std::exchange(StartedSyncError, std::nullopt);
}

std::optional<QString> DescriptionFileBatch::MakeDurable() {
    std::optional<QString> error = FinishStartedSync();
    if (!error)
        error = std::exchange(EarlySyncError, std::nullopt);
    if (error) {
        // The flush that failed had cleared Pending. Setting it again makes a later call flush the
        // batch anew, which works because the lists and the count are kept.
        Pending = true;
        return error;
    }
    if (!Pending)
        return std::nullopt;
    // On an error Pending stays true, so the next call flushes again.
    if (const std::optional<QString> error = Flush(AppFolder, PendingFiles, PendingFolders, PendingCount))
        return error;
    Pending = false;
    return std::nullopt;
}
