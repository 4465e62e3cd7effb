#include "browser/firefox/BidiRelay.h"

#include "browser/channel/JsonMessage.h"

#include <QJsonDocument>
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

using JsonMessage::Encode;

QJsonObject ErrorReply(qint64 id, const QString& code, const QString& text) {
    return {{QStringLiteral("type"), QStringLiteral("error")},
            {QStringLiteral("id"), id},
            {QStringLiteral("error"), code},
            {QStringLiteral("message"), text}};
}

using JsonMessage::Text;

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
    : QObject(parent), Browser(browser),
      Clients(
          this, [this](int number, const QByteArray& message) { OnClientMessage(number, message); },
          [this](int number) { RemoveClient(number); }) {
    connect(&Browser, &MessageChannel::MessageReceived, this, &BidiRelay::OnBrowserMessage);
    connect(&Browser, &MessageChannel::Closed, this, [this] {
        // First, so that the holder stops offering the browser before a client hears of it.
        emit BrowserGone();
        const QHash<qint64, Pending> waiting = std::exchange(InFlight, {});
        for (auto it = waiting.constBegin(); it != waiting.constEnd(); ++it) {
            if (it->Client == 0 && it->OnReply)
                it->OnReply(ErrorReply(it.key(), QStringLiteral("unknown error"),
                                       QStringLiteral("the browser has ended")));
        }
        Clients.CloseAll(QStringLiteral("the browser has ended"));
    });
}

BidiRelay::~BidiRelay() {
    Browser.disconnect(this);
}

QJsonArray BidiRelay::RelayedEvents() {
    return QJsonArray::fromStringList(RelayedModules() + QStringList{RequestEvent});
}

int BidiRelay::AddClient(std::unique_ptr<MessageChannel> channel) {
    const int number = Clients.Add(std::move(channel));
    for (const QString& context : std::exchange(Unclaimed, {}))
        ContextOwners.insert(context, number);
    return number;
}

void BidiRelay::Command(const QString& method, const QJsonObject& params, ReplyHandler onReply) {
    if (!Browser.IsOpen()) {
        if (onReply)
            onReply(ErrorReply(0, QStringLiteral("unknown error"), QStringLiteral("the browser has ended")));
        return;
    }
    const qint64 id = NextId++;
    InFlight.insert(id, {0, 0, method, false, std::move(onReply)});
    Browser.Send(Encode({{QStringLiteral("id"), id},
                         {QStringLiteral("method"), method},
                         {QStringLiteral("params"), params}}));
}

bool BidiRelay::Owns(int client, const QJsonValue& context) const {
    return context.isString() && ContextOwners.value(context.toString()) == client;
}

void BidiRelay::OnClientMessage(int number, const QByteArray& bytes) {
    Client* client = Clients.Find(number);
    if (!client)
        return;
    QJsonObject message = QJsonDocument::fromJson(bytes).object();
    const QJsonValue idValue = message.value(QStringLiteral("id"));
    const QString method = message.value(QStringLiteral("method")).toString();
    if (!idValue.isDouble() || idValue.toDouble() < 0 || method.isEmpty()) {
        // Not a command: the client is not speaking the protocol.
        client->Channel->Close(QStringLiteral("not a WebDriver BiDi command"));
        return;
    }
    const qint64 id = idValue.toInteger();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();

    if (method == QLatin1String("session.subscribe")) {
        const QJsonArray events = params.value(QStringLiteral("events")).toArray();
        for (const QJsonValue& event : events) {
            if (!IsRelayed(event.toString()))
                return Refuse(
                    *client, id, QStringLiteral("invalid argument"),
                    QStringLiteral("%1 is not relayed by the program's keeper").arg(event.toString()));
        }
        for (const QJsonValue& context : params.value(QStringLiteral("contexts")).toArray()) {
            if (!Owns(number, context))
                return Refuse(*client, id, QStringLiteral("no such frame"),
                              QStringLiteral("no such context"));
        }
        for (const QJsonValue& event : events)
            client->Kept.Subscribed.insert(event.toString());
        return Answer(*client, id,
                      {{QStringLiteral("subscription"),
                        QStringLiteral("keeper-%1-%2").arg(number).arg(++client->Kept.Subscriptions)}});
    }
    if (method == QLatin1String("session.unsubscribe")) {
        if (params.contains(QStringLiteral("subscriptions")))
            client->Kept.Subscribed.clear();
        for (const QJsonValue& event : params.value(QStringLiteral("events")).toArray())
            client->Kept.Subscribed.remove(event.toString());
        return Answer(*client, id, {});
    }
    QString why;
    const QString refused = Refusal(*client, method, params, &why);
    if (!refused.isEmpty())
        return Refuse(*client, id, refused, why);

    if (method == QLatin1String("network.continueRequest") || method == QLatin1String("network.failRequest"))
        HeldRequests.remove(Text(params, "request"));
    if (method == QLatin1String("network.removeIntercept"))
        InterceptOwners.remove(Text(params, "intercept"));
    if (method == QLatin1String("browser.setDownloadBehavior"))
        client->Kept.HoldsDownloads = params.value(QStringLiteral("downloadBehavior")).isObject();
    if (method == QLatin1String("browsingContext.create"))
        ++CreatesInFlight;
    const bool filter =
        (method == QLatin1String("browsingContext.getTree") && !params.contains(QStringLiteral("root"))) ||
        (method == QLatin1String("script.getRealms") && !params.contains(QStringLiteral("context")));
    const qint64 browserId = NextId++;
    InFlight.insert(browserId, {number, id, method, filter, {}});
    message.insert(QStringLiteral("id"), browserId);
    Browser.Send(Encode(message));
}

QString BidiRelay::Refusal(const Client& client, const QString& method, const QJsonObject& params,
                           QString* why) const {
    const int number = client.Number;
    const QString unsupported = QStringLiteral("unsupported operation");
    const QString noSuchFrame = QStringLiteral("no such frame");
    if (method == QLatin1String("session.new")) {
        *why = QStringLiteral("the program's keeper holds Firefox's one session");
        return QStringLiteral("session not created");
    }
    if (method == QLatin1String("session.end") || method == QLatin1String("browser.close")) {
        *why = QStringLiteral("Firefox and its session are the program's keeper's");
        return unsupported;
    }
    if (method == QLatin1String("session.status") || method == QLatin1String("browser.setDownloadBehavior"))
        return {};
    *why = QStringLiteral("no such context");
    if (ContextCommands().contains(method))
        return Owns(number, params.value(QStringLiteral("context"))) ? QString() : noSuchFrame;
    if (method == QLatin1String("browsingContext.create"))
        return !params.contains(QStringLiteral("referenceContext")) ||
                       Owns(number, params.value(QStringLiteral("referenceContext")))
                   ? QString()
                   : noSuchFrame;
    if (method == QLatin1String("browsingContext.getTree"))
        return !params.contains(QStringLiteral("root")) || Owns(number, params.value(QStringLiteral("root")))
                   ? QString()
                   : noSuchFrame;
    if (method == QLatin1String("script.getRealms"))
        return !params.contains(QStringLiteral("context")) ||
                       Owns(number, params.value(QStringLiteral("context")))
                   ? QString()
                   : noSuchFrame;
    // A client's intercept answers for its own windows only: one without contexts holds every
    // window's requests, and the relay lets those of the user's other windows go at once.
    if (method == QLatin1String("network.addIntercept")) {
        const QJsonArray contexts = params.value(QStringLiteral("contexts")).toArray();
        const bool own = std::all_of(contexts.begin(), contexts.end(),
                                     [&](const QJsonValue& c) { return Owns(number, c); });
        return own && !params.contains(QStringLiteral("urlPatterns")) ? QString() : noSuchFrame;
    }
    if (method == QLatin1String("network.removeIntercept")) {
        *why = QStringLiteral("no such intercept");
        return InterceptOwners.value(Text(params, "intercept")) == number
                   ? QString()
                   : QStringLiteral("no such intercept");
    }
    if (method == QLatin1String("network.continueRequest") ||
        method == QLatin1String("network.failRequest")) {
        *why = QStringLiteral("no such request");
        // Only the request as it is: an address, a method or a body of the client's choosing is not relayed.
        return HeldRequests.value(Text(params, "request")) == number && params.size() == 1
                   ? QString()
                   : QStringLiteral("no such request");
    }
    if (method == QLatin1String("script.callFunction") || method == QLatin1String("script.evaluate") ||
        method == QLatin1String("script.disown")) {
        const QJsonObject target = params.value(QStringLiteral("target")).toObject();
        if (target.contains(QStringLiteral("context")))
            return Owns(number, target.value(QStringLiteral("context"))) ? QString() : noSuchFrame;
        const QJsonValue realm = target.value(QStringLiteral("realm"));
        return realm.isString() && RealmOwners.value(realm.toString()) == number ? QString() : noSuchFrame;
    }
    *why = QStringLiteral("%1 is not relayed by the program's keeper").arg(method);
    return unsupported;
}

void BidiRelay::Answer(Client& client, qint64 id, const QJsonObject& result) {
    client.Channel->Send(Encode({{QStringLiteral("type"), QStringLiteral("success")},
                                 {QStringLiteral("id"), id},
                                 {QStringLiteral("result"), result}}));
}

void BidiRelay::Refuse(Client& client, qint64 id, const QString& code, const QString& why) {
    client.Channel->Send(Encode(ErrorReply(id, code, why)));
}

void BidiRelay::OnBrowserMessage(const QByteArray& bytes) {
    const QJsonObject message = QJsonDocument::fromJson(bytes).object();
    if (Text(message, "type") == u"event")
        OnEvent(bytes, message);
    else if (message.value(QStringLiteral("id")).isDouble())
        OnReply(message);
}

void BidiRelay::OnReply(QJsonObject message) {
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
    const bool success = Text(message, "type") == u"success";
    if (pending.Method == QLatin1String("network.addIntercept") && success) {
        const QString intercept = Text(message.value(QStringLiteral("result")).toObject(), "intercept");
        // One whose client left before its answer came is removed at once.
        if (!Clients.Find(pending.Client))
            Command(QStringLiteral("network.removeIntercept"), {{QStringLiteral("intercept"), intercept}});
        else
            InterceptOwners.insert(intercept, pending.Client);
    }
    if (pending.Method == QLatin1String("browsingContext.create")) {
        --CreatesInFlight;
        // A client that left before its answer came leaves the window to the user.
        const QString context = Text(message.value(QStringLiteral("result")).toObject(), "context");
        if (success && !context.isEmpty() && Clients.Find(pending.Client))
            Claim(pending.Client, context);
        if (CreatesInFlight == 0) {
            // What is still waiting belongs to windows no client made (the user's, or a page's).
            Waiting.clear();
            WaitingRoot.clear();
        }
    }
    Client* client = Clients.Find(pending.Client);
    if (!client)
        return;
    if (success && pending.FilterAnswer) {
        const QJsonObject result = message.value(QStringLiteral("result")).toObject();
        message.insert(QStringLiteral("result"), pending.Method == QLatin1String("browsingContext.getTree")
                                                     ? OwnTree(client->Number, result)
                                                     : OwnRealms(client->Number, result));
    }
    message.insert(QStringLiteral("id"), pending.ClientId);
    client->Channel->Send(Encode(message));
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
        else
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
        for (const Client& client : Clients.All()) {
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
    bool ownerHolds = false;
    bool goneClientsOwn = false;
    for (const QJsonValue& intercept : params.value(QStringLiteral("intercepts")).toArray()) {
        const int holder = InterceptOwners.value(intercept.toString());
        ownerHolds = ownerHolds || (holder != 0 && holder == owner && Clients.Find(holder));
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
    Clients.Find(owner)->Channel->Send(bytes);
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
        Client* client = Clients.Find(number);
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

void BidiRelay::RemoveClient(int number) {
    const std::optional<ClientState> kept = Clients.Remove(number);
    if (!kept)
        return;
    const bool heldDownloads = kept->HoldsDownloads;
    // Its guards end with it: the intercepts are removed and what they hold of its windows fails,
    // never goes on, also what Firefox held with them before it heard of the removal.
    const QStringList ownContexts = TakeOwnedBy(ContextOwners, number);
    const QSet<QString> contexts(ownContexts.begin(), ownContexts.end());
    for (const QString& intercept : TakeOwnedBy(InterceptOwners, number)) {
        RetiredIntercepts.insert(intercept, contexts);
        Command(QStringLiteral("network.removeIntercept"), {{QStringLiteral("intercept"), intercept}},
                [this, intercept](const QJsonObject&) { RetiredIntercepts.remove(intercept); });
    }
    for (const QString& request : TakeOwnedBy(HeldRequests, number))
        Command(QStringLiteral("network.failRequest"), {{QStringLiteral("request"), request}});
    // Its windows stay open for the user; only the driving of them ends.
    RealmOwners.removeIf([number](const QHash<QString, int>::iterator it) { return it.value() == number; });
    // A program that sent the downloads to a folder of its own and went without undoing it
    // (killed, or its import window closed hard) must not leave the user's downloads there.
    const bool othersHold = std::any_of(Clients.All().begin(), Clients.All().end(),
                                        [](const Client& c) { return c.Kept.HoldsDownloads; });
    if (heldDownloads && !othersHold)
        Command(QStringLiteral("browser.setDownloadBehavior"),
                {{QStringLiteral("downloadBehavior"), QJsonValue::Null}});
    emit ClientLeft(number);
}
