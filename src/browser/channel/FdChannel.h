#pragma once

#include "browser/channel/MessageChannel.h"

#include <QSocketNotifier>
#include <memory>

// Messages separated by a NUL byte over file descriptors: the browser's end of
// --remote-debugging-pipe (it reads commands from one pipe and writes to another) or a
// connected Unix socket (one descriptor for both ways). Reading and writing never block the
// event loop; the channel owns and closes its descriptors.
class FdChannel : public MessageChannel {
    Q_OBJECT
public:
    // The same descriptor for both ways is a socket.
    FdChannel(int readFd, int writeFd, QObject* parent = nullptr);
    ~FdChannel() override;

    void Send(const QByteArray& message) override;
    bool IsOpen() const override { return ReadFd >= 0; }
    void Close(const QString& reason) override;

    // The socket or the read end, for checks of the peer; -1 once closed.
    int Descriptor() const { return ReadFd; }

    // A peer that sends more than this without a separator is not speaking the protocol.
    static constexpr qsizetype MaxMessageBytes = 256 * 1024 * 1024;

private:
    void OnReadable();
    void OnWritable();
    void ReleaseDescriptors();

    int ReadFd = -1;
    int WriteFd = -1;
    QByteArray Incoming;
    QByteArray Outgoing;
    std::unique_ptr<QSocketNotifier> ReadNotifier;
    std::unique_ptr<QSocketNotifier> WriteNotifier;
};
