#include "browser/chromium/ChromiumSession.h"

#include "browser/channel/JsonMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPair>

namespace {

const QString BlankPage = QStringLiteral("about:blank");

bool IsMainFrame(const QJsonObject& frame) {
    return !frame.contains(QStringLiteral("parentId"));
}

using JsonMessage::Text;

// The call as one expression, each argument a JSON literal (which is also a JavaScript one).
QString Expression(const PageCall& call) {
    const QByteArray arguments = QJsonDocument(call.Arguments).toJson(QJsonDocument::Compact);
    // [a, b] without its brackets.
    return QStringLiteral("(%1)(%2)")
        .arg(call.Function, QString::fromUtf8(arguments.mid(1, arguments.size() - 2)));
}

} // namespace

ChromiumSession::ChromiumSession(std::unique_ptr<DevToolsConnection> connection, Options options)
    : ConnectedSession(*connection), Connection(std::move(connection)), Config(options) {
    QObject::connect(Connection.get(), &DevToolsConnection::EventArrived, Connection.get(),
                     [this](const QString& method, const QJsonObject& params, const QString& sessionId) {
                         OnEvent(method, params, sessionId);
                     });
    QObject::connect(Connection.get(), &DevToolsConnection::Activity, Connection.get(),
                     [this] { OnActivity(); });
}

// Closing our connection detaches from the page; the window and the browser stay open.
ChromiumSession::~ChromiumSession() {
    QObject::disconnect(Connection.get(), nullptr, Connection.get(), nullptr);
}

bool ChromiumSession::CreateWindow() {
    QString targetId;
    if (Config.TakeFirstBlankPage) {
        Config.TakeFirstBlankPage = false;
        targetId = TakeFirstBlankPage();
        if (!CheckUsable())
            return false;
    }
    if (targetId.isEmpty()) {
        const auto created =
            BrowserCommand(QStringLiteral("Target.createTarget"),
                           {{QStringLiteral("url"), BlankPage}, {QStringLiteral("newWindow"), true}});
        if (!created)
            return false;
        targetId = Text(created->Result, "targetId");
    }
    return AttachTo(targetId);
}

void ChromiumSession::Navigate(const QString& url) {
    NavigateCommand =
        Connection->Post(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}}, SessionId);
    Connection->Post(QStringLiteral("Page.bringToFront"), {}, SessionId, false);
}

void ChromiumSession::WakeForCancel() {
    // Fails the command in flight and wakes the wait that runs.
    Connection->Abort(QStringLiteral("cancelled"));
}

QJsonObject ChromiumSession::EvaluateParams(const PageCall& call) const {
    QJsonObject params{{QStringLiteral("expression"), Expression(call)},
                       {QStringLiteral("returnByValue"), true}};
    if (call.AwaitPromise)
        params.insert(QStringLiteral("awaitPromise"), true);
    // In the document whose origin was checked: a page that has moved on fails the command.
    if (!AwaitingFirstDocument && !Current.Context.isEmpty())
        params.insert(QStringLiteral("uniqueContextId"), Current.Context);
    return params;
}

int ChromiumSession::PostCall(const PageCall& call) {
    return Connection->Post(QStringLiteral("Runtime.evaluate"), EvaluateParams(call), SessionId);
}

std::optional<QJsonValue> ChromiumSession::RunCall(const PageCall& call) {
    const auto reply = PageCommand(QStringLiteral("Runtime.evaluate"), EvaluateParams(call));
    if (!reply)
        return std::nullopt;
    return CallValue(*reply);
}

std::optional<DevToolsReply> ChromiumSession::BrowserCommand(const QString& method,
                                                             const QJsonObject& params) {
    return Checked(Connection->Call(method, params, QString(), Config.CommandTimeoutMs));
}

std::optional<DevToolsReply> ChromiumSession::PageCommand(const QString& method, const QJsonObject& params) {
    return Checked(Connection->Call(method, params, SessionId, Config.CommandTimeoutMs));
}

std::optional<DevToolsReply> ChromiumSession::Checked(const DevToolsReply& reply) {
    if (reply.Ok)
        return reply;
    // A command failed because the window or the connection went away says so.
    if (CheckUsable())
        Failed(BrowserFailure::Other, reply.Message);
    return std::nullopt;
}

std::optional<QJsonValue> ChromiumSession::CallValue(const CommandReply& reply) {
    if (reply.Result.contains(QStringLiteral("exceptionDetails"))) {
        // Only the kind of error: its message could quote the script, and with it a value.
        const QString kind = reply.Result.value(QStringLiteral("exceptionDetails"))
                                 .toObject()
                                 .value(QStringLiteral("exception"))
                                 .toObject()
                                 .value(QStringLiteral("className"))
                                 .toString();
        Failed(BrowserFailure::Other, QStringLiteral("ページでの処理に失敗しました（%1）。").arg(kind));
        return std::nullopt;
    }
    return reply.Result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
}

QString ChromiumSession::TakeFirstBlankPage() {
    BlankPageCandidate.clear();
    // Discovery reports every target that exists, then each new one, so the first page is
    // seen whether or not the browser has shown it yet.
    if (!BrowserCommand(QStringLiteral("Target.setDiscoverTargets"), {{QStringLiteral("discover"), true}}))
        return QString();
    const WaitOutcome outcome = WaitForActivity(
        [this] { return !BlankPageCandidate.isEmpty() || Cancelled || !Connection->IsOpen(); },
        Config.FirstPageTimeoutMs);
    if (outcome == WaitOutcome::SourceGone)
        return QString();
    Connection->Post(QStringLiteral("Target.setDiscoverTargets"), {{QStringLiteral("discover"), false}},
                     QString(), false);
    return BlankPageCandidate;
}

bool ChromiumSession::AttachTo(const QString& targetId) {
    const auto attached =
        BrowserCommand(QStringLiteral("Target.attachToTarget"),
                       {{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}});
    if (!attached)
        return false;
    SessionId = Text(attached->Result, "sessionId");
    Target = targetId;
    const auto tree = PageCommand(QStringLiteral("Page.getFrameTree"));
    if (!tree)
        return false;
    MainFrameId = Text(
        tree->Result.value(QStringLiteral("frameTree")).toObject().value(QStringLiteral("frame")).toObject(),
        "id");
    // Runtime reports the contexts of each document the frame commits, with their origins.
    return PageCommand(QStringLiteral("Page.enable")) && PageCommand(QStringLiteral("Runtime.enable"));
}

namespace {

// Every request of a guarded target, held before it leaves the browser.
QJsonObject InterceptEverything() {
    return {{QStringLiteral("patterns"),
             QJsonArray{QJsonObject{{QStringLiteral("urlPattern"), QStringLiteral("*")}}}}};
}

// Targets under the guarded one wait until they are guarded too.
QJsonObject AttachUnder(bool on) {
    return {{QStringLiteral("autoAttach"), on},
            {QStringLiteral("waitForDebuggerOnStart"), on},
            {QStringLiteral("flatten"), true}};
}

// The Fetch domain never sees a WebSocket (measured with Chromium 156): a guarded target's
// WebSockets to the allowed sites go as ever, every other one fails as if offline (the first rule
// that matches holds) and is told as stopped.
QJsonObject WebSocketRules(const QStringList& allowedOrigins) {
    const auto rule = [](const QString& pattern, bool offline) {
        return QJsonObject{{QStringLiteral("urlPattern"), pattern},
                           {QStringLiteral("offline"), offline},
                           {QStringLiteral("latency"), 0},
                           {QStringLiteral("downloadThroughput"), -1},
                           {QStringLiteral("uploadThroughput"), -1}};
    };
    QJsonArray rules;
    for (const QString& origin : allowedOrigins) {
        // A site's WebSockets are its http origin's twin: ws for http, wss for https.
        if (origin.startsWith(QLatin1String("http")))
            rules.append(rule(QStringLiteral("ws") + origin.mid(4) + QStringLiteral("/*"), false));
    }
    for (const QString& pattern : {QStringLiteral("ws://*:*/*"), QStringLiteral("wss://*:*/*")})
        rules.append(rule(pattern, true));
    return {{QStringLiteral("matchedNetworkConditions"), rules}};
}

QJsonObject NoRules() {
    return {{QStringLiteral("matchedNetworkConditions"), QJsonArray()}};
}

// The commands that guard one session, in the order they must take effect.
QList<QPair<QString, QJsonObject>> GuardCommands(const QStringList& allowedOrigins) {
    return {{QStringLiteral("Fetch.enable"), InterceptEverything()},
            {QStringLiteral("Network.enable"), {}},
            {QStringLiteral("Network.emulateNetworkConditionsByRule"), WebSocketRules(allowedOrigins)},
            {QStringLiteral("Target.setAutoAttach"), AttachUnder(true)}};
}

// A page-level auto-attach never attaches the windows a page opens (measured with Chromium 156);
// a browser-level one does, each new window waiting until it is let run, with its opener named.
QJsonObject AttachNewWindows(bool on) {
    QJsonObject params = AttachUnder(on);
    params.insert(QStringLiteral("filter"),
                  QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("page")}}});
    return params;
}

} // namespace

bool ChromiumSession::StartGuard() {
    for (const auto& [method, params] : GuardCommands(GuardOrigins())) {
        if (!PageCommand(method, params))
            return false;
    }
    OwnTargets = {Target};
    const auto watch = BrowserCommand(QStringLiteral("Target.attachToBrowserTarget"));
    if (!watch)
        return false;
    PopupWatch = Text(watch->Result, "sessionId");
    return Checked(Connection->Call(QStringLiteral("Target.setAutoAttach"), AttachNewWindows(true),
                                    PopupWatch, Config.CommandTimeoutMs))
        .has_value();
}

void ChromiumSession::StopGuard() {
    for (const QString& session : ChildSessions.values() + QStringList{SessionId}) {
        Connection->Post(QStringLiteral("Fetch.disable"), {}, session, false);
        Connection->Post(QStringLiteral("Network.emulateNetworkConditionsByRule"), NoRules(), session, false);
        Connection->Post(QStringLiteral("Network.disable"), {}, session, false);
    }
    Connection->Post(QStringLiteral("Target.setAutoAttach"), AttachUnder(false), SessionId, false);
    if (!PopupWatch.isEmpty()) {
        // The popups stay open for the user, no longer driven.
        Connection->Post(QStringLiteral("Target.setAutoAttach"), AttachNewWindows(false), PopupWatch, false);
        Connection->Post(QStringLiteral("Target.detachFromTarget"),
                         {{QStringLiteral("sessionId"), PopupWatch}}, QString(), false);
        PopupWatch.clear();
    }
}

void ChromiumSession::CloseGuardedWindows() {
    QStringList targets = OwnTargets.values();
    targets.removeAll(Target);
    for (const QString& target : targets + QStringList{Target})
        Connection->Post(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), target}},
                         QString(), false);
}

void ChromiumSession::GuardWidened() {
    for (const QString& session : ChildSessions.values() + QStringList{SessionId})
        Connection->Post(QStringLiteral("Network.emulateNetworkConditionsByRule"),
                         WebSocketRules(GuardOrigins()), session, false);
}

void ChromiumSession::OnNewWindow(const QJsonObject& params) {
    const QString child = Text(params, "sessionId");
    const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
    if (child.isEmpty())
        return;
    if (Guarding() && OwnTargets.contains(Text(info, "openerId"))) {
        // Opened by the window, one of its frames or one of its popups: guarded like the window.
        OwnTargets.insert(Text(info, "targetId"));
        OnAttached(params);
        return;
    }
    // Another window of the user's, or one that was open before: let go as it was.
    if (params.value(QStringLiteral("waitingForDebugger")).toBool())
        Connection->Post(QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, child, false);
    Connection->Post(QStringLiteral("Target.detachFromTarget"), {{QStringLiteral("sessionId"), child}},
                     QString(), false);
}

void ChromiumSession::OnAttached(const QJsonObject& params) {
    const QString child = Text(params, "sessionId");
    if (child.isEmpty())
        return;
    ChildSessions.insert(child);
    if (Guarding()) {
        for (const auto& [method, params] : GuardCommands(GuardOrigins()))
            Connection->Post(method, params, child, false);
    }
    // Commands on one session run in order: the target runs only once guarded.
    Connection->Post(QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, child, false);
}

void ChromiumSession::OnRequestPaused(const QJsonObject& params, const QString& sessionId) {
    const QString request = Text(params, "requestId");
    const QString url = Text(params.value(QStringLiteral("request")).toObject(), "url");
    // A redirect is held again with its new address: a 307 of the login's POST elsewhere ends here.
    if (!Guarding() || Allows(url)) {
        Connection->Post(QStringLiteral("Fetch.continueRequest"), {{QStringLiteral("requestId"), request}},
                         sessionId, false);
        return;
    }
    Connection->Post(QStringLiteral("Fetch.failRequest"),
                     {{QStringLiteral("requestId"), request},
                      {QStringLiteral("errorReason"), QStringLiteral("BlockedByClient")}},
                     sessionId, false);
    NoteBlocked(url);
}

void ChromiumSession::OnEvent(const QString& method, const QJsonObject& params, const QString& sessionId) {
    if (!PopupWatch.isEmpty() && sessionId == PopupWatch) {
        if (method == QLatin1String("Target.attachedToTarget"))
            OnNewWindow(params);
        else if (method == QLatin1String("Target.detachedFromTarget"))
            ChildSessions.remove(Text(params, "sessionId"));
        return;
    }
    if (!sessionId.isEmpty() && (sessionId == SessionId || ChildSessions.contains(sessionId))) {
        if (method == QLatin1String("Fetch.requestPaused")) {
            OnRequestPaused(params, sessionId);
            return;
        }
        if (method == QLatin1String("Target.attachedToTarget")) {
            OnAttached(params);
            return;
        }
        if (method == QLatin1String("Target.detachedFromTarget")) {
            ChildSessions.remove(Text(params, "sessionId"));
            return;
        }
        if (method == QLatin1String("Network.webSocketCreated")) {
            if (Guarding() && !Allows(Text(params, "url")))
                NoteBlocked(Text(params, "url"));
            return;
        }
        if (sessionId != SessionId)
            return;
    }
    if (sessionId.isEmpty()) {
        if (method == QLatin1String("Target.detachedFromTarget")) {
            if (!SessionId.isEmpty() && Text(params, "sessionId") == SessionId)
                WindowClosed = true;
        } else if (method == QLatin1String("Target.targetCreated") ||
                   method == QLatin1String("Target.targetInfoChanged")) {
            const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
            if (BlankPageCandidate.isEmpty() && Text(info, "type") == u"page" &&
                Text(info, "url") == BlankPage && !info.value(QStringLiteral("attached")).toBool())
                BlankPageCandidate = Text(info, "targetId");
        }
        return;
    }
    if (sessionId == SessionId)
        OnPageEvent(method, params);
}

void ChromiumSession::OnPageEvent(const QString& method, const QJsonObject& params) {
    if (method == QLatin1String("Inspector.detached")) {
        WindowClosed = true;
    } else if (method == QLatin1String("Page.frameNavigated")) {
        const QJsonObject frame = params.value(QStringLiteral("frame")).toObject();
        if (!IsMainFrame(frame))
            return;
        MainFrameId = Text(frame, "id");
        // The blank page a new window starts with is not the page it was sent to.
        if (AwaitingFirstDocument && Text(frame, "url") == BlankPage)
            return;
        AwaitingFirstDocument = false;
        // The context of the document it replaces was cleared before; a context the browser
        // reported ahead of the navigation is the new document's and stays.
        ++Current.Number;
        Current.Origin = Text(frame, "securityOrigin");
        Current.ContentLoaded = false;
        if (frame.contains(QStringLiteral("unreachableUrl")))
            NavigationError = QStringLiteral("ページを読み込めませんでした。");
    } else if (method == QLatin1String("Page.domContentEventFired")) {
        if (!AwaitingFirstDocument)
            Current.ContentLoaded = true;
    } else if (method == QLatin1String("Runtime.executionContextCreated")) {
        const QJsonObject context = params.value(QStringLiteral("context")).toObject();
        const QJsonObject data = context.value(QStringLiteral("auxData")).toObject();
        if (!AwaitingFirstDocument && data.value(QStringLiteral("isDefault")).toBool() &&
            Text(data, "frameId") == MainFrameId) {
            Current.Context = Text(context, "uniqueId");
            Current.ContextOrigin = Text(context, "origin");
        }
    } else if (method == QLatin1String("Runtime.executionContextDestroyed")) {
        if (Text(params, "executionContextUniqueId") == Current.Context) {
            Current.Context.clear();
            Current.ContextOrigin.clear();
        }
    } else if (method == QLatin1String("Runtime.executionContextsCleared")) {
        Current.Context.clear();
        Current.ContextOrigin.clear();
    }
}

void ChromiumSession::OnActivity() {
    DropStaleReplies();
    if (NavigateCommand == 0)
        return;
    const std::optional<DevToolsReply> reply = Connection->TakeReply(NavigateCommand);
    if (!reply)
        return;
    NavigateCommand = 0;
    if (!reply->Ok) {
        NavigationError = reply->Message;
        return;
    }
    const QString errorText = Text(reply->Result, "errorText");
    if (!errorText.isEmpty())
        NavigationError = QStringLiteral("ページを開けませんでした（") + errorText + QStringLiteral("）。");
}
