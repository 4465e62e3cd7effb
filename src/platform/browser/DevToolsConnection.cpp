/*
 * Pairs JSON commands with their replies over one message channel. Post gives a command a number,
 * files it in Pending and sends it; OnMessage or a failure path moves it from Pending to Replies,
 * and TakeReply hands it out once. Call joins these steps by waiting in a local event loop that
 * Activity wakes. Messages without an id go out as EventArrived. The first reason stored in
 * FailureReason stays, and from then on IsOpen is false.
 */
#include "platform/browser/DevToolsConnection.h"

#include "platform/browser/EventWait.h"
#include "platform/browser/MessageChannel.h"

#include <QJsonDocument>

DevToolsConnection::DevToolsConnection(std::unique_ptr<MessageChannel> channel, QObject* parent)
    : QObject(parent), Channel(std::move(channel)) {
    connect(Channel.get(), &MessageChannel::MessageReceived, this, &DevToolsConnection::OnMessage);
    connect(Channel.get(), &MessageChannel::Closed, this,
            [this] { OnLost(QStringLiteral("the connection to the browser was lost")); });
    // The channel may have closed before its Closed signal was connected above; Error() would then
    // have nothing to tell.
    if (!Channel->IsOpen())
        FailureReason = QStringLiteral("not connected to the browser");
}

DevToolsConnection::~DevToolsConnection() {
    // Pending and Replies are destroyed before Channel, so a signal the channel sent while going
    // down would reach OnLost with both tables already gone.
    Channel->disconnect(this);
}

bool DevToolsConnection::IsOpen() const {
    return Channel->IsOpen() && FailureReason.isEmpty();
}

int DevToolsConnection::Post(const QString& method, const QJsonObject& params, const QString& sessionId,
                             bool keepReply) {
    const int id = NextId++;
    // Filed before sending, so that an early answer finds its entry and Fail below has something
    // to turn into a reply.
    Pending.insert(id, {method, sessionId, keepReply});
    // A closed connection still yields an id: the error lies in Replies under it when Post
    // returns, so callers handle refusals and failures the same way.
    if (!IsOpen()) {
        Fail(id, FailureReason.isEmpty() ? QStringLiteral("not connected to the browser") : FailureReason);
        return id;
    }
    QJsonObject message{{QStringLiteral("id"), id}, {QStringLiteral("method"), method}};
    if (!params.isEmpty())
        message.insert(QStringLiteral("params"), params);
    if (!sessionId.isEmpty())
        message.insert(QStringLiteral("sessionId"), sessionId);
    Channel->Send(QJsonDocument(message).toJson(QJsonDocument::Compact));
    return id;
}

std::optional<DevToolsReply> DevToolsConnection::TakeReply(int id) {
    // Gives nullopt for an id that is still pending, unknown or already taken.
    const auto found = Replies.constFind(id);
    if (found == Replies.constEnd())
        return std::nullopt;
    DevToolsReply reply = found.value();
    Replies.erase(found);
    return reply;
}

DevToolsReply DevToolsConnection::Call(const QString& method, const QJsonObject& params,
                                       const QString& sessionId, int timeoutMs) {
    const int id = Post(method, params, sessionId);
    const WaitOutcome outcome = WaitFor(
        this, &DevToolsConnection::Activity, [this, id] { return Replies.contains(id); }, timeoutMs);
    // Events handled during the wait may destroy this object, so this branch returns without
    // touching a member.
    if (outcome == WaitOutcome::SourceGone)
        return {false, {}, QStringLiteral("the browser connection was closed")};
    if (outcome == WaitOutcome::TimedOut) {
        // A late answer finds no pending command and is dropped.
        Pending.remove(id);
        return {false, {}, QStringLiteral("the browser did not answer %1 in time").arg(method)};
    }
    return *TakeReply(id);
}

void DevToolsConnection::Abort(const QString& reason) {
    if (FailureReason.isEmpty())
        FailureReason = reason;
    // The keys are copied first because Fail erases from Pending.
    const QList<int> ids = Pending.keys();
    for (int id : ids)
        Fail(id, reason);
    // Disconnected before closing, or the channel's Closed signal would run OnLost as well.
    Channel->disconnect(this);
    Channel->Close(reason);
    emit Activity();
}

void DevToolsConnection::OnMessage(const QByteArray& text) {
    const QJsonObject message = QJsonDocument::fromJson(text).object();
    if (message.contains(QStringLiteral("id"))) {
        const int id = message.value(QStringLiteral("id")).toInt();
        const auto pending = Pending.constFind(id);
        // The command timed out or was failed earlier; its caller already has an answer.
        if (pending == Pending.constEnd())
            return;
        // Both values are copied out because the erase below invalidates the iterator.
        const bool keep = pending->KeepReply;
        const QString method = pending->Method;
        Pending.erase(pending);
        if (keep) {
            DevToolsReply reply;
            if (message.contains(QStringLiteral("error"))) {
                reply.Error = QStringLiteral("the browser refused %1: %2")
                                  .arg(method, message.value(QStringLiteral("error"))
                                                   .toObject()
                                                   .value(QStringLiteral("message"))
                                                   .toString());
            } else {
                reply.Ok = true;
                reply.Result = message.value(QStringLiteral("result")).toObject();
            }
            Replies.insert(id, reply);
        }
    } else {
        const QString method = message.value(QStringLiteral("method")).toString();
        const QJsonObject params = message.value(QStringLiteral("params")).toObject();
        // The detached session is named in params, not in the message's own sessionId. Its
        // commands fail before the event goes out, so handlers already find those replies.
        if (method == QLatin1String("Target.detachedFromTarget"))
            FailSession(params.value(QStringLiteral("sessionId")).toString(),
                        QStringLiteral("the browser window was closed"));
        emit EventArrived(method, params, message.value(QStringLiteral("sessionId")).toString());
    }
    emit Activity();
}

void DevToolsConnection::OnLost(const QString& reason) {
    if (FailureReason.isEmpty())
        FailureReason = reason;
    const QList<int> ids = Pending.keys();
    for (int id : ids)
        Fail(id, FailureReason);
    emit Activity();
}

// An id no longer pending is left alone, so a command gets one outcome. One posted with keepReply
// false just disappears.
void DevToolsConnection::Fail(int id, const QString& reason) {
    const auto pending = Pending.constFind(id);
    if (pending == Pending.constEnd())
        return;
    if (pending->KeepReply)
        Replies.insert(id, {false, {}, reason});
    Pending.erase(pending);
}

void DevToolsConnection::FailSession(const QString& sessionId, const QString& reason) {
    // Browser-level commands are filed with an empty session id; without this check an event
    // lacking the id would fail them all.
    if (sessionId.isEmpty())
        return;
    QList<int> ids;
    for (auto it = Pending.constBegin(); it != Pending.constEnd(); ++it) {
        if (it->SessionId == sessionId)
            ids.append(it.key());
    }
    for (int id : ids)
        Fail(id, reason);
}
