#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class MessageChannel;

struct BidiReply {
    bool Ok = false;
    QJsonObject Result;
    // The protocol's error code ("unknown command", "no such frame"), empty on success or when
    // the connection failed.
    QString Code;
    // Why the command failed, fit for LastError: never the command's parameters.
    QString Error;
};

// WebDriver BiDi's JSON messages over one channel to Firefox (its WebSocket, or the keeper's
// socket). Every command has a reply, a failure or a timeout; all commands still waiting are
// failed at once when the channel closes, since the browser would never answer them.
class BidiConnection : public QObject {
    Q_OBJECT
public:
    explicit BidiConnection(std::unique_ptr<MessageChannel> channel, QObject* parent = nullptr);
    ~BidiConnection() override;

    bool IsOpen() const;
    QString Error() const { return FailureReason; }

    // Sends a command and returns its id at once; the reply is kept for TakeReply unless
    // keepReply is false.
    int Post(const QString& method, const QJsonObject& params, bool keepReply = true);
    std::optional<BidiReply> TakeReply(int id);
    bool HasReply(int id) const { return Replies.contains(id); }
    // Sends a command and waits for its reply, running a local event loop.
    BidiReply Call(const QString& method, const QJsonObject& params, int timeoutMs);

    // Fails every command still waiting, refuses later ones and closes the channel.
    void Abort(const QString& reason);

signals:
    void EventArrived(const QString& method, const QJsonObject& params);
    // Any reply, event or change of state; waits check their condition again.
    void Activity();

private:
    void OnMessage(const QByteArray& text);
    void OnLost();
    void Fail(int id, const QString& reason);

    std::unique_ptr<MessageChannel> Channel;
    QString FailureReason;
    int NextId = 1;
    // Commands sent and not yet answered: id -> method, and whether the reply is kept.
    QHash<int, QPair<QString, bool>> Pending;
    QHash<int, BidiReply> Replies;
};
