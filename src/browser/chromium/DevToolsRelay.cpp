#include "browser/chromium/DevToolsRelay.h"

#include "browser/channel/JsonMessage.h"

#include <QJsonDocument>
#include <algorithm>

namespace {

using JsonMessage::Encode;

QJsonObject ErrorReply(qint64 id, const QString& text) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("error"),
             QJsonObject{{QStringLiteral("code"), -32000}, {QStringLiteral("message"), text}}}};
}

} // namespace

DevToolsRelay::DevToolsRelay(MessageChannel& browser, QObject* parent)
    : QObject(parent), Browser(browser),
      Clients(
          this, [this](int number, const QByteArray& message) { OnClientMessage(number, message); },
          [this](int number) { RemoveClient(number); }) {
    connect(&Browser, &MessageChannel::MessageReceived, this, &DevToolsRelay::OnBrowserMessage);
    connect(&Browser, &MessageChannel::Closed, this, [this] {
        // First, so that the holder stops offering the browser before a client hears of it.
        emit BrowserGone();
        // Commands of the relay's holder learn that no answer will come.
        const QHash<qint64, Pending> waiting = std::exchange(InFlight, {});
        for (auto it = waiting.constBegin(); it != waiting.constEnd(); ++it) {
            if (it->Client == 0 && it->OnReply)
                it->OnReply(ErrorReply(it.key(), QStringLiteral("ブラウザが終了しました。")));
        }
        Clients.CloseAll(QStringLiteral("ブラウザが終了しました。"));
    });
}

DevToolsRelay::~DevToolsRelay() {
    Browser.disconnect(this);
}

int DevToolsRelay::AddClient(std::unique_ptr<MessageChannel> channel) {
    return Clients.Add(std::move(channel));
}

void DevToolsRelay::Command(const QString& method, const QJsonObject& params, ReplyHandler onReply) {
    if (!Browser.IsOpen()) {
        if (onReply)
            onReply(ErrorReply(0, QStringLiteral("ブラウザが終了しました。")));
        return;
    }
    const qint64 id = NextId++;
    InFlight.insert(id, {0, 0, method, {}, std::move(onReply)});
    QJsonObject message{{QStringLiteral("id"), id}, {QStringLiteral("method"), method}};
    if (!params.isEmpty())
        message.insert(QStringLiteral("params"), params);
    Browser.Send(Encode(message));
}

void DevToolsRelay::SessionCommand(const QString& session, const QString& method, const QJsonObject& params) {
    if (!Browser.IsOpen())
        return;
    const qint64 id = NextId++;
    InFlight.insert(id, {0, 0, method, {}, {}});
    Browser.Send(Encode({{QStringLiteral("id"), id},
                         {QStringLiteral("method"), method},
                         {QStringLiteral("params"), params},
                         {QStringLiteral("sessionId"), session}}));
}

void DevToolsRelay::OnClientMessage(int number, const QByteArray& bytes) {
    Client* client = Clients.Find(number);
    if (!client)
        return;
    QJsonObject message = QJsonDocument::fromJson(bytes).object();
    const QJsonValue id = message.value(QStringLiteral("id"));
    const QString method = message.value(QStringLiteral("method")).toString();
    if (!id.isDouble() || method.isEmpty()) {
        // Not a command: the client is not speaking the protocol.
        client->Channel->Close(QStringLiteral("not a DevTools command"));
        return;
    }
    client->Kept.Talking = true;
    if (method.startsWith(QLatin1String("Fetch.")) && method != QLatin1String("Fetch.enable") &&
        method != QLatin1String("Fetch.disable"))
        HeldRequests.remove(
            message.value(QStringLiteral("params")).toObject().value(QStringLiteral("requestId")).toString());
    const qint64 browserId = NextId++;
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    InFlight.insert(
        browserId, {number, id.toInteger(), method, params.value(QStringLiteral("targetId")).toString(), {}});
    message.insert(QStringLiteral("id"), browserId);
    emit ClientCommand(number, method, params);
    Browser.Send(Encode(message));
}

void DevToolsRelay::OnBrowserMessage(const QByteArray& bytes) {
    QJsonObject message = QJsonDocument::fromJson(bytes).object();
    if (message.contains(QStringLiteral("id"))) {
        const auto found = InFlight.find(message.value(QStringLiteral("id")).toInteger());
        if (found == InFlight.end())
            return;
        const Pending pending = found.value();
        InFlight.erase(found);
        if (pending.Client == 0) {
            if (pending.OnReply)
                pending.OnReply(message);
            return;
        }
        Client* client = Clients.Find(pending.Client);
        if (pending.Method == QLatin1String("Target.attachToTarget") ||
            pending.Method == QLatin1String("Target.attachToBrowserTarget")) {
            const QString session = message.value(QStringLiteral("result"))
                                        .toObject()
                                        .value(QStringLiteral("sessionId"))
                                        .toString();
            // A client that left before its answer came leaves no session behind.
            if (!session.isEmpty() && !client)
                Command(QStringLiteral("Target.detachFromTarget"), {{QStringLiteral("sessionId"), session}});
            else if (!session.isEmpty())
                SessionOwners.insert(session, pending.Client);
            if (!session.isEmpty() && client) {
                if (pending.Method == QLatin1String("Target.attachToBrowserTarget"))
                    BrowserSessions.insert(session);
                else
                    TargetOwners.insert(pending.TargetId, pending.Client);
            }
        }
        if (!client)
            return;
        message.insert(QStringLiteral("id"), pending.ClientId);
        SendTo(*client, message);
        return;
    }

    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    const QString session = message.value(QStringLiteral("sessionId")).toString();
    const QString subject = params.value(QStringLiteral("sessionId")).toString();
    if (!session.isEmpty()) {
        // A page session's event, or a session attached under it (auto-attach).
        Client* owner = Clients.Find(SessionOwners.value(session));
        if (!owner)
            return;
        if (method == QLatin1String("Target.attachedToTarget") && !subject.isEmpty() &&
            !TakeAttached(*owner, session, params))
            return;
        if (method == QLatin1String("Target.detachedFromTarget"))
            SessionOwners.remove(subject);
        if (method == QLatin1String("Fetch.requestPaused"))
            HeldRequests.insert(params.value(QStringLiteral("requestId")).toString(), session);
        owner->Channel->Send(bytes);
        return;
    }
    if (!subject.isEmpty() && (method == QLatin1String("Target.detachedFromTarget") ||
                               method == QLatin1String("Target.attachedToTarget"))) {
        const auto owner = SessionOwners.constFind(subject);
        if (owner != SessionOwners.constEnd()) {
            const int number = owner.value();
            if (method == QLatin1String("Target.detachedFromTarget"))
                SessionOwners.remove(subject);
            if (Client* client = Clients.Find(number))
                client->Channel->Send(bytes);
            return;
        }
    }
    for (const Client& client : Clients.All()) {
        if (client.Kept.Talking)
            client.Channel->Send(bytes);
    }
}

bool DevToolsRelay::TakeAttached(Client& owner, const QString& session, const QJsonObject& params) {
    const QString subject = params.value(QStringLiteral("sessionId")).toString();
    const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
    if (BrowserSessions.contains(session) &&
        TargetOwners.value(info.value(QStringLiteral("openerId")).toString()) != owner.Number) {
        // Commands of one session run in order: it runs as it would have, then is let go.
        if (params.value(QStringLiteral("waitingForDebugger")).toBool())
            SessionCommand(subject, QStringLiteral("Runtime.runIfWaitingForDebugger"), {});
        Command(QStringLiteral("Target.detachFromTarget"), {{QStringLiteral("sessionId"), subject}});
        return false;
    }
    SessionOwners.insert(subject, owner.Number);
    TargetOwners.insert(info.value(QStringLiteral("targetId")).toString(), owner.Number);
    return true;
}

void DevToolsRelay::SendTo(Client& client, const QJsonObject& message) {
    client.Channel->Send(Encode(message));
}

void DevToolsRelay::RemoveClient(int number) {
    if (!Clients.Remove(number))
        return;
    // Its windows stay open for the user; only the driving of them ends. Commands of one session
    // run in order: what its guard held fails before the detach could let it go.
    for (auto it = HeldRequests.begin(); it != HeldRequests.end();) {
        if (SessionOwners.value(it.value()) == number) {
            SessionCommand(it.value(), QStringLiteral("Fetch.failRequest"),
                           {{QStringLiteral("requestId"), it.key()},
                            {QStringLiteral("errorReason"), QStringLiteral("BlockedByClient")}});
            it = HeldRequests.erase(it);
        } else {
            ++it;
        }
    }
    TargetOwners.removeIf([number](const QHash<QString, int>::iterator it) { return it.value() == number; });
    for (auto it = SessionOwners.begin(); it != SessionOwners.end();) {
        if (it.value() == number) {
            BrowserSessions.remove(it.key());
            Command(QStringLiteral("Target.detachFromTarget"), {{QStringLiteral("sessionId"), it.key()}});
            it = SessionOwners.erase(it);
        } else {
            ++it;
        }
    }
    emit ClientLeft(number);
}
