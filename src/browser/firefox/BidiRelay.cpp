#include "browser/firefox/BidiRelay.h"

#include "browser/channel/JsonMessage.h"

#include <QJsonDocument>
#include <QTimer>
#include <algorithm>

namespace {

// Events the relay holds back per context while a window is being created; more is a page
// that makes frames without end, and what is dropped is only what that client would be told.
constexpr qsizetype MaxWaitingEvents = 512;

QString ModuleOf(const QString& method) {
    return method.section(u'.', 0, 0);
}

const QStringList& RelayedModules() {
    static const QStringList modules{QStringLiteral("browsingContext"), QStringLiteral("script")};
    return modules;
}

// Of the network module only what a client's guard needs: the requests its intercepts hold.
const QString RequestEvent = QStringLiteral("network.beforeRequestSent");

bool IsRelayed(const QString& event) {
    return RelayedModules().contains(ModuleOf(event)) || event == RequestEvent;
}

// Commands that name their context in params.context.
const QSet<QString>& ContextCommands() {
    static const QSet<QString> commands{QStringLiteral("browsingContext.activate"),
                                        QStringLiteral("browsingContext.captureScreenshot"),
                                        QStringLiteral("browsingContext.close"),
                                        QStringLiteral("browsingContext.handleUserPrompt"),
                                        QStringLiteral("browsingContext.locateNodes"),
                                        QStringLiteral("browsingContext.navigate"),
                                        QStringLiteral("browsingContext.print"),
                                        QStringLiteral("browsingContext.reload"),
                                        QStringLiteral("browsingContext.setViewport"),
                                        QStringLiteral("browsingContext.traverseHistory"),
                                        QStringLiteral("input.performActions"),
                                        QStringLiteral("input.releaseActions"),
                                        QStringLiteral("input.setFiles")};
    return commands;
}

QJsonObject ErrorReply(qint64 id, const QString& code, const QString& text) {
    return {{QStringLiteral("type"), QStringLiteral("error")},
            {QStringLiteral("id"), id},
            {QStringLiteral("error"), code},
            {QStringLiteral("message"), text}};
}

using JsonMessage::Text;

QString CodeOf(BidiRelay::Refused refused) {
    switch (refused) {
    case BidiRelay::Refused::SessionNotCreated:
        return QStringLiteral("session not created");
    case BidiRelay::Refused::UnsupportedOperation:
        return QStringLiteral("unsupported operation");
    case BidiRelay::Refused::InvalidArgument:
        return QStringLiteral("invalid argument");
    case BidiRelay::Refused::NoSuchFrame:
        return QStringLiteral("no such frame");
    case BidiRelay::Refused::NoSuchIntercept:
        return QStringLiteral("no such intercept");
    case BidiRelay::Refused::NoSuchRequest:
        return QStringLiteral("no such request");
    }
    return QStringLiteral("unknown error");
}

// A context, frame or realm that is not the client's: as if it did not exist.
Failure<BidiRelay::Refused> NoSuchContext() {
    return {BidiRelay::Refused::NoSuchFrame, QStringLiteral("no such context")};
}

// Removes the client's entries and gives their keys.
QStringList TakeOwnedBy(QHash<QString, int>& owners, int client) {
    QStringList taken;
    owners.removeIf([&](const QHash<QString, int>::iterator it) {
        if (it.value() != client)
            return false;
        taken.append(it.key());
        return true;
    });
    return taken;
}

bool IsDownloadEvent(const QString& method) {
    return method == QLatin1String("browsingContext.downloadWillBegin") ||
           method == QLatin1String("browsingContext.downloadEnd");
}

} // namespace

BidiRelay::BidiRelay(MessageChannel& browser, QObject* parent)
    : QObject(parent),
      Core(this, browser,
           {QStringLiteral("not a WebDriver BiDi command"), QStringLiteral("the browser has ended"),
            [](qint64 id) {
                return ErrorReply(id, QStringLiteral("unknown error"),
                                  QStringLiteral("the browser has ended"));
            }},
           {[this](Client& client, Incoming command) { OnClientCommand(client, std::move(command)); },
            [this](int number) { RemoveClient(number); },
            [this](const QByteArray& message) { OnBrowserMessage(message); },
            [this] { emit BrowserGone(); }}) {}

BidiRelay::~BidiRelay() = default;

QJsonArray BidiRelay::RelayedEvents() {
    return QJsonArray::fromStringList(RelayedModules() + QStringList{RequestEvent});
}

int BidiRelay::AddClient(std::unique_ptr<MessageChannel> channel) {
    const int number = Core.Clients().Add(std::move(channel));
    for (const QString& context : std::exchange(Unclaimed, {}))
        ContextOwners.insert(context, number);
    return number;
}

void BidiRelay::Command(const QString& method, const QJsonObject& params, ReplyHandler onReply) {
    Core.Send({{QStringLiteral("method"), method}, {QStringLiteral("params"), params}}, std::move(onReply));
}

bool BidiRelay::Owns(int client, const QJsonValue& context) const {
    return context.isString() && ContextOwners.value(context.toString()) == client;
}

void BidiRelay::OnClientCommand(Client& client, Incoming command) {
    const int number = client.Number;
    const qint64 id = command.Id;
    const QString& method = command.Method;
    const QJsonObject& params = command.Params;

    if (method == QLatin1String("session.subscribe")) {
        const QJsonArray events = params.value(QStringLiteral("events")).toArray();
        for (const QJsonValue& event : events) {
            if (!IsRelayed(event.toString()))
                return Refuse(
                    client, id,
                    {Refused::InvalidArgument,
                     QStringLiteral("%1 is not relayed by the program's keeper").arg(event.toString())});
        }
        for (const QJsonValue& context : params.value(QStringLiteral("contexts")).toArray()) {
            if (!Owns(number, context))
                return Refuse(client, id, NoSuchContext());
        }
        for (const QJsonValue& event : events)
            client.Kept.Subscribed.insert(event.toString());
        return Answer(client, id,
                      {{QStringLiteral("subscription"),
                        QStringLiteral("keeper-%1-%2").arg(number).arg(++client.Kept.Subscriptions)}});
    }
    if (method == QLatin1String("session.unsubscribe")) {
        if (params.contains(QStringLiteral("subscriptions")))
            client.Kept.Subscribed.clear();
        for (const QJsonValue& event : params.value(QStringLiteral("events")).toArray())
            client.Kept.Subscribed.remove(event.toString());
        return Answer(client, id, {});
    }
    if (const std::optional<Failure<Refused>> refused = Refusal(client, method, params))
        return Refuse(client, id, *refused);

    if (method == QLatin1String("network.continueRequest") || method == QLatin1String("network.failRequest"))
        HeldRequests.remove(Text(params, "request"));
    if (method == QLatin1String("network.removeIntercept"))
        InterceptOwners.remove(Text(params, "intercept"));
    if (method == QLatin1String("browser.setDownloadBehavior"))
        client.Kept.HoldsDownloads = params.value(QStringLiteral("downloadBehavior")).isObject();
    if (method == QLatin1String("browsingContext.create"))
        ++CreatesInFlight;
    const bool ownOnly =
        (method == QLatin1String("browsingContext.getTree") && !params.contains(QStringLiteral("root"))) ||
        (method == QLatin1String("script.getRealms") && !params.contains(QStringLiteral("context")));
    Core.Forward(client, std::move(command), {ownOnly});
}

std::optional<Failure<BidiRelay::Refused>> BidiRelay::Refusal(const Client& client, const QString& method,
                                                              const QJsonObject& params) const {
    const int number = client.Number;
    // Nothing when the command may go; else the refusal, whose message says why.
    const auto unless = [](bool allowed, Failure<Refused> refusal) {
        return allowed ? std::nullopt : std::optional<Failure<Refused>>(std::move(refusal));
    };
    if (method == QLatin1String("session.new"))
        return Failure<Refused>{Refused::SessionNotCreated,
                                QStringLiteral("the program's keeper holds Firefox's one session")};
    if (method == QLatin1String("session.end") || method == QLatin1String("browser.close"))
        return Failure<Refused>{Refused::UnsupportedOperation,
                                QStringLiteral("Firefox and its session are the program's keeper's")};
    if (method == QLatin1String("session.status") || method == QLatin1String("browser.setDownloadBehavior"))
        return std::nullopt;
    if (ContextCommands().contains(method))
        return unless(Owns(number, params.value(QStringLiteral("context"))), NoSuchContext());
    if (method == QLatin1String("browsingContext.create"))
        return unless(!params.contains(QStringLiteral("referenceContext")) ||
                          Owns(number, params.value(QStringLiteral("referenceContext"))),
                      NoSuchContext());
    if (method == QLatin1String("browsingContext.getTree"))
        return unless(!params.contains(QStringLiteral("root")) ||
                          Owns(number, params.value(QStringLiteral("root"))),
                      NoSuchContext());
    if (method == QLatin1String("script.getRealms"))
        return unless(!params.contains(QStringLiteral("context")) ||
                          Owns(number, params.value(QStringLiteral("context"))),
                      NoSuchContext());
    // A client's intercept answers for its own windows only: one without contexts holds every
    // window's requests, and the relay lets those of the user's other windows go at once.
    if (method == QLatin1String("network.addIntercept")) {
        const QJsonArray contexts = params.value(QStringLiteral("contexts")).toArray();
        const bool own = std::all_of(contexts.begin(), contexts.end(),
                                     [&](const QJsonValue& c) { return Owns(number, c); });
        return unless(own && !params.contains(QStringLiteral("urlPatterns")), NoSuchContext());
    }
    if (method == QLatin1String("network.removeIntercept"))
        return unless(InterceptOwners.value(Text(params, "intercept")) == number,
                      {Refused::NoSuchIntercept, QStringLiteral("no such intercept")});
    // Only the request as it is: an address, a method or a body of the client's choosing is not relayed.
    if (method == QLatin1String("network.continueRequest") || method == QLatin1String("network.failRequest"))
        return unless(HeldRequests.value(Text(params, "request")) == number && params.size() == 1,
                      {Refused::NoSuchRequest, QStringLiteral("no such request")});
    if (method == QLatin1String("script.callFunction") || method == QLatin1String("script.evaluate") ||
        method == QLatin1String("script.disown")) {
        const QJsonObject target = params.value(QStringLiteral("target")).toObject();
        if (target.contains(QStringLiteral("context")))
            return unless(Owns(number, target.value(QStringLiteral("context"))), NoSuchContext());
        const QJsonValue realm = target.value(QStringLiteral("realm"));
        return unless(realm.isString() && RealmOwners.value(realm.toString()) == number, NoSuchContext());
    }
    return Failure<Refused>{Refused::UnsupportedOperation,
                            QStringLiteral("%1 is not relayed by the program's keeper").arg(method)};
}

void BidiRelay::Answer(Client& client, qint64 id, const QJsonObject& result) {
    RelayCore<ClientState, Answering>::SendTo(client, {{QStringLiteral("type"), QStringLiteral("success")},
                                                       {QStringLiteral("id"), id},
                                                       {QStringLiteral("result"), result}});
}

void BidiRelay::Refuse(Client& client, qint64 id, const Failure<Refused>& refusal) {
    RelayCore<ClientState, Answering>::SendTo(client, ErrorReply(id, CodeOf(refusal.Why), refusal.Message));
}

void BidiRelay::OnBrowserMessage(const QByteArray& bytes) {
    const QJsonObject message = QJsonDocument::fromJson(bytes).object();
    if (Text(message, "type") == u"event")
        OnEvent(bytes, message);
    else if (message.value(QStringLiteral("id")).isDouble())
        OnReply(message);
}

void BidiRelay::OnReply(const QJsonObject& message) {
    const auto answered = Core.TakeAnswered(message);
    if (!answered)
        return;
    const auto& pending = *answered;
    const bool success = Text(message, "type") == u"success";
    if (pending.Method == QLatin1String("network.addIntercept") && success) {
        const QString intercept = Text(message.value(QStringLiteral("result")).toObject(), "intercept");
        // One whose client left before its answer came is removed at once.
        if (!Core.Clients().Find(pending.Client))
            Command(QStringLiteral("network.removeIntercept"), {{QStringLiteral("intercept"), intercept}});
        else
            InterceptOwners.insert(intercept, pending.Client);
    }
    if (pending.Method == QLatin1String("browsingContext.create")) {
        --CreatesInFlight;
        // A client that left before its answer came leaves the window to the user.
        const QString context = Text(message.value(QStringLiteral("result")).toObject(), "context");
        if (success && !context.isEmpty() && Core.Clients().Find(pending.Client))
            Claim(pending.Client, context);
        if (CreatesInFlight == 0) {
            // What is still waiting belongs to windows no client made (the user's, or a page's).
            Waiting.clear();
            WaitingRoot.clear();
        }
    }
    Client* client = Core.Clients().Find(pending.Client);
    if (!client)
        return;
    QJsonObject reply = message;
    if (success && pending.Kept.OwnOnly) {
        const QJsonObject result = message.value(QStringLiteral("result")).toObject();
        reply.insert(QStringLiteral("result"), pending.Method == QLatin1String("browsingContext.getTree")
                                                   ? OwnTree(client->Number, result)
                                                   : OwnRealms(client->Number, result));
    }
    Core.Return(*client, pending, reply);
}

void BidiRelay::Claim(int client, const QString& context) {
    ContextOwners.insert(context, client);
    for (auto it = WaitingRoot.begin(); it != WaitingRoot.end();) {
        if (it.value() == context)
            it = WaitingRoot.erase(it);
        else
            ++it;
    }
    // Now told in the order Firefox told them: the new window's first events come before the
    // answer that names it, as they would on a session of the client's own.
    for (const QByteArray& bytes : Waiting.take(context))
        OnEvent(bytes, QJsonDocument::fromJson(bytes).object());
}

void BidiRelay::OnEvent(const QByteArray& bytes, const QJsonObject& message) {
    const QString method = Text(message, "method");
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    const QString context = Text(params, "context");

    if (method == QLatin1String("browsingContext.contextCreated")) {
        const QString parent = Text(params, "parent");
        const QString opener = Text(params, "originalOpener");
        int owner = ContextOwners.value(context);
        // A frame belongs to whoever owns the page it is in, a window to whoever owns the one that
        // opened it (so a login's guard holds its popups too).
        if (owner == 0 && !parent.isEmpty())
            owner = ContextOwners.value(parent);
        else if (owner == 0 && !opener.isEmpty())
            owner = ContextOwners.value(opener);
        if (owner != 0)
            ContextOwners.insert(context, owner);
        if (owner != 0)
            Deliver({owner}, method, bytes);
        else if (!TakeIntoClosing(context, parent.isEmpty() ? opener : parent, parent.isEmpty()))
            KeepForCreated(bytes, method, params);
        return;
    }
    if (method == QLatin1String("script.realmCreated")) {
        const int owner = ContextOwners.value(context);
        if (owner != 0) {
            RealmOwners.insert(Text(params, "realm"), owner);
            Deliver({owner}, method, bytes);
        } else {
            KeepForCreated(bytes, method, params);
        }
        return;
    }
    if (method == QLatin1String("script.realmDestroyed")) {
        if (const int owner = RealmOwners.take(Text(params, "realm")))
            Deliver({owner}, method, bytes);
        else
            KeepForCreated(bytes, method, params);
        return;
    }
    int owner = ContextOwners.value(context);
    if (context.isEmpty())
        owner = ContextOwners.value(
            params.value(QStringLiteral("source")).toObject().value(QStringLiteral("context")).toString());
    if (IsDownloadEvent(method)) {
        // Downloads go where the client that redirected them can pick them up, whichever
        // window the user started them in.
        QList<int> receivers;
        if (owner != 0)
            receivers << owner;
        for (const Client& client : Core.Clients().All()) {
            if (client.Kept.HoldsDownloads && client.Number != owner)
                receivers << client.Number;
        }
        Deliver(receivers, method, bytes);
        return;
    }
    if (method == RequestEvent) {
        OnRequestEvent(bytes, params);
        return;
    }
    if (owner == 0 && method == QLatin1String("browsingContext.contextDestroyed")) {
        for (const int client : ClosingClients.keys())
            ClosedForGone(client, context);
    }
    if (owner == 0) {
        KeepForCreated(bytes, method, params);
        return;
    }
    Deliver({owner}, method, bytes);
    if (method == QLatin1String("browsingContext.contextDestroyed"))
        Forget(params);
}

void BidiRelay::OnRequestEvent(const QByteArray& bytes, const QJsonObject& params) {
    if (!params.value(QStringLiteral("isBlocked")).toBool()) {
        Deliver({ContextOwners.value(Text(params, "context"))}, RequestEvent, bytes);
        return;
    }
    // Held by an intercept: the client whose window it is answers it when one of its intercepts holds
    // it. One of a window whose client went while guarding it fails, so that none goes where the
    // guard would have stopped it; any other (the user's other windows, held only by an intercept
    // that reaches every window) goes on at once, never waiting for a client.
    const QString context = Text(params, "context");
    const int owner = ContextOwners.value(context);
    Client* client = Core.Clients().Find(owner);
    bool ownerHolds = false;
    bool goneClientsOwn = false;
    for (const QJsonValue& intercept : params.value(QStringLiteral("intercepts")).toArray()) {
        ownerHolds = ownerHolds || (client && InterceptOwners.value(intercept.toString()) == owner);
        const auto retired = RetiredIntercepts.constFind(intercept.toString());
        goneClientsOwn =
            goneClientsOwn || (retired != RetiredIntercepts.constEnd() && retired->contains(context));
    }
    const QString request = Text(params.value(QStringLiteral("request")).toObject(), "request");
    if (!ownerHolds) {
        Command(goneClientsOwn ? QStringLiteral("network.failRequest")
                               : QStringLiteral("network.continueRequest"),
                {{QStringLiteral("request"), request}});
        return;
    }
    HeldRequests.insert(request, owner);
    // Told even when not subscribed: the request waits for its answer.
    client->Channel->Send(bytes);
}

bool BidiRelay::KeepForCreated(const QByteArray& bytes, const QString& method, const QJsonObject& params) {
    if (CreatesInFlight == 0)
        return false;
    const QString context = Text(params, "context");
    QString root;
    if (method == QLatin1String("browsingContext.contextCreated")) {
        const QString parent = Text(params, "parent");
        root = parent.isEmpty() ? context : WaitingRoot.value(parent);
        if (!root.isEmpty())
            WaitingRoot.insert(context, root);
    } else if (method == QLatin1String("script.realmCreated")) {
        root = WaitingRoot.value(context);
        if (!root.isEmpty())
            WaitingRoot.insert(Text(params, "realm"), root);
    } else if (method == QLatin1String("script.realmDestroyed")) {
        root = WaitingRoot.value(Text(params, "realm"));
    } else {
        root = WaitingRoot.value(context);
    }
    if (root.isEmpty())
        return false;
    QList<QByteArray>& events = Waiting[root];
    if (events.size() >= MaxWaitingEvents)
        return false;
    events.append(bytes);
    return true;
}

void BidiRelay::Forget(const QJsonObject& contextInfo) {
    ContextOwners.remove(Text(contextInfo, "context"));
    for (const QJsonValue& child : contextInfo.value(QStringLiteral("children")).toArray())
        Forget(child.toObject());
}

void BidiRelay::Deliver(const QList<int>& clients, const QString& method, const QByteArray& bytes) {
    for (int number : clients) {
        Client* client = Core.Clients().Find(number);
        if (client &&
            (client->Kept.Subscribed.contains(method) || client->Kept.Subscribed.contains(ModuleOf(method))))
            client->Channel->Send(bytes);
    }
}

QJsonObject BidiRelay::OwnTree(int client, QJsonObject result) const {
    QJsonArray own;
    for (const QJsonValue& info : result.value(QStringLiteral("contexts")).toArray()) {
        if (Owns(client, info.toObject().value(QStringLiteral("context"))))
            own.append(info);
    }
    result.insert(QStringLiteral("contexts"), own);
    return result;
}

QJsonObject BidiRelay::OwnRealms(int client, QJsonObject result) const {
    QJsonArray own;
    for (const QJsonValue& info : result.value(QStringLiteral("realms")).toArray()) {
        const QJsonObject realm = info.toObject();
        if (RealmOwners.value(Text(realm, "realm")) == client ||
            Owns(client, realm.value(QStringLiteral("context"))))
            own.append(info);
    }
    result.insert(QStringLiteral("realms"), own);
    return result;
}

void BidiRelay::RemoveIntercepts(const QStringList& intercepts) {
    for (const QString& intercept : intercepts)
        Command(QStringLiteral("network.removeIntercept"), {{QStringLiteral("intercept"), intercept}},
                [this, intercept](const QJsonObject&) { RetiredIntercepts.remove(intercept); });
}

void BidiRelay::CloseForGone(int client, const QString& context) {
    ClosingClients[client].Open.insert(context);
    // Its answer may come while the window still runs; it has gone once Firefox says it was destroyed.
    Command(QStringLiteral("browsingContext.close"), {{QStringLiteral("context"), context}},
            [this, client, context](const QJsonObject& reply) {
                if (Text(reply, "type") != u"success")
                    ClosedForGone(client, context);
            });
    QTimer::singleShot(CloseLimitMs, this, [this, client, context] { ClosedForGone(client, context); });
}

void BidiRelay::ClosedForGone(int client, const QString& context) {
    const auto closing = ClosingClients.find(client);
    if (closing == ClosingClients.end() || !closing->Open.remove(context) || !closing->Open.isEmpty())
        return;
    const QStringList intercepts = closing->Intercepts;
    ClosingClients.erase(closing);
    RemoveIntercepts(intercepts);
}

bool BidiRelay::TakeIntoClosing(const QString& context, const QString& from, bool window) {
    for (auto closing = ClosingClients.begin(); closing != ClosingClients.end(); ++closing) {
        if (from.isEmpty() || !closing->Contexts.contains(from))
            continue;
        closing->Contexts.insert(context);
        for (const QString& intercept : std::as_const(closing->Intercepts))
            RetiredIntercepts[intercept].insert(context);
        if (window)
            CloseForGone(closing.key(), context);
        return true;
    }
    return false;
}

void BidiRelay::RemoveClient(int number) {
    const std::optional<ClientState> kept = Core.Clients().Remove(number);
    if (!kept)
        return;
    const bool heldDownloads = kept->HoldsDownloads;
    // Its guards end with it: the intercepts are removed and what they hold of its windows fails,
    // never goes on, also what Firefox held with them before it heard of the removal.
    const QStringList ownContexts = TakeOwnedBy(ContextOwners, number);
    const QSet<QString> contexts(ownContexts.begin(), ownContexts.end());
    const QStringList intercepts = TakeOwnedBy(InterceptOwners, number);
    for (const QString& intercept : intercepts)
        RetiredIntercepts.insert(intercept, contexts);
    for (const QString& request : TakeOwnedBy(HeldRequests, number))
        Command(QStringLiteral("network.failRequest"), {{QStringLiteral("request"), request}});
    // A run ends its guard before it ends; one that went while guarding died with the filled value
    // in its windows, and a request they start once the guard is gone would leave: its windows close
    // first (with any window they open meanwhile), and only then do its intercepts go.
    if (!intercepts.isEmpty() && !ownContexts.isEmpty()) {
        ClosingClients.insert(number, Closing{{}, intercepts, contexts});
        // A frame's close is refused; its window's closes it.
        for (const QString& context : ownContexts)
            CloseForGone(number, context);
    } else {
        RemoveIntercepts(intercepts);
    }
    // Otherwise its windows stay open for the user; only the driving of them ends.
    RealmOwners.removeIf([number](const QHash<QString, int>::iterator it) { return it.value() == number; });
    // A program that sent the downloads to a folder of its own and went without undoing it
    // (killed, or its import window closed hard) must not leave the user's downloads there.
    const bool othersHold = std::any_of(Core.Clients().All().begin(), Core.Clients().All().end(),
                                        [](const Client& c) { return c.Kept.HoldsDownloads; });
    if (heldDownloads && !othersHold)
        Command(QStringLiteral("browser.setDownloadBehavior"),
                {{QStringLiteral("downloadBehavior"), QJsonValue::Null}});
    emit ClientLeft(number);
}
