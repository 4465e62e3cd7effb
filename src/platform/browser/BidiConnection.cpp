/*
 * Matches the browser's JSON replies to the commands that asked for them, by id. Post files a
 * command under Pending before sending it; OnMessage moves its answer to Replies, where TakeReply
 * or Call collects it. When the channel closes or Abort is called, Fail turns the commands still
 * waiting into failed replies, so callers collect both kinds the same way. A failure reason, once
 * set, is never cleared, so a connection that failed stays closed.
 */
#include "platform/browser/BidiConnection.h"

#include "platform/browser/EventWait.h"
#include "platform/browser/MessageChannel.h"

#include <QJsonDocument>

BidiConnection::BidiConnection(std::unique_ptr<MessageChannel> channel, QObject* parent)
    : QObject(parent), Channel(std::move(channel)) {
    connect(Channel.get(), &MessageChannel::MessageReceived, this, &BidiConnection::OnMessage);
    connect(Channel.get(), &MessageChannel::Closed, this, &BidiConnection::OnLost);
    if (!Channel->IsOpen())
        FailureReason = QStringLiteral("not connected to the browser");
}

BidiConnection::~BidiConnection() {
    // The channel, a member, is destroyed only after this body; cut off here, it cannot signal
    // into a half-destroyed object.
    Channel->disconnect(this);
}

bool BidiConnection::IsOpen() const {
    return Channel->IsOpen() && FailureReason.isEmpty();
}

int BidiConnection::Post(const QString& method, const QJsonObject& params, bool keepReply) {
    const int id = NextId++;
    // Filed before the check, because Fail looks the id up here to learn whether a reply is
    // wanted. On a closed connection the caller still gets an id, and a kept reply is ready for it
    // at once.
    Pending.insert(id, {method, keepReply});
    if (!IsOpen()) {
        Fail(id, FailureReason.isEmpty() ? QStringLiteral("not connected to the browser") : FailureReason);
        return id;
    }
    const QJsonObject message{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    Channel->Send(QJsonDocument(message).toJson(QJsonDocument::Compact));
    return id;
}

std::optional<BidiReply> BidiConnection::TakeReply(int id) {
    const auto found = Replies.constFind(id);
    if (found == Replies.constEnd())
        return std::nullopt;
    BidiReply reply = found.value();
    Replies.erase(found);
    return reply;
}

BidiReply BidiConnection::Call(const QString& method, const QJsonObject& params, int timeoutMs) {
    const int id = Post(method, params);
    const WaitOutcome outcome = WaitFor(
        this, &BidiConnection::Activity, [this, id] { return Replies.contains(id); }, timeoutMs);
    // The connection may be destroyed by now, so this branch touches no member.
    if (outcome == WaitOutcome::SourceGone)
        return {false, {}, {}, QStringLiteral("the browser connection was closed")};
    if (outcome == WaitOutcome::TimedOut) {
        // A late answer finds no pending command and is dropped.
        Pending.remove(id);
        return {false, {}, {}, QStringLiteral("the browser did not answer %1 in time").arg(method)};
    }
    return *TakeReply(id);
}

void BidiConnection::Abort(const QString& reason) {
    if (FailureReason.isEmpty())
        FailureReason = reason;
    // A copy of the ids, since Fail erases from Pending inside the loop.
    const QList<int> ids = Pending.keys();
    for (int id : ids)
        Fail(id, reason);
    // Disconnected first, so that closing the channel does not also run OnLost.
    Channel->disconnect(this);
    Channel->Close(reason);
    emit Activity();
}

void BidiConnection::OnMessage(const QByteArray& text) {
    const QJsonObject message = QJsonDocument::fromJson(text).object();
    const QString type = message.value(QStringLiteral("type")).toString();
    if (type == u"event") {
        emit EventArrived(message.value(QStringLiteral("method")).toString(),
                          message.value(QStringLiteral("params")).toObject());
    } else if (message.value(QStringLiteral("id")).isDouble()) {
        const int id = message.value(QStringLiteral("id")).toInt();
        const auto pending = Pending.constFind(id);
        if (pending != Pending.constEnd()) {
            // Copied out, since the erase that follows destroys the entry.
            const auto [method, keep] = pending.value();
            Pending.erase(pending);
            if (keep) {
                BidiReply reply;
                if (type == u"success") {
                    reply.Ok = true;
                    reply.Result = message.value(QStringLiteral("result")).toObject();
                } else {
                    // The code only: the message of a script error may quote the script.
                    reply.Code = message.value(QStringLiteral("error")).toString();
                    reply.Error = QStringLiteral("the browser refused %1: %2").arg(method, reply.Code);
                }
                Replies.insert(id, reply);
            }
        }
    }
    // Emitted once the reply is in place, so that a wait checking its condition again finds it.
    emit Activity();
}

void BidiConnection::OnLost() {
    if (FailureReason.isEmpty())
        FailureReason = Channel->Error().isEmpty() ? QStringLiteral("the connection to the browser was lost")
                                                   : Channel->Error();
    const QList<int> ids = Pending.keys();
    for (int id : ids)
        Fail(id, FailureReason);
    emit Activity();
}

void BidiConnection::Fail(int id, const QString& reason) {
    const auto pending = Pending.constFind(id);
    if (pending == Pending.constEnd())
        return;
    // A command posted with keepReply false leaves nothing behind, as nobody would take its reply
    // out of the hash.
    if (pending->second)
        Replies.insert(id, {false, {}, {}, reason});
    Pending.erase(pending);
}
