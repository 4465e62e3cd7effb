#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Reads a file that the user named, without ever blocking or running out of memory on what is
// not an ordinary file: a named pipe, a device (such as /dev/zero behind a link) or a folder is
// refused before a byte is read, and so is a file larger than the limit.
namespace RegularFile {

enum class Status { Read, NotFound, NotRegular, TooLarge, HeadRefused, Failed };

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

} // namespace RegularFile
