#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class MessageChannel;

struct DevToolsReply {
    bool Ok = false;
    QJsonObject Result;
    // Why the command failed, fit for LastError: never the command's parameters.
    QString Error;
};

// The DevTools protocol's JSON messages over one channel to a browser (the keeper's socket, or
// the browser's pipe itself), with flat sessions (commands for a page carry its sessionId).
// Every command has a reply, a failure or a timeout: commands of a session whose target went
// away and all commands when the channel closes are failed at once, since the browser would
// never answer them.
class DevToolsConnection : public QObject {
    Q_OBJECT
public:
    // The channel is open (a connection that is closed already is not usable).
    explicit DevToolsConnection(std::unique_ptr<MessageChannel> channel, QObject* parent = nullptr);
    ~DevToolsConnection() override;

    bool IsOpen() const;
    // Why the connection could not be opened or is no longer usable.
    QString Error() const { return FailureReason; }

    // Sends a command and returns its id at once; the reply is kept for TakeReply unless
    // keepReply is false.
    int Post(const QString& method, const QJsonObject& params = {}, const QString& sessionId = {},
             bool keepReply = true);
    std::optional<DevToolsReply> TakeReply(int id);
    // Sends a command and waits for its reply, running a local event loop.
    DevToolsReply Call(const QString& method, const QJsonObject& params, const QString& sessionId,
                       int timeoutMs);

    // Fails every command still waiting, refuses later ones and closes the channel.
    void Abort(const QString& reason);

signals:
    void EventArrived(const QString& method, const QJsonObject& params, const QString& sessionId);
    // Any reply, event or change of state; waits check their condition again.
    void Activity();

private:
    void OnMessage(const QByteArray& text);
    void OnLost(const QString& reason);
    void Fail(int id, const QString& reason);
    void FailSession(const QString& sessionId, const QString& reason);

    std::unique_ptr<MessageChannel> Channel;
    QString FailureReason;
    int NextId = 1;
    // Commands sent and not yet answered: id -> method and session, for failing them by session.
    struct PendingCommand {
        QString Method;
        QString SessionId;
        bool KeepReply = true;
    };
    QHash<int, PendingCommand> Pending;
    QHash<int, DevToolsReply> Replies;
};
