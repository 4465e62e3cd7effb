#pragma once

#include "browser/channel/CommandConnection.h"

#include <QJsonObject>
#include <QString>
#include <memory>

using BidiReply = CommandReply;

// WebDriver BiDi's JSON messages over one channel to Firefox (the keeper's socket, or its
// WebSocket): {id, method, params}, answered by "success" or "error", and events. An error keeps
// the protocol's code only, never a script message that could quote a value.
class BidiConnection : public CommandConnection {
    Q_OBJECT
public:
    explicit BidiConnection(std::unique_ptr<MessageChannel> channel, QObject* parent = nullptr);

    // Sends a command and returns its id at once; the reply is kept for TakeReply unless
    // keepReply is false.
    int Post(const QString& method, const QJsonObject& params, bool keepReply = true);
    // Sends a command and waits for its reply, running a local event loop.
    BidiReply Call(const QString& method, const QJsonObject& params, int timeoutMs);

signals:
    void EventArrived(const QString& method, const QJsonObject& params);

private:
    void OnMessage(const QByteArray& text) override;
};
