/*
 * Matches answers to commands by id over one message channel. Send records a command in Pending; a
 * derived class's OnMessage passes its answer to Answered, which moves it to Replies if it is
 * wanted, and Wait or TakeReply collects it there. Failures take the same path through Fail, so a
 * waiting caller sees them as ordinary replies. Activity follows the change, to make waits look
 * again.
 */
#include "browser/channel/CommandConnection.h"

#include "browser/channel/MessageChannel.h"
#include "browser/core/EventWait.h"

CommandConnection::CommandConnection(std::unique_ptr<MessageChannel> channel, QObject* parent)
    : QObject(parent), Channel(std::move(channel)) {
    connect(Channel.get(), &MessageChannel::MessageReceived, this, [this](const QByteArray& text) {
        OnMessage(text);
        emit Activity();
    });
    connect(Channel.get(), &MessageChannel::Closed, this, &CommandConnection::OnLost);
    if (!Channel->IsOpen())
        FailureReason = QStringLiteral("ブラウザに接続していません。");
}

CommandConnection::~CommandConnection() {
    // OnMessage is pure virtual here, so no message may arrive once the derived part is gone.
    Channel->disconnect(this);
}

bool CommandConnection::IsOpen() const {
    return Channel->IsOpen() && FailureReason.isEmpty();
}

int CommandConnection::Send(const QString& method, bool keepReply,
                            const std::function<QByteArray(int id)>& encode, const QString& group) {
    const int id = NextId++;
    // Recorded before the check, since Fail goes through Answered, which ignores ids that are not
    // pending.
    Pending.insert(id, {method, group, keepReply});
    if (!IsOpen()) {
        Fail(id, FailureReason.isEmpty() ? QStringLiteral("ブラウザに接続していません。") : FailureReason);
        return id;
    }
    Channel->Send(encode(id));
    return id;
}

std::optional<CommandReply> CommandConnection::TakeReply(int id) {
    const auto found = Replies.constFind(id);
    if (found == Replies.constEnd())
        return std::nullopt;
    CommandReply reply = found.value();
    Replies.erase(found);
    return reply;
}

// The command must have been sent with keepReply; otherwise its answer never enters Replies and
// the wait runs to its time limit.
CommandReply CommandConnection::Wait(int id, const QString& method, int timeoutMs) {
    const WaitOutcome outcome = WaitFor(
        this, &CommandConnection::Activity, [this, id] { return Replies.contains(id); }, timeoutMs);
    if (outcome == WaitOutcome::SourceGone)
        return {false, {}, QStringLiteral("ブラウザとの接続が閉じられました。"), {}};
    if (outcome == WaitOutcome::TimedOut) {
        // A late answer finds no pending command and is dropped.
        Pending.remove(id);
        return {false, {}, QStringLiteral("ブラウザが時間内に応答しませんでした（%1）。").arg(method), {}};
    }
    return *TakeReply(id);
}

QString CommandConnection::MethodOf(int id) const {
    const auto pending = Pending.constFind(id);
    return pending == Pending.constEnd() ? QString() : pending->Method;
}

QString CommandConnection::Answered(int id, CommandReply reply) {
    const auto pending = Pending.constFind(id);
    if (pending == Pending.constEnd())
        return QString();
    const QString method = pending->Method;
    if (pending->KeepReply)
        Replies.insert(id, std::move(reply));
    Pending.erase(pending);
    return method;
}

void CommandConnection::Abort(const QString& reason) {
    if (FailureReason.isEmpty())
        FailureReason = reason;
    // Fail erases from Pending, so the loop runs over a copy of the ids.
    const QList<int> ids = Pending.keys();
    for (int id : ids)
        Fail(id, reason);
    // Cut off before closing, so that the channel's Closed does not run OnLost as well.
    Channel->disconnect(this);
    Channel->Close(reason);
    emit Activity();
}

void CommandConnection::OnLost() {
    if (FailureReason.isEmpty())
        FailureReason = QStringLiteral("ブラウザとの接続が切れました。");
    const QList<int> ids = Pending.keys();
    for (int id : ids)
        Fail(id, FailureReason);
    emit Activity();
}

void CommandConnection::Fail(int id, const QString& reason) {
    Answered(id, {false, {}, reason, {}});
}

// Emits no Activity itself; when called from within OnMessage, the constructor's handler emits it
// afterwards.
void CommandConnection::FailGroup(const QString& group, const QString& reason) {
    // Empty is the group of commands sent without one, and those must not be failed together.
    if (group.isEmpty())
        return;
    QList<int> ids;
    for (auto it = Pending.constBegin(); it != Pending.constEnd(); ++it) {
        if (it->Group == group)
            ids.append(it.key());
    }
    for (int id : ids)
        Fail(id, reason);
}
