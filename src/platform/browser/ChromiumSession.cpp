#include "platform/browser/ChromiumSession.h"

#include "platform/browser/EventWait.h"
#include "platform/browser/PageScripts.h"
#include "platform/browser/WebOrigin.h"

#include <QJsonArray>

namespace {

const QString BlankPage = QStringLiteral("about:blank");

bool IsMainFrame(const QJsonObject& frame) {
    return !frame.contains(QStringLiteral("parentId"));
}

QString Text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString();
}

} // namespace

ChromiumSession::ChromiumSession(std::unique_ptr<DevToolsConnection> connection, Options options)
    : Connection(std::move(connection)), Config(options) {
    // The handlers use this, so the destructor has to cut them before the members go; events
    // raised while the connection closes would otherwise reach a half-destroyed session.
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

bool ChromiumSession::OpenWindow(const QString& url) {
    if (!CheckUsable())
        return false;
    OwnOrigin = WebOrigin::Of(url);
    AwaitingFirstDocument = true;
    if (Target.isEmpty()) {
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
        if (!AttachTo(targetId))
            return false;
    }
    NavigationError.clear();
    NavigateCommand =
        Connection->Post(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}}, SessionId);
    Connection->Post(QStringLiteral("Page.bringToFront"), {}, SessionId, false);
    return true;
}

std::optional<PageSeen> ChromiumSession::WaitForPage(const PageMarks& marks, int timeoutMs) {
    if (!CheckUsable())
        return std::nullopt;
    if (Target.isEmpty()) {
        Failed(BrowserFailure::Other, QStringLiteral("no browser window is open"));
        return std::nullopt;
    }
    WaitMarks = &marks;
    WaitTimeoutMs = std::max(0, timeoutMs);
    CurrentWatch = {};
    const WaitOutcome outcome = WaitFor(
        Connection.get(), &DevToolsConnection::Activity,
        [this] {
            DriveWatch();
            return Cancelled || WindowClosed || !Connection->IsOpen() || !NavigationError.isEmpty() ||
                   CurrentWatch.Seen.has_value();
        },
        WaitTimeoutMs);
    if (outcome == WaitOutcome::SourceGone)
        return std::nullopt;
    WaitMarks = nullptr;
    if (CurrentWatch.Command != 0)
        StaleCommands.append(CurrentWatch.Command);
    const std::optional<PageSeen> seen = CurrentWatch.Seen;
    CurrentWatch = {};
    if (!CheckUsable())
        return std::nullopt;
    if (!NavigationError.isEmpty()) {
        Failed(BrowserFailure::PageFailed, NavigationError);
        return std::nullopt;
    }
    if (seen)
        return seen;
    PageSeen timedOut;
    timedOut.ContentLoaded = !AwaitingFirstDocument && Current.ContentLoaded;
    return timedOut;
}

void ChromiumSession::DriveWatch() {
    if (CurrentWatch.Seen || !WaitMarks)
        return;
    if (CurrentWatch.Command != 0) {
        if (CurrentWatch.DocumentNumber != Current.Number ||
            CurrentWatch.ContextUniqueId != Current.ContextUniqueId) {
            // The document it watched has gone; its answer, if any, is of no use.
            StaleCommands.append(CurrentWatch.Command);
            CurrentWatch.Command = 0;
        } else if (const std::optional<DevToolsReply> reply = Connection->TakeReply(CurrentWatch.Command)) {
            // A failed watch is not started again in the same document; the wait runs to its limit.
            CurrentWatch.Command = 0;
            const std::optional<QJsonValue> value = reply->Ok ? Result(*reply) : std::nullopt;
            if (value && value->isObject()) {
                const QJsonObject found = value->toObject();
                PageSeen seen;
                seen.Found = true;
                seen.ContentLoaded = true;
                for (const QJsonValue& name : found.value(QStringLiteral("names")).toArray())
                    seen.Names.append(name.toString());
                seen.HasText = found.value(QStringLiteral("text")).toBool();
                CurrentWatch.Seen = seen;
            }
            return;
        }
    }
    if (CurrentWatch.Command != 0 || AwaitingFirstDocument || Current.ContextUniqueId.isEmpty() ||
        Current.ContextUniqueId == CurrentWatch.ContextUniqueId)
        return;
    const PageMarks& marks = *WaitMarks;
    const bool namesCount = !marks.NamesAfterSubmit || Current.Number > SubmittedDocument;
    const QStringList names = namesCount ? marks.Names : QStringList();
    // The page that sent the form, watched for names only: nothing to look for there.
    if (names.isEmpty() && marks.Text.isEmpty() && !marks.Names.isEmpty())
        return;
    CurrentWatch.Command = Connection->Post(
        QStringLiteral("Runtime.evaluate"),
        {{QStringLiteral("expression"), PageScripts::WatchForMarks(names, marks.Text, WaitTimeoutMs)},
         {QStringLiteral("uniqueContextId"), Current.ContextUniqueId},
         {QStringLiteral("awaitPromise"), true},
         {QStringLiteral("returnByValue"), true}},
        SessionId);
    CurrentWatch.DocumentNumber = Current.Number;
    CurrentWatch.ContextUniqueId = Current.ContextUniqueId;
}

std::optional<int> ChromiumSession::CountByName(const QString& name) {
    const std::optional<QJsonValue> count = Evaluate(PageScripts::CountByName(name));
    if (!count)
        return std::nullopt;
    if (!count->isDouble()) {
        Failed(BrowserFailure::Other,
               QStringLiteral("the page gave no count of the elements named %1").arg(name));
        return std::nullopt;
    }
    return count->toInt();
}

std::optional<QString> ChromiumSession::ValueByName(const QString& name) {
    const std::optional<QJsonValue> value = Evaluate(PageScripts::ValueByName(name));
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        Failed(BrowserFailure::NotFound, QStringLiteral("the page has no element named %1").arg(name));
        return std::nullopt;
    }
    return value->toString();
}

bool ChromiumSession::SetValueByName(const QString& name, const QString& value) {
    if (!CheckUsable() || !CheckOwnSite())
        return false;
    const std::optional<QJsonValue> done = Evaluate(PageScripts::SetValueByName(name, value, OwnOrigin));
    if (!done)
        return false;
    if (done->toString() == u"done")
        return true;
    if (done->toString() == u"other-site")
        return Failed(BrowserFailure::OtherSite, QStringLiteral("the page left %1").arg(OwnOrigin));
    return Failed(BrowserFailure::NotFound, QStringLiteral("the page has no element named %1").arg(name));
}

bool ChromiumSession::SubmitLoginForm(const QStringList& fieldNames) {
    if (!CheckUsable() || !CheckOwnSite())
        return false;
    // Noted before the script runs: the next page's events may come ahead of its answer.
    const int submittedBefore = SubmittedDocument;
    SubmittedDocument = Current.Number;
    const std::optional<QJsonValue> sent = Evaluate(PageScripts::SubmitLoginForm(fieldNames, OwnOrigin));
    if (sent && sent->toString() == u"sent")
        return true;
    SubmittedDocument = submittedBefore;
    if (!sent)
        return false;
    if (sent->toString() == u"other-site")
        return Failed(BrowserFailure::OtherSite, QStringLiteral("the page left %1").arg(OwnOrigin));
    return Failed(
        BrowserFailure::NotFound,
        QStringLiteral("no form holds a field named %1").arg(fieldNames.join(QStringLiteral(", "))));
}

std::optional<QString> ChromiumSession::PageText() {
    const std::optional<QJsonValue> text = Evaluate(PageScripts::PageText());
    if (!text)
        return std::nullopt;
    if (!text->isString()) {
        Failed(BrowserFailure::Other, QStringLiteral("the page has no document"));
        return std::nullopt;
    }
    return text->toString();
}

QString ChromiumSession::Origin() const {
    if (AwaitingFirstDocument)
        return QString();
    const QString origin = WebOrigin::Of(Current.Origin);
    return origin.isEmpty() ? QStringLiteral("null") : origin;
}

std::optional<bool> ChromiumSession::ClickLinkByText(const QString& text) {
    const std::optional<QJsonValue> clicked = Evaluate(PageScripts::ClickLinkByText(text));
    if (!clicked)
        return std::nullopt;
    return clicked->toBool();
}

void ChromiumSession::Cancel() {
    if (Cancelled)
        return;
    Cancelled = true;
    // Fails the command in flight and wakes the wait that runs.
    Connection->Abort(QStringLiteral("cancelled"));
}

bool ChromiumSession::Failed(BrowserFailure kind, const QString& error) {
    Failure = kind;
    Error = error;
    return false;
}

bool ChromiumSession::CheckUsable() {
    if (Cancelled)
        return Failed(BrowserFailure::Cancelled, QStringLiteral("cancelled"));
    if (WindowClosed)
        return Failed(BrowserFailure::WindowClosed, QStringLiteral("the browser window was closed"));
    if (!Connection->IsOpen())
        return Failed(BrowserFailure::BrowserEnded, Connection->Error());
    return true;
}

bool ChromiumSession::CheckOwnSite() {
    if (Target.isEmpty())
        return Failed(BrowserFailure::Other, QStringLiteral("no browser window is open"));
    if (OwnOrigin.isEmpty() || AwaitingFirstDocument || Current.ContextUniqueId.isEmpty() ||
        WebOrigin::Of(Current.Origin) != OwnOrigin || WebOrigin::Of(Current.ContextOrigin) != OwnOrigin)
        return Failed(BrowserFailure::OtherSite,
                      QStringLiteral("the page is on %1, not on %2").arg(Origin(), OwnOrigin));
    return true;
}

std::optional<DevToolsReply> ChromiumSession::BrowserCommand(const QString& method,
                                                             const QJsonObject& params) {
    // The empty session id addresses the browser itself rather than a page.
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
        Failed(BrowserFailure::Other, reply.Error);
    return std::nullopt;
}

std::optional<QJsonValue> ChromiumSession::Evaluate(const QString& expression) {
    if (!CheckUsable())
        return std::nullopt;
    if (Target.isEmpty()) {
        Failed(BrowserFailure::Other, QStringLiteral("no browser window is open"));
        return std::nullopt;
    }
    QJsonObject params{{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}};
    // In the document whose origin was checked: a page that has moved on fails the command.
    if (!AwaitingFirstDocument && !Current.ContextUniqueId.isEmpty())
        params.insert(QStringLiteral("uniqueContextId"), Current.ContextUniqueId);
    const auto reply = PageCommand(QStringLiteral("Runtime.evaluate"), params);
    if (!reply)
        return std::nullopt;
    return Result(*reply);
}

std::optional<QJsonValue> ChromiumSession::Result(const DevToolsReply& reply) {
    if (reply.Result.contains(QStringLiteral("exceptionDetails"))) {
        // Only the kind of error: its message could quote the script, and with it a value.
        const QString kind = reply.Result.value(QStringLiteral("exceptionDetails"))
                                 .toObject()
                                 .value(QStringLiteral("exception"))
                                 .toObject()
                                 .value(QStringLiteral("className"))
                                 .toString();
        Failed(BrowserFailure::Other, QStringLiteral("the page script failed (%1)").arg(kind));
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
    const WaitOutcome outcome = WaitFor(
        Connection.get(), &DevToolsConnection::Activity,
        [this] { return !BlankPageCandidate.isEmpty() || Cancelled || !Connection->IsOpen(); },
        Config.FirstPageTimeoutMs);
    if (outcome == WaitOutcome::SourceGone)
        return QString();
    Connection->Post(QStringLiteral("Target.setDiscoverTargets"), {{QStringLiteral("discover"), false}},
                     QString(), false);
    return BlankPageCandidate;
}

bool ChromiumSession::AttachTo(const QString& targetId) {
    // With flatten, the page's messages travel on this same connection, marked with the session id
    // by which OnEvent() sorts them.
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
    // Needed before Runtime.enable, because OnPageEvent() accepts a context only if its frame is
    // MainFrameId.
    MainFrameId = Text(
        tree->Result.value(QStringLiteral("frameTree")).toObject().value(QStringLiteral("frame")).toObject(),
        "id");
    // Runtime reports the contexts of each document the frame commits, with their origins.
    return PageCommand(QStringLiteral("Page.enable")) && PageCommand(QStringLiteral("Runtime.enable"));
}

void ChromiumSession::OnEvent(const QString& method, const QJsonObject& params, const QString& sessionId) {
    if (sessionId.isEmpty()) {
        if (method == QLatin1String("Target.detachedFromTarget")) {
            // Before attaching, SessionId is empty and would equal the empty text of a missing
            // field.
            if (!SessionId.isEmpty() && Text(params, "sessionId") == SessionId)
                WindowClosed = true;
        } else if (method == QLatin1String("Target.targetCreated") ||
                   method == QLatin1String("Target.targetInfoChanged")) {
            const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
            // The first match wins. Pages that already have a client attached are passed over, and
            // a page that becomes blank later is caught by targetInfoChanged.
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
            NavigationError = QStringLiteral("the page could not be loaded");
    } else if (method == QLatin1String("Page.domContentEventFired")) {
        if (!AwaitingFirstDocument)
            Current.ContentLoaded = true;
    } else if (method == QLatin1String("Runtime.executionContextCreated")) {
        const QJsonObject context = params.value(QStringLiteral("context")).toObject();
        const QJsonObject data = context.value(QStringLiteral("auxData")).toObject();
        if (!AwaitingFirstDocument && data.value(QStringLiteral("isDefault")).toBool() &&
            Text(data, "frameId") == MainFrameId) {
            Current.ContextUniqueId = Text(context, "uniqueId");
            Current.ContextOrigin = Text(context, "origin");
        }
    } else if (method == QLatin1String("Runtime.executionContextDestroyed")) {
        if (Text(params, "executionContextUniqueId") == Current.ContextUniqueId) {
            Current.ContextUniqueId.clear();
            Current.ContextOrigin.clear();
        }
    } else if (method == QLatin1String("Runtime.executionContextsCleared")) {
        Current.ContextUniqueId.clear();
        Current.ContextOrigin.clear();
    }
}

void ChromiumSession::OnActivity() {
    for (qsizetype i = StaleCommands.size() - 1; i >= 0; --i) {
        if (Connection->TakeReply(StaleCommands.at(i)))
            StaleCommands.removeAt(i);
    }
    if (NavigateCommand == 0)
        return;
    const std::optional<DevToolsReply> reply = Connection->TakeReply(NavigateCommand);
    if (!reply)
        return;
    NavigateCommand = 0;
    if (!reply->Ok) {
        NavigationError = reply->Error;
        return;
    }
    const QString errorText = Text(reply->Result, "errorText");
    if (!errorText.isEmpty())
        NavigationError = QStringLiteral("the page could not be opened: ") + errorText;
}
