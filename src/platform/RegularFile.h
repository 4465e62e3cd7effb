#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Reads a file that the user named, without ever blocking or running out of memory on what is
// not an ordinary file: a named pipe, a device (such as /dev/zero behind a link) or a folder is
// refused before a byte is read, and so is a file larger than the limit.
namespace RegularFile {

enum class Status { Read, NotFound, NotRegular, TooLarge, HeadRefused, Stopped, Failed };

struct Result {
    Status Kind = Status::Failed;
    QByteArray Bytes;
    int Errno = 0; // for NotFound and Failed
};

// The first HeadSize bytes (or the whole of a smaller file) go to acceptHead before the rest is
// read, so that a file that is plainly not what was wanted costs no more than its head.
constexpr qint64 HeadSize = 64 * 1024;
Result Read(const QString& path, qint64 maxBytes,
            const std::function<bool(const QByteArray& head)>& acceptHead = {});

// The same checks, the file handed over in pieces of up to pieceSize bytes (the first of them the
// head) and never held whole: Bytes stays empty. A piece refused ends the read, HeadRefused for the
// first, Stopped for a later one.
using Piece = std::function<bool(const char* data, qsizetype size)>;
Result Stream(const QString& path, qint64 maxBytes, const Piece& take, qsizetype pieceSize = HeadSize);

} // namespace RegularFile
