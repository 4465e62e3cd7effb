#pragma once

#include "browser/channel/MessageChannel.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// What came back for one command.
struct CommandReply {
    bool Ok = false;
    QJsonObject Result;
    // Why the command failed, fit for LastError: never the command's parameters.
    QString Message;
    // The protocol's error code where it has one (BiDi: "unknown command", "no such frame"),
    // empty on success or when the connection failed.
    QString Code;
};

// One channel to a browser that carries commands with ids and their answers: every command has
// an answer, a failure or a timeout, and all commands still waiting are failed at once when the
// channel closes, since the browser would never answer them. DevToolsConnection and
// BidiConnection add how their protocol writes a command and tells an answer from an event.
class CommandConnection : public QObject {
    Q_OBJECT
public:
    ~CommandConnection() override;

    bool IsOpen() const;
    // Why the connection could not be opened or is no longer usable.
    QString Error() const { return FailureReason; }

    std::optional<CommandReply> TakeReply(int id);
    bool HasReply(int id) const { return Replies.contains(id); }

    // Fails every command still waiting, refuses later ones and closes the channel.
    void Abort(const QString& reason);

signals:
    // Any reply, event or change of state; waits check their condition again.
    void Activity();

protected:
    // The channel is open (a connection that is closed already is not usable).
    explicit CommandConnection(std::unique_ptr<MessageChannel> channel, QObject* parent = nullptr);

    // Sends the message that encode makes for the command's id, or fails the command at once when
    // the connection is closed; returns the id. group: commands failed together (FailGroup).
    int Send(const QString& method, bool keepReply, const std::function<QByteArray(int id)>& encode,
             const QString& group = QString());
    // Waits for the answer of a command just sent, running a local event loop.
    CommandReply Wait(int id, const QString& method, int timeoutMs);
    // The answer to a command has come; it is kept for TakeReply when its caller wants it.
    // Returns the method of the command, empty when no command waited for it.
    QString Answered(int id, CommandReply reply);
    // The method of a command still waiting, empty when none has the id.
    QString MethodOf(int id) const;
    void FailGroup(const QString& group, const QString& reason);

private:
    virtual void OnMessage(const QByteArray& text) = 0;
    void OnLost();
    void Fail(int id, const QString& reason);

    struct PendingCommand {
        QString Method;
        QString Group;
        bool KeepReply = true;
    };
    std::unique_ptr<MessageChannel> Channel;
    QString FailureReason;
    int NextId = 1;
    QHash<int, PendingCommand> Pending;
    QHash<int, CommandReply> Replies;
};
