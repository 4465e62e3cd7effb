/*
 * Cuts the byte stream of a socket or a pair of pipes into messages ending in NUL, and writes such
 * messages out. Incoming holds the unfinished message between reads, Outgoing the bytes the
 * descriptor would not take yet. Notifiers resume the work from the event loop, and the end of the
 * stream, read or write errors and oversized input all end in Close, which releases the
 * descriptors before it tells anyone.
 */
#include "browser/channel/FdChannel.h"

#include <QPointer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void MakeNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// A socket whose peer has gone fails with EPIPE instead of raising SIGPIPE; a pipe cannot be
// told so, and whoever makes one ignores SIGPIPE (ChromiumPipeLaunch).
ssize_t WriteSome(int fd, const char* data, size_t size) {
    // On a pipe send fails with ENOTSOCK, and plain write takes over.
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent >= 0 || errno != ENOTSOCK)
        return sent;
    return ::write(fd, data, size);
}

} // namespace

FdChannel::FdChannel(int readFd, int writeFd, QObject* parent)
    : MessageChannel(parent), ReadFd(readFd), WriteFd(writeFd) {
    // Even when one descriptor is missing, the other is owned and gets closed. No Closed is
    // emitted, as nobody can be connected yet.
    if (ReadFd < 0 || WriteFd < 0) {
        ReleaseDescriptors();
        ClosedReason = QStringLiteral("接続がありません。");
        return;
    }
    MakeNonBlocking(ReadFd);
    if (WriteFd != ReadFd)
        MakeNonBlocking(WriteFd);
    ReadNotifier = std::make_unique<QSocketNotifier>(ReadFd, QSocketNotifier::Read);
    connect(ReadNotifier.get(), &QSocketNotifier::activated, this, &FdChannel::OnReadable);
    WriteNotifier = std::make_unique<QSocketNotifier>(WriteFd, QSocketNotifier::Write);
    // Enabled only while bytes are left over; a descriptor with room would otherwise wake the
    // event loop again and again.
    WriteNotifier->setEnabled(false);
    connect(WriteNotifier.get(), &QSocketNotifier::activated, this, &FdChannel::OnWritable);
}

FdChannel::~FdChannel() {
    ReleaseDescriptors();
}

void FdChannel::Send(const QByteArray& message) {
    if (!IsOpen())
        return;
    Outgoing += message;
    Outgoing += '\0';
    OnWritable();
}

void FdChannel::Close(const QString& reason) {
    if (!IsOpen())
        return;
    ClosedReason = reason;
    ReleaseDescriptors();
    // A handler of Closed may delete this channel, so the guard is checked before the second
    // signal.
    QPointer<FdChannel> guard(this);
    emit Closed();
    if (guard)
        emit Activity();
}

void FdChannel::OnReadable() {
    QPointer<FdChannel> guard(this);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(ReadFd, buffer, sizeof buffer);
        if (got == 0) {
            Close(QStringLiteral("相手が接続を閉じました。"));
            return;
        }
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                Close(QStringLiteral("接続に失敗しました（") + QString::fromLocal8Bit(::strerror(errno)) +
                      QStringLiteral("）。"));
            return;
        }
        // What was kept holds no separator: only the new bytes are searched for the first one.
        const qsizetype searchFrom = Incoming.size();
        Incoming.append(buffer, got);
        qsizetype start = 0;
        // With "ab" kept and "c", NUL, "d", NUL, "e" read, the search starts at 2 and finds 3,
        // giving "abc"; the next finds 5, giving "d"; "e" stays for the next read.
        for (qsizetype end = Incoming.indexOf('\0', searchFrom); end >= 0;
             end = Incoming.indexOf('\0', start)) {
            const QByteArray message = Incoming.mid(start, end - start);
            start = end + 1;
            emit MessageReceived(message);
            if (guard)
                emit Activity();
            // A handler may have closed or destroyed the channel.
            if (!guard || !IsOpen())
                return;
        }
        Incoming.remove(0, start);
        // Checked after the whole messages are taken out, so the limit applies to the unfinished
        // one alone.
        if (Incoming.size() > MaxMessageBytes) {
            Close(QStringLiteral("相手から大きすぎるメッセージが届きました。"));
            return;
        }
        // A read that did not fill the buffer has most likely drained the descriptor; the notifier
        // reports whatever comes later.
        if (got < static_cast<ssize_t>(sizeof buffer))
            return;
    }
}

void FdChannel::OnWritable() {
    while (!Outgoing.isEmpty()) {
        const ssize_t sent = WriteSome(WriteFd, Outgoing.constData(), static_cast<size_t>(Outgoing.size()));
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                WriteNotifier->setEnabled(true);
                return;
            }
            Close(QStringLiteral("接続に失敗しました（") + QString::fromLocal8Bit(::strerror(errno)) +
                  QStringLiteral("）。"));
            return;
        }
        // A write may be partial: of 10 bytes with 4 taken, 6 stay for the next round.
        Outgoing.remove(0, sent);
    }
    WriteNotifier->setEnabled(false);
}

void FdChannel::ReleaseDescriptors() {
    // The notifiers go first, as they must not watch a descriptor that is closed and whose number
    // may be reused.
    ReadNotifier.reset();
    WriteNotifier.reset();
    if (ReadFd >= 0)
        ::close(ReadFd);
    // A socket serves both ways under one number and must be closed just once.
    if (WriteFd >= 0 && WriteFd != ReadFd)
        ::close(WriteFd);
    ReadFd = -1;
    WriteFd = -1;
    Outgoing.clear();
}
