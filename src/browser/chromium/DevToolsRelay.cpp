#include "browser/chromium/DevToolsRelay.h"

#include "browser/channel/JsonMessage.h"

#include <QJsonDocument>
#include <algorithm>

namespace {

QJsonObject ErrorReply(qint64 id, const QString& text) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("error"),
             QJsonObject{{QStringLiteral("code"), -32000}, {QStringLiteral("message"), text}}}};
}

} // namespace

DevToolsRelay::DevToolsRelay(MessageChannel& browser, QObject* parent)
    : QObject(parent),
      Core(this, browser,
           {QStringLiteral("not a DevTools command"), QStringLiteral("ブラウザが終了しました。"),
            [](qint64 id) { return ErrorReply(id, QStringLiteral("ブラウザが終了しました。")); }},
           {[this](Client& client, Incoming command) { OnClientCommand(client, std::move(command)); },
            [this](int number) { RemoveClient(number); },
            [this](const QByteArray& message) { OnBrowserMessage(message); },
            [this] { emit BrowserGone(); }}) {}

DevToolsRelay::~DevToolsRelay() = default;

int DevToolsRelay::AddClient(std::unique_ptr<MessageChannel> channel) {
    return Core.Clients().Add(std::move(channel));
}

void DevToolsRelay::Command(const QString& method, const QJsonObject& params, ReplyHandler onReply) {
    QJsonObject message{{QStringLiteral("method"), method}};
    if (!params.isEmpty())
        message.insert(QStringLiteral("params"), params);
    Core.Send(message, std::move(onReply));
}

void DevToolsRelay::SessionCommand(const QString& session, const QString& method, const QJsonObject& params) {
    Core.Send({{QStringLiteral("method"), method},
               {QStringLiteral("params"), params},
               {QStringLiteral("sessionId"), session}});
}

void DevToolsRelay::OnClientCommand(Client& client, Incoming command) {
    client.Kept.Talking = true;
    const QString& method = command.Method;
    if (method.startsWith(QLatin1String("Fetch.")) && method != QLatin1String("Fetch.enable") &&
        method != QLatin1String("Fetch.disable"))
        HeldRequests.remove(command.Params.value(QStringLiteral("requestId")).toString());
    // A page session whose requests the client intercepts: its window holds a login's filled values.
    const QString session = command.Message.value(QStringLiteral("sessionId")).toString();
    if (method == QLatin1String("Fetch.enable") && !session.isEmpty())
        GuardedSessions.insert(session);
    else if (method == QLatin1String("Fetch.disable"))
        GuardedSessions.remove(session);
    emit ClientCommand(client.Number, method, command.Params);
    const QString target = command.Params.value(QStringLiteral("targetId")).toString();
    Core.Forward(client, std::move(command), target);
}

void DevToolsRelay::OnBrowserMessage(const QByteArray& bytes) {
    QJsonObject message = QJsonDocument::fromJson(bytes).object();
    if (message.contains(QStringLiteral("id"))) {
        const auto pending = Core.TakeAnswered(message);
        if (!pending)
            return;
        Client* client = Core.Clients().Find(pending->Client);
        if (pending->Method == QLatin1String("Target.attachToTarget") ||
            pending->Method == QLatin1String("Target.attachToBrowserTarget")) {
            const QString session = message.value(QStringLiteral("result"))
                                        .toObject()
                                        .value(QStringLiteral("sessionId"))
                                        .toString();
            // A client that left before its answer came leaves no session behind.
            if (!session.isEmpty() && !client)
                Command(QStringLiteral("Target.detachFromTarget"), {{QStringLiteral("sessionId"), session}});
            else if (!session.isEmpty())
                SessionOwners.insert(session, pending->Client);
            if (!session.isEmpty() && client) {
                if (pending->Method == QLatin1String("Target.attachToBrowserTarget"))
                    BrowserSessions.insert(session);
                else
                    TargetOwners.insert(pending->Kept, pending->Client);
                if (pending->Method == QLatin1String("Target.attachToTarget"))
                    SessionTargets.insert(session, pending->Kept);
            }
        }
        if (client)
            Core.Return(*client, *pending, message);
        return;
    }

    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    const QString session = message.value(QStringLiteral("sessionId")).toString();
    const QString subject = params.value(QStringLiteral("sessionId")).toString();
    if (!session.isEmpty()) {
        // A page session's event, or a session attached under it (auto-attach).
        Client* owner = Core.Clients().Find(SessionOwners.value(session));
        // A dead run's guarded window while it closes: what it still sends fails, never waits (its
        // session's end would let a waiting request go).
        if (!owner && ClosingSessions.contains(session) && method == QLatin1String("Fetch.requestPaused"))
            SessionCommand(
                session, QStringLiteral("Fetch.failRequest"),
                {{QStringLiteral("requestId"), params.value(QStringLiteral("requestId")).toString()},
                 {QStringLiteral("errorReason"), QStringLiteral("BlockedByClient")}});
        if (!owner)
            return;
        if (method == QLatin1String("Target.attachedToTarget") && !subject.isEmpty() &&
            !TakeAttached(*owner, session, params))
            return;
        if (method == QLatin1String("Target.detachedFromTarget"))
            ForgetSession(subject);
        if (method == QLatin1String("Fetch.requestPaused"))
            HeldRequests.insert(params.value(QStringLiteral("requestId")).toString(), session);
        owner->Channel->Send(bytes);
        return;
    }
    if (method == QLatin1String("Target.detachedFromTarget"))
        ClosingSessions.remove(subject);
    if (!subject.isEmpty() && (method == QLatin1String("Target.detachedFromTarget") ||
                               method == QLatin1String("Target.attachedToTarget"))) {
        const auto owner = SessionOwners.constFind(subject);
        if (owner != SessionOwners.constEnd()) {
            const int number = owner.value();
            if (method == QLatin1String("Target.detachedFromTarget"))
                ForgetSession(subject);
            if (Client* client = Core.Clients().Find(number))
                client->Channel->Send(bytes);
            return;
        }
    }
    for (const Client& client : Core.Clients().All()) {
        if (client.Kept.Talking)
            client.Channel->Send(bytes);
    }
}

bool DevToolsRelay::TakeAttached(const Client& owner, const QString& session, const QJsonObject& params) {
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
    SessionTargets.insert(subject, info.value(QStringLiteral("targetId")).toString());
    return true;
}

void DevToolsRelay::ForgetSession(const QString& session) {
    SessionOwners.remove(session);
    SessionTargets.remove(session);
    GuardedSessions.remove(session);
}

void DevToolsRelay::RemoveClient(int number) {
    if (!Core.Clients().Remove(number))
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
            // A run ends its guard before it ends; one that went while guarding died with the filled
            // value in the window: it closes, still intercepted (its session ends with it), so that
            // nothing it starts from now on leaves.
            const QString target = SessionTargets.take(it.key());
            if (GuardedSessions.remove(it.key()) && !target.isEmpty()) {
                ClosingSessions.insert(it.key());
                Command(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), target}});
                it = SessionOwners.erase(it);
                continue;
            }
            BrowserSessions.remove(it.key());
            Command(QStringLiteral("Target.detachFromTarget"), {{QStringLiteral("sessionId"), it.key()}});
            it = SessionOwners.erase(it);
        } else {
            ++it;
        }
    }
    emit ClientLeft(number);
}
