#include "platform/browser/ChromiumSession.h"

#include "platform/browser/EventWait.h"
#include "platform/browser/PageScripts.h"

namespace {

const QString BlankPage = QStringLiteral("about:blank");

bool IsMainFrame(const QJsonObject& frame) {
    return !frame.contains(QStringLiteral("parentId"));
}

} // namespace

ChromiumSession::ChromiumSession(std::unique_ptr<DevToolsConnection> connection, Options options)
    : Connection(std::move(connection)), Config(options) {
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
            targetId = created->Result.value(QStringLiteral("targetId")).toString();
        }
        if (!AttachTo(targetId))
            return false;
    }
    ExpectNavigation();
    NavigationError.clear();
    NavigateCommand =
        Connection->Post(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}}, SessionId);
    Connection->Post(QStringLiteral("Page.bringToFront"), {}, SessionId, false);
    return true;
}

bool ChromiumSession::WaitForLoad(int timeoutMs) {
    if (!CheckUsable())
        return false;
    if (Target.isEmpty())
        return Failed(QStringLiteral("no browser window is open"));
    const WaitOutcome outcome = WaitFor(
        Connection.get(), &DevToolsConnection::Activity,
        [this] {
            return Cancelled || WindowClosed || !Connection->IsOpen() || !NavigationError.isEmpty() ||
                   !LoadPending;
        },
        timeoutMs);
    if (outcome == WaitOutcome::SourceGone || !CheckUsable())
        return false;
    if (!NavigationError.isEmpty())
        return Failed(NavigationError);
    if (outcome == WaitOutcome::TimedOut)
        return Failed(QStringLiteral("the page did not finish loading within %1 ms").arg(timeoutMs));
    return true;
}

std::optional<int> ChromiumSession::CountByName(const QString& name) {
    const std::optional<QJsonValue> count = Evaluate(PageScripts::CountByName(name));
    if (!count)
        return std::nullopt;
    if (!count->isDouble()) {
        Failed(QStringLiteral("the page gave no count of the elements named %1").arg(name));
        return std::nullopt;
    }
    return count->toInt();
}

std::optional<QString> ChromiumSession::ValueByName(const QString& name) {
    const std::optional<QJsonValue> value = Evaluate(PageScripts::ValueByName(name));
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        Failed(QStringLiteral("the page has no element named %1").arg(name));
        return std::nullopt;
    }
    return value->toString();
}

bool ChromiumSession::SetValueByName(const QString& name, const QString& value) {
    const std::optional<QJsonValue> done = Evaluate(PageScripts::SetValueByName(name, value));
    if (!done)
        return false;
    if (!done->toBool())
        return Failed(QStringLiteral("the page has no element named %1").arg(name));
    return true;
}

bool ChromiumSession::SubmitFirstForm() {
    // Expected before the script runs: the new page's events may come ahead of its answer.
    const bool wasPending = LoadPending;
    const bool wasAwaiting = AwaitingNavigation;
    ExpectNavigation();
    const std::optional<QJsonValue> submitted = Evaluate(PageScripts::SubmitFirstForm());
    if (submitted && submitted->toBool())
        return true;
    LoadPending = wasPending;
    AwaitingNavigation = wasAwaiting;
    if (!submitted)
        return false;
    return Failed(QStringLiteral("the page has no form"));
}

std::optional<QString> ChromiumSession::PageText() {
    const std::optional<QJsonValue> text = Evaluate(PageScripts::PageText());
    if (!text)
        return std::nullopt;
    if (!text->isString()) {
        Failed(QStringLiteral("the page has no document"));
        return std::nullopt;
    }
    return text->toString();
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

bool ChromiumSession::Failed(const QString& error) {
    Error = error;
    return false;
}

bool ChromiumSession::CheckUsable() {
    if (Cancelled)
        return Failed(QStringLiteral("cancelled"));
    if (WindowClosed)
        return Failed(QStringLiteral("the browser window was closed"));
    if (!Connection->IsOpen())
        return Failed(Connection->Error());
    return true;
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
        Failed(reply.Error);
    return std::nullopt;
}

std::optional<QJsonValue> ChromiumSession::Evaluate(const QString& expression) {
    if (!CheckUsable())
        return std::nullopt;
    if (Target.isEmpty()) {
        Failed(QStringLiteral("no browser window is open"));
        return std::nullopt;
    }
    const auto reply =
        PageCommand(QStringLiteral("Runtime.evaluate"),
                    {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}});
    if (!reply)
        return std::nullopt;
    if (reply->Result.contains(QStringLiteral("exceptionDetails"))) {
        // Only the kind of error: its message could quote the script, and with it a value.
        const QString kind = reply->Result.value(QStringLiteral("exceptionDetails"))
                                 .toObject()
                                 .value(QStringLiteral("exception"))
                                 .toObject()
                                 .value(QStringLiteral("className"))
                                 .toString();
        Failed(QStringLiteral("the page script failed (%1)").arg(kind));
        return std::nullopt;
    }
    return reply->Result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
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
    const auto attached =
        BrowserCommand(QStringLiteral("Target.attachToTarget"),
                       {{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}});
    if (!attached)
        return false;
    SessionId = attached->Result.value(QStringLiteral("sessionId")).toString();
    Target = targetId;
    if (!PageCommand(QStringLiteral("Page.enable")))
        return false;
    const auto tree = PageCommand(QStringLiteral("Page.getFrameTree"));
    if (!tree)
        return false;
    MainFrameId = tree->Result.value(QStringLiteral("frameTree"))
                      .toObject()
                      .value(QStringLiteral("frame"))
                      .toObject()
                      .value(QStringLiteral("id"))
                      .toString();
    return true;
}

void ChromiumSession::ExpectNavigation() {
    LoadPending = true;
    AwaitingNavigation = true;
}

void ChromiumSession::OnEvent(const QString& method, const QJsonObject& params, const QString& sessionId) {
    if (sessionId.isEmpty()) {
        if (method == QLatin1String("Target.detachedFromTarget")) {
            if (!SessionId.isEmpty() && params.value(QStringLiteral("sessionId")).toString() == SessionId)
                WindowClosed = true;
        } else if (method == QLatin1String("Target.targetCreated") ||
                   method == QLatin1String("Target.targetInfoChanged")) {
            const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
            if (BlankPageCandidate.isEmpty() && info.value(QStringLiteral("type")).toString() == u"page" &&
                info.value(QStringLiteral("url")).toString() == BlankPage &&
                !info.value(QStringLiteral("attached")).toBool())
                BlankPageCandidate = info.value(QStringLiteral("targetId")).toString();
        }
        return;
    }
    if (sessionId != SessionId)
        return;
    if (method == QLatin1String("Inspector.detached")) {
        WindowClosed = true;
    } else if (method == QLatin1String("Page.frameRequestedNavigation")) {
        // A form submitted or a script leaving the page: the next load is a new page's.
        if (params.value(QStringLiteral("frameId")).toString() == MainFrameId &&
            params.value(QStringLiteral("disposition")).toString() == u"currentTab")
            ExpectNavigation();
    } else if (method == QLatin1String("Page.frameNavigated")) {
        const QJsonObject frame = params.value(QStringLiteral("frame")).toObject();
        if (!IsMainFrame(frame))
            return;
        MainFrameId = frame.value(QStringLiteral("id")).toString();
        const QString url = frame.value(QStringLiteral("url")).toString();
        // The blank page a new window starts with is not the page it was sent to.
        if (url == BlankPage)
            return;
        AwaitingNavigation = false;
        if (frame.contains(QStringLiteral("unreachableUrl")))
            NavigationError = QStringLiteral("the page could not be loaded");
    } else if (method == QLatin1String("Page.loadEventFired")) {
        if (!AwaitingNavigation)
            LoadPending = false;
    }
}

void ChromiumSession::OnActivity() {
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
    const QString errorText = reply->Result.value(QStringLiteral("errorText")).toString();
    if (!errorText.isEmpty())
        NavigationError = QStringLiteral("the page could not be opened: ") + errorText;
}
