#include "browser/firefox/FirefoxSession.h"

#include "browser/channel/JsonMessage.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using JsonMessage::Text;

// A plain JSON value as a WebDriver BiDi local value.
QJsonObject LocalValue(const QJsonValue& value) {
    if (value.isArray()) {
        QJsonArray items;
        for (const QJsonValue& item : value.toArray())
            items.append(LocalValue(item));
        return {{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("value"), items}};
    }
    if (value.isDouble())
        return {{QStringLiteral("type"), QStringLiteral("number")}, {QStringLiteral("value"), value}};
    return {{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("value"), value.toString()}};
}

// The call's function inside one that gives its answer as a JSON text: BiDi hands objects back
// in a shape of its own, a JSON text comes back whole.
QString JsonAnswering(const PageCall& call) {
    QStringList parameters;
    for (qsizetype i = 0; i < call.Arguments.size(); ++i)
        parameters.append(QStringLiteral("a%1").arg(i));
    const QString list = parameters.join(QStringLiteral(", "));
    const QString answer = call.AwaitPromise
                               ? QStringLiteral("(%1)(%2).then(answer => JSON.stringify(answer))")
                               : QStringLiteral("JSON.stringify((%1)(%2))");
    return QStringLiteral("function (%1) { return %2; }").arg(list, answer.arg(call.Function, list));
}

} // namespace

FirefoxSession::FirefoxSession(std::shared_ptr<BidiConnection> connection, Options options)
    : ConnectedSession(*connection), Connection(std::move(connection)), Config(std::move(options)) {
    Links << QObject::connect(
        Connection.get(), &BidiConnection::EventArrived, Connection.get(),
        [this](const QString& method, const QJsonObject& params) { OnEvent(method, params); });
    Links << QObject::connect(Connection.get(), &BidiConnection::Activity, Connection.get(),
                              [this] { OnActivity(); });
}

// The window and the browser stay open; other sessions go on over the same connection.
FirefoxSession::~FirefoxSession() {
    for (const QMetaObject::Connection& link : std::as_const(Links))
        QObject::disconnect(link);
}

bool FirefoxSession::CreateWindow() {
    QString context = Config.FirstWindow;
    Config.FirstWindow.clear();
    if (context.isEmpty()) {
        const auto created = Command(QStringLiteral("browsingContext.create"),
                                     {{QStringLiteral("type"), QStringLiteral("window")}});
        if (!created)
            return false;
        context = Text(created->Result, "context");
    }
    WindowContext = context;
    OwnContexts.insert(context);
    OwnWindows.insert(context);
    // A window of a later launch would stay behind the program's own window.
    Connection->Post(QStringLiteral("browsingContext.activate"), {{QStringLiteral("context"), WindowContext}},
                     false);
    return true;
}

void FirefoxSession::Navigate(const QString& url) {
    LatestNavigation.clear();
    NavigateCommand = Connection->Post(QStringLiteral("browsingContext.navigate"),
                                       {{QStringLiteral("context"), WindowContext},
                                        {QStringLiteral("url"), url},
                                        {QStringLiteral("wait"), QStringLiteral("none")}});
}

void FirefoxSession::WakeForCancel() {
    // The connection, shared with other windows, stays open.
    emit Connection->Activity();
}

int FirefoxSession::PostCall(const PageCall& call) {
    return Connection->Post(QStringLiteral("script.callFunction"), CallParams(call));
}

std::optional<QJsonValue> FirefoxSession::RunCall(const PageCall& call) {
    const auto reply = Command(QStringLiteral("script.callFunction"), CallParams(call));
    if (!reply)
        return std::nullopt;
    return CallValue(*reply);
}

std::optional<BidiReply> FirefoxSession::Command(const QString& method, const QJsonObject& params) {
    const int id = Connection->Post(method, params);
    // Ends early when the session is cancelled or its window goes, not only on the answer.
    const WaitOutcome outcome = WaitForActivity(
        [this, id] {
            OnActivity();
            return Cancelled || WindowClosed || Connection->HasReply(id);
        },
        Config.CommandTimeoutMs);
    if (outcome == WaitOutcome::SourceGone)
        return std::nullopt;
    const std::optional<BidiReply> reply = Connection->TakeReply(id);
    if (!reply) {
        Forget(id);
        if (CheckUsable())
            Failed(BrowserFailure::Other,
                   QStringLiteral("ブラウザが時間内に応答しませんでした（%1）。").arg(method));
        return std::nullopt;
    }
    if (reply->Ok)
        return reply;
    // A command failed because the window or the connection went away says so.
    if (CheckUsable()) {
        if (reply->Code == u"no such frame")
            Failed(BrowserFailure::OtherSite, QStringLiteral("処理が届く前にページが移動しました。"));
        else
            Failed(BrowserFailure::Other, reply->Message);
    }
    return std::nullopt;
}

QJsonObject FirefoxSession::CallParams(const PageCall& call) const {
    // In the document whose origin was checked: a page that has moved on fails the call.
    const QJsonObject target = !AwaitingFirstDocument && !Current.Context.isEmpty()
                                   ? QJsonObject{{QStringLiteral("realm"), Current.Context}}
                                   : QJsonObject{{QStringLiteral("context"), WindowContext}};
    QJsonArray arguments;
    for (const QJsonValue& argument : call.Arguments)
        arguments.append(LocalValue(argument));
    return {{QStringLiteral("functionDeclaration"), JsonAnswering(call)},
            {QStringLiteral("arguments"), arguments},
            {QStringLiteral("awaitPromise"), call.AwaitPromise},
            {QStringLiteral("target"), target},
            {QStringLiteral("resultOwnership"), QStringLiteral("none")}};
}

std::optional<QJsonValue> FirefoxSession::CallValue(const CommandReply& reply) {
    if (Text(reply.Result, "type") != u"success") {
        // Only the kind of error: its message could quote a value.
        const QString kind = reply.Result.value(QStringLiteral("exceptionDetails"))
                                 .toObject()
                                 .value(QStringLiteral("exception"))
                                 .toObject()
                                 .value(QStringLiteral("type"))
                                 .toString();
        Failed(BrowserFailure::Other, QStringLiteral("ページでの処理に失敗しました（%1）。").arg(kind));
        return std::nullopt;
    }
    const QJsonObject value = reply.Result.value(QStringLiteral("result")).toObject();
    if (Text(value, "type") != u"string") {
        Failed(BrowserFailure::Other, QStringLiteral("ページでの処理から応答がありませんでした。"));
        return std::nullopt;
    }
    // Wrapped, so a plain string or number parses too.
    const QJsonDocument parsed =
        QJsonDocument::fromJson(QByteArray("[") + Text(value, "value").toUtf8() + QByteArray("]"));
    if (!parsed.isArray() || parsed.array().size() != 1) {
        Failed(BrowserFailure::Other, QStringLiteral("ページでの処理から応答がありませんでした。"));
        return std::nullopt;
    }
    return parsed.array().at(0);
}

bool FirefoxSession::StartGuard() {
    // Firefox holds each request at this intercept until it is
    // told to go on or fail, redirects included, whatever the page does.
    const auto added = Command(QStringLiteral("network.addIntercept"),
                               {{QStringLiteral("phases"), QJsonArray{QStringLiteral("beforeRequestSent")}}});
    if (!added)
        return false;
    Intercept = Text(added->Result, "intercept");
    return !Intercept.isEmpty();
}

void FirefoxSession::CloseGuardedWindows() {
    QStringList windows = OwnWindows.values();
    windows.removeAll(WindowContext);
    for (const QString& window : windows + QStringList{WindowContext})
        Connection->Post(QStringLiteral("browsingContext.close"), {{QStringLiteral("context"), window}},
                         false);
}

void FirefoxSession::StopGuard() {
    if (!Intercept.isEmpty())
        Connection->Post(QStringLiteral("network.removeIntercept"),
                         {{QStringLiteral("intercept"), Intercept}}, false);
    Intercept.clear();
}

void FirefoxSession::OnRequestHeld(const QJsonObject& params) {
    if (!params.value(QStringLiteral("isBlocked")).toBool() || Intercept.isEmpty() ||
        !params.value(QStringLiteral("intercepts")).toArray().contains(Intercept))
        return;
    const QJsonObject request = params.value(QStringLiteral("request")).toObject();
    const QString id = Text(request, "request");
    const QString url = Text(request, "url");
    // Another window's (the keeper's relay shows a client none of those) goes on at once; so does
    // one of no window at all (a service worker's), which no window's guard held before.
    if (Allows(url) || !OwnContexts.contains(Text(params, "context"))) {
        Connection->Post(QStringLiteral("network.continueRequest"), {{QStringLiteral("request"), id}}, false);
        return;
    }
    Connection->Post(QStringLiteral("network.failRequest"), {{QStringLiteral("request"), id}}, false);
    NoteBlocked(url);
}

void FirefoxSession::OnContextCreated(const QJsonObject& params) {
    const QString parent = Text(params, "parent");
    const QString opener = Text(params, "originalOpener");
    if (OwnContexts.contains(parent) || (parent.isEmpty() && OwnContexts.contains(opener)))
        OwnContexts.insert(Text(params, "context"));
    if (parent.isEmpty() && OwnContexts.contains(opener))
        OwnWindows.insert(Text(params, "context"));
}

void FirefoxSession::OnEvent(const QString& method, const QJsonObject& params) {
    if (WindowContext.isEmpty())
        return;
    if (method == QLatin1String("browsingContext.contextCreated")) {
        OnContextCreated(params);
        return;
    }
    if (method == QLatin1String("network.beforeRequestSent")) {
        OnRequestHeld(params);
        return;
    }
    if (method == QLatin1String("script.realmDestroyed")) {
        if (!Current.Context.isEmpty() && Text(params, "realm") == Current.Context) {
            Current.Context.clear();
            Current.ContextOrigin.clear();
        }
        return;
    }
    if (Text(params, "context") != WindowContext)
        return;
    if (method == QLatin1String("browsingContext.contextDestroyed")) {
        WindowClosed = true;
    } else if (method == QLatin1String("script.realmCreated")) {
        if (Text(params, "type") != u"window" || params.contains(QStringLiteral("sandbox")))
            return;
        const QString origin = Text(params, "origin");
        // The blank page a new window starts with is not the page it was sent to.
        if (AwaitingFirstDocument && (origin.isEmpty() || origin == u"null"))
            return;
        AwaitingFirstDocument = false;
        // A realm is its document's: the document and its context come together.
        ++Current.Number;
        Current.Origin = origin;
        Current.Context = Text(params, "realm");
        Current.ContextOrigin = origin;
        Current.ContentLoaded = false;
        NavigationCommitted = true;
    } else if (method == QLatin1String("browsingContext.domContentLoaded")) {
        if (!AwaitingFirstDocument)
            Current.ContentLoaded = true;
    } else if (method == QLatin1String("browsingContext.navigationStarted")) {
        LatestNavigation = Text(params, "navigation");
        NavigationCommitted = false;
    } else if (method == QLatin1String("browsingContext.navigationFailed")) {
        // A navigation whose document came is no failure: a script moving on before the load
        // ends it so (and its successor starts only after this event).
        if (Text(params, "navigation") == LatestNavigation && !NavigationCommitted)
            NavigationError = QStringLiteral("ページを読み込めませんでした。");
    }
}

void FirefoxSession::OnActivity() {
    DropStaleReplies();
    if (NavigateCommand == 0)
        return;
    const std::optional<BidiReply> reply = Connection->TakeReply(NavigateCommand);
    if (!reply)
        return;
    NavigateCommand = 0;
    if (!reply->Ok && NavigationError.isEmpty())
        NavigationError = QStringLiteral("ページを開けませんでした（") + reply->Code + QStringLiteral("）。");
}
