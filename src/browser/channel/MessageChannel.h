#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Whole messages to and from one peer: the browser's DevTools pipe, the keeper's socket, or one
// client of the keeper. What the messages mean is the business of whoever holds the channel.
class MessageChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Queued in order; a channel that is closed drops it.
    virtual void Send(const QByteArray& message) = 0;
    virtual bool IsOpen() const = 0;
    // Closes at once; Closed is emitted once, here or when the peer goes away.
    virtual void Close(const QString& reason) = 0;
    // Why the channel closed, empty while it is open.
    QString Error() const { return ClosedReason; }

signals:
    void MessageReceived(const QByteArray& message);
    void Closed();
    // After each message and after closing: waits check their condition again.
    void Activity();

protected:
    QString ClosedReason;
};
