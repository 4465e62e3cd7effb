#pragma once

#include "browser/channel/CommandConnection.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

using DevToolsReply = CommandReply;

// The DevTools protocol's JSON messages over one channel to a browser (the keeper's socket, or
// the browser's pipe itself), with flat sessions (commands for a page carry its sessionId).
// Commands of a session whose target went away are failed at once as well.
class DevToolsConnection : public CommandConnection {
    Q_OBJECT
public:
    explicit DevToolsConnection(std::unique_ptr<MessageChannel> channel, QObject* parent = nullptr);

    // Sends a command and returns its id at once; the reply is kept for TakeReply unless
    // keepReply is false.
    int Post(const QString& method, const QJsonObject& params = {}, const QString& sessionId = {},
             bool keepReply = true);
    // Sends a command and waits for its reply, running a local event loop.
    DevToolsReply Call(const QString& method, const QJsonObject& params, const QString& sessionId,
                       int timeoutMs);

signals:
    void EventArrived(const QString& method, const QJsonObject& params, const QString& sessionId);

private:
    void OnMessage(const QByteArray& text) override;
};
