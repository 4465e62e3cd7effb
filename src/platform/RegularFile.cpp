/*
 * Reads a file in pieces of bounded size, after checking its type and size on the open descriptor.
 * Stream does the work and hands each piece to a callback that may end the read; Read is a
 * callback on top of it that gathers the pieces. A result stays Failed, its default, until a
 * branch sets another status, so the returns after a failed fstat or read only add the errno.
 */
#include "platform/RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

// Reads up to size more bytes at the end of bytes; false with errno set on a failed read.
bool ReadMore(int descriptor, QByteArray& bytes, qint64 size) {
    const qsizetype start = bytes.size();
    bytes.resize(start + size);
    qint64 done = 0;
    while (done < size) {
        const ssize_t count =
            ::read(descriptor, bytes.data() + start + done, static_cast<size_t>(size - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            bytes.resize(start + done);
            return false;
        }
        // Zero bytes mean the end of the file; the resize below then cuts off the part that was
        // not filled.
        if (count == 0)
            break;
        done += count;
    }
    bytes.resize(start + done);
    return true;
}

// Closes the file on every return from Stream. It cannot be copied, since two owners would close
// the same number twice.
class Descriptor {
public:
    explicit Descriptor(int value) : Value(value) {}
    ~Descriptor() {
        if (Value >= 0)
            ::close(Value);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Value;
};

} // namespace

Result Stream(const QString& path, qint64 maxBytes, const Piece& take, qsizetype pieceSize) {
    Result result;
    // Non-blocking, so that opening a named pipe with no writer returns at once.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Value < 0) {
        result.Errno = errno;
        result.Kind = errno == ENOENT || errno == ENOTDIR ? Status::NotFound : Status::Failed;
        return result;
    }
    struct stat info {};
    if (::fstat(file.Value, &info) != 0) {
        result.Errno = errno;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.Kind = Status::NotRegular;
        return result;
    }
    if (info.st_size > maxBytes) {
        result.Kind = Status::TooLarge;
        return result;
    }
    // A file that grows while it is read is read on, and no further than the limit.
    QByteArray piece;
    qint64 total = 0;
    // With the default piece size a file of 100000 bytes comes as 65536, then 34464, then an empty
    // piece that ends the loop.
    for (bool first = true;; first = false) {
        piece.clear();
        if (!ReadMore(file.Value, piece, first ? std::min<qint64>(HeadSize, pieceSize) : pieceSize)) {
            result.Errno = errno;
            return result;
        }
        total += piece.size();
        // Checked before the piece is handed over, so take never gets bytes past the limit; a
        // total of exactly maxBytes passes.
        if (total > maxBytes) {
            result.Kind = Status::TooLarge;
            return result;
        }
        // An empty file still reaches take once, with size 0, so that its head can be refused too.
        if ((first || !piece.isEmpty()) && !take(piece.constData(), piece.size())) {
            result.Kind = first ? Status::HeadRefused : Status::Stopped;
            return result;
        }
        if (piece.isEmpty())
            break;
    }
    result.Kind = Status::Read;
    return result;
}

Result Read(const QString& path, qint64 maxBytes,
            const std::function<bool(const QByteArray& head)>& acceptHead) {
    QByteArray bytes;
    bool headSeen = false;
    Result result = Stream(path, maxBytes, [&](const char* data, qsizetype size) {
        bytes.append(data, size);
        if (headSeen)
            return true;
        // Only the first piece is judged; later ones are just appended, so Read does not end as
        // Stopped.
        headSeen = true;
        return !acceptHead || acceptHead(bytes);
    });
    // What was gathered before a refusal or an error is dropped, so a caller never gets part of a
    // file.
    if (result.Kind == Status::Read)
        result.Bytes = std::move(bytes);
    return result;
}

} // namespace RegularFile
