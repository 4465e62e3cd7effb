/*
 * Drives one browser window by posting commands over a shared BiDi connection and blocking on its
 * Activity signal until an answer or event settles the matter. OnEvent turns the window's events
 * into state (current document, its realm, closed, navigation failed), and OnActivity collects the
 * answers that no call is waiting for. The blocking calls read that state in their wait
 * conditions, so replies and events may come in either order. OpenWindow has to run first, since
 * the other calls need its window and the writing ones also compare against the origin it notes. A
 * call that fails leaves its reason through Failed.
 */
#include "platform/browser/FirefoxSession.h"

#include "platform/browser/EventWait.h"
#include "platform/browser/FirefoxScripts.h"
#include "platform/browser/WebOrigin.h"

#include <QJsonDocument>

namespace {

// A missing key or a value that is not a string gives an empty string, so callers can compare the
// result without a separate check.
QString Text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString();
}

} // namespace

FirefoxSession::FirefoxSession(std::shared_ptr<BidiConnection> connection, Options options)
    : Connection(std::move(connection)), Config(std::move(options)) {
    // The connection is the context object of both lambdas, yet they capture this session. Their
    // handles are therefore kept, because the shared connection may outlive the session.
    Links << QObject::connect(
        Connection.get(), &BidiConnection::EventArrived, Connection.get(),
        [this](const QString& method, const QJsonObject& params) { OnEvent(method, params); });
    Links << QObject::connect(Connection.get(), &BidiConnection::Activity, Connection.get(),
                              [this] { OnActivity(); });
}

// The window and the browser stay open; other sessions go on over the same connection.
FirefoxSession::~FirefoxSession() {
    // Without this the connection would go on calling lambdas whose captured session is gone.
    for (const QMetaObject::Connection& link : std::as_const(Links))
        QObject::disconnect(link);
}

// Returns once the navigation is posted, not when the page has loaded. A load that fails shows up
// later as NavigationError, which WaitForPage reports.
bool FirefoxSession::OpenWindow(const QString& url) {
    if (!CheckUsable())
        return false;
    OwnOrigin = WebOrigin::Of(url);
    // Until a realm with a real origin arrives, Current may still describe the page shown before.
    // This flag keeps the watch, the origin check and the call target from using it.
    AwaitingFirstDocument = true;
    // A second call navigates the window already held. The configured first window is used up
    // once, and a new one is created only when none was given.
    if (WindowContext.isEmpty()) {
        QString context = Config.FirstWindow;
        Config.FirstWindow.clear();
        if (context.isEmpty()) {
            const auto created = Command(QStringLiteral("browsingContext.create"),
                                         {{QStringLiteral("type"), QStringLiteral("window")}});
            if (!created)
                return false;
            context = Text(created->Result, "context");
        }
        // From here on OnEvent accepts events; it drops them all while this is empty.
        WindowContext = context;
    }
    // Errors of an earlier navigation would otherwise end the next wait at once, and a late
    // failure event for it could still match the remembered id.
    NavigationError.clear();
    LatestNavigation.clear();
    // With "none" the browser answers without waiting for the load. The id stays in
    // NavigateCommand until OnActivity takes the reply, and 0 means none is pending.
    NavigateCommand = Connection->Post(QStringLiteral("browsingContext.navigate"),
                                       {{QStringLiteral("context"), WindowContext},
                                        {QStringLiteral("url"), url},
                                        {QStringLiteral("wait"), QStringLiteral("none")}});
    Connection->Post(QStringLiteral("browsingContext.activate"), {{QStringLiteral("context"), WindowContext}},
                     false);
    return true;
}

// Has three results: nullopt for a failure, the marks DriveWatch found, or on a timeout a PageSeen
// that tells only whether the content had loaded. A timeout is not recorded as a failure.
std::optional<PageSeen> FirefoxSession::WaitForPage(const PageMarks& marks, int timeoutMs) {
    if (!CheckUsable())
        return std::nullopt;
    if (WindowContext.isEmpty()) {
        Failed(BrowserFailure::Other, QStringLiteral("no browser window is open"));
        return std::nullopt;
    }
    // Points at the caller's object, so it is valid only during this call; it is reset below, and
    // DriveWatch does nothing while it is null.
    WaitMarks = &marks;
    WaitTimeoutMs = std::max(0, timeoutMs);
    CurrentWatch = {};
    // The condition also does the work: each check lets DriveWatch take an answer or move the
    // watch to a new document before the end conditions are tested.
    const WaitOutcome outcome = WaitFor(
        Connection.get(), &BidiConnection::Activity,
        [this] {
            DriveWatch();
            return Cancelled || WindowClosed || !Connection->IsOpen() || !NavigationError.isEmpty() ||
                   CurrentWatch.Seen.has_value();
        },
        WaitTimeoutMs);
    if (outcome == WaitOutcome::SourceGone)
        return std::nullopt;
    WaitMarks = nullptr;
    // The page may still answer this watch after the wait is over. Listing the id lets OnActivity
    // take that answer away.
    if (CurrentWatch.Command != 0)
        StaleCommands.append(CurrentWatch.Command);
    // Copied out before the reset. The checks that follow come first on purpose of the result: a
    // cancelled session or failed navigation gives nullopt even when marks were seen.
    const std::optional<PageSeen> seen = CurrentWatch.Seen;
    CurrentWatch = {};
    if (!CheckUsable())
        return std::nullopt;
    // Only OpenWindow clears this error, so further waits fail the same way until it is called
    // again.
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

// One step of the watch, run again at each check of the wait. It drops a watch whose document was
// replaced, takes a finished answer, or starts a watch in the current realm. A replaced watch
// falls through to the start, so one step can leave realm A and enter realm B.
void FirefoxSession::DriveWatch() {
    if (CurrentWatch.Seen || !WaitMarks)
        return;
    if (CurrentWatch.Command != 0) {
        // A destroyed realm is cleared in Current, so it differs here too, even before the next
        // document has arrived.
        if (CurrentWatch.DocumentNumber != Current.Number || CurrentWatch.Realm != Current.Realm) {
            // The document it watched has gone; its answer, if any, is of no use.
            StaleCommands.append(CurrentWatch.Command);
            CurrentWatch.Command = 0;
        } else if (const std::optional<BidiReply> reply = Connection->TakeReply(CurrentWatch.Command)) {
            // A failed watch is not started again in the same document; the wait runs to its limit.
            CurrentWatch.Command = 0;
            const std::optional<QJsonValue> value = reply->Ok ? Result(*reply) : std::nullopt;
            if (value && value->isObject()) {
                const QJsonObject found = value->toObject();
                PageSeen seen;
                seen.Found = true;
                // An answer from the watch is itself taken as proof of loaded content, whatever
                // the domContentLoaded event has told so far.
                seen.ContentLoaded = true;
                for (const QJsonValue& name : found.value(QStringLiteral("names")).toArray())
                    seen.Names.append(name.toString());
                seen.HasText = found.value(QStringLiteral("text")).toBool();
                CurrentWatch.Seen = seen;
            }
            return;
        }
    }
    // CurrentWatch.Realm outlives the answered command, and this comparison is what stops a second
    // watch in the same realm. An empty realm means there is no document to call into at the
    // moment.
    if (CurrentWatch.Command != 0 || AwaitingFirstDocument || Current.Realm.isEmpty() ||
        Current.Realm == CurrentWatch.Realm)
        return;
    const PageMarks& marks = *WaitMarks;
    // SubmittedDocument starts at -1, so names count before any submit. After a submit from
    // document 3, names in document 3 are ignored and those in document 4 count.
    const bool namesCount = !marks.NamesAfterSubmit || Current.Number > SubmittedDocument;
    const QStringList names = namesCount ? marks.Names : QStringList();
    // The page that sent the form, watched for names only: nothing to look for there.
    if (names.isEmpty() && marks.Text.isEmpty() && !marks.Names.isEmpty())
        return;
    // Posted without blocking, as the promise may settle much later. Each watch gets the full time
    // limit rather than the time left, so one started in a later document can outlast the wait.
    CurrentWatch.Command =
        Connection->Post(QStringLiteral("script.callFunction"),
                         CallParams(FirefoxScripts::WatchForMarks(),
                                    {FirefoxScripts::Argument(names), FirefoxScripts::Argument(marks.Text),
                                     FirefoxScripts::Argument(WaitTimeoutMs)},
                                    true));
    CurrentWatch.DocumentNumber = Current.Number;
    CurrentWatch.Realm = Current.Realm;
}

std::optional<int> FirefoxSession::CountByName(const QString& name) {
    const std::optional<QJsonValue> count =
        Call(FirefoxScripts::CountByName(), {FirefoxScripts::Argument(name)});
    if (!count)
        return std::nullopt;
    // Qt holds JSON numbers as doubles, so this accepts a whole count and rejects null or text.
    if (!count->isDouble()) {
        Failed(BrowserFailure::Other,
               QStringLiteral("the page gave no count of the elements named %1").arg(name));
        return std::nullopt;
    }
    return count->toInt();
}

std::optional<QString> FirefoxSession::ValueByName(const QString& name) {
    const std::optional<QJsonValue> value =
        Call(FirefoxScripts::ValueByName(), {FirefoxScripts::Argument(name)});
    if (!value)
        return std::nullopt;
    // An empty string is a valid value of an existing field; only an answer that is not a string
    // means the element is missing.
    if (!value->isString()) {
        Failed(BrowserFailure::NotFound, QStringLiteral("the page has no element named %1").arg(name));
        return std::nullopt;
    }
    return value->toString();
}

// The origin is checked here against the known document and passed to the script as well, which
// can answer "other-site". An answer other than the two words tested below counts as a missing
// element.
bool FirefoxSession::SetValueByName(const QString& name, const QString& value) {
    if (!CheckUsable() || !CheckOwnSite())
        return false;
    const std::optional<QJsonValue> done = Call(
        FirefoxScripts::SetValueByName(), {FirefoxScripts::Argument(name), FirefoxScripts::Argument(value),
                                           FirefoxScripts::Argument(OwnOrigin)});
    if (!done)
        return false;
    if (done->toString() == u"done")
        return true;
    if (done->toString() == u"other-site")
        return Failed(BrowserFailure::OtherSite, QStringLiteral("the page left %1").arg(OwnOrigin));
    return Failed(BrowserFailure::NotFound, QStringLiteral("the page has no element named %1").arg(name));
}

bool FirefoxSession::SubmitLoginForm(const QStringList& fieldNames) {
    if (!CheckUsable() || !CheckOwnSite())
        return false;
    // Noted before the call: the next page's events may come ahead of its answer.
    const int submittedBefore = SubmittedDocument;
    SubmittedDocument = Current.Number;
    const std::optional<QJsonValue> sent =
        Call(FirefoxScripts::SubmitLoginForm(),
             {FirefoxScripts::Argument(fieldNames), FirefoxScripts::Argument(OwnOrigin)});
    if (sent && sent->toString() == u"sent")
        return true;
    // Nothing is known to have been sent, so the earlier mark returns. Otherwise a wait with
    // NamesAfterSubmit would ignore the names in this document.
    SubmittedDocument = submittedBefore;
    if (!sent)
        return false;
    if (sent->toString() == u"other-site")
        return Failed(BrowserFailure::OtherSite, QStringLiteral("the page left %1").arg(OwnOrigin));
    return Failed(
        BrowserFailure::NotFound,
        QStringLiteral("no form holds a field named %1").arg(fieldNames.join(QStringLiteral(", "))));
}

std::optional<QString> FirefoxSession::PageText() {
    const std::optional<QJsonValue> text = Call(FirefoxScripts::PageText(), {});
    if (!text)
        return std::nullopt;
    if (!text->isString()) {
        Failed(BrowserFailure::Other, QStringLiteral("the page has no document"));
        return std::nullopt;
    }
    return text->toString();
}

std::optional<bool> FirefoxSession::ClickLinkByText(const QString& text) {
    // Trims the ends and joins runs of white space, so "  Get   file " is looked for as "Get
    // file".
    const std::optional<QJsonValue> clicked =
        Call(FirefoxScripts::ClickLinkByText(), {FirefoxScripts::Argument(text.simplified())});
    if (!clicked)
        return std::nullopt;
    return clicked->toBool();
}

// Empty means the first document has not come yet, while "null" means there is one without a
// usable origin.
QString FirefoxSession::Origin() const {
    if (AwaitingFirstDocument)
        return QString();
    const QString origin = WebOrigin::Of(Current.Origin);
    return origin.isEmpty() ? QStringLiteral("null") : origin;
}

void FirefoxSession::Cancel() {
    if (Cancelled)
        return;
    // Nothing resets this flag, so each later call that passes through CheckUsable fails too. It
    // is set before the signal so that the woken wait condition already sees it.
    Cancelled = true;
    // Wakes the wait that runs; the connection, shared with other windows, stays open.
    emit Connection->Activity();
}

// Returns false so that a bool method can record and return in one statement. A later success does
// not clear what is stored here.
bool FirefoxSession::Failed(BrowserFailure kind, const QString& error) {
    Failure = kind;
    Error = error;
    return false;
}

// The order decides which reason is reported when several hold: cancelling comes before a closed
// window, and that before an ended connection.
bool FirefoxSession::CheckUsable() {
    if (Cancelled)
        return Failed(BrowserFailure::Cancelled, QStringLiteral("cancelled"));
    if (WindowClosed)
        return Failed(BrowserFailure::WindowClosed, QStringLiteral("the browser window was closed"));
    if (!Connection->IsOpen())
        return Failed(BrowserFailure::BrowserEnded, Connection->Error());
    return true;
}

bool FirefoxSession::CheckOwnSite() {
    if (WindowContext.isEmpty())
        return Failed(BrowserFailure::Other, QStringLiteral("no browser window is open"));
    // An empty OwnOrigin is refused outright, since it could otherwise equal an empty origin of
    // the page. Requiring a realm makes CallParams target exactly the checked document, not
    // whatever the window shows.
    if (OwnOrigin.isEmpty() || AwaitingFirstDocument || Current.Realm.isEmpty() ||
        WebOrigin::Of(Current.Origin) != OwnOrigin)
        return Failed(BrowserFailure::OtherSite,
                      QStringLiteral("the page is on %1, not on %2").arg(Origin(), OwnOrigin));
    return true;
}

// Posts and blocks until the answer, the time limit or the end of the session's use. A nullopt
// after the wait has its reason recorded, except when the wait's source is gone.
std::optional<BidiReply> FirefoxSession::Command(const QString& method, const QJsonObject& params) {
    const int id = Connection->Post(method, params);
    // Ends early when the session is cancelled or its window goes, not only on the answer.
    const WaitOutcome outcome = WaitFor(
        Connection.get(), &BidiConnection::Activity,
        [this, id] {
            OnActivity();
            return Cancelled || WindowClosed || Connection->HasReply(id);
        },
        Config.CommandTimeoutMs);
    if (outcome == WaitOutcome::SourceGone)
        return std::nullopt;
    const std::optional<BidiReply> reply = Connection->TakeReply(id);
    if (!reply) {
        // The answer may still come; OnActivity then discards it. CheckUsable records a cancel or
        // a closed window itself, so the timeout text is used only when neither explains the
        // silence.
        StaleCommands.append(id);
        if (CheckUsable())
            Failed(BrowserFailure::Other,
                   QStringLiteral("the browser did not answer %1 in time").arg(method));
        return std::nullopt;
    }
    if (reply->Ok)
        return reply;
    // A command failed because the window or the connection went away says so.
    if (CheckUsable()) {
        // BiDi gives this code for a realm that no longer exists, which is what a call meets when
        // the page was replaced after its parameters were built.
        if (reply->Code == u"no such frame")
            Failed(BrowserFailure::OtherSite, QStringLiteral("the page moved on before the call reached it"));
        else
            Failed(BrowserFailure::Other, reply->Error);
    }
    return std::nullopt;
}

QJsonObject FirefoxSession::CallParams(const QString& function, const QJsonArray& arguments,
                                       bool awaitPromise) const {
    // In the document whose origin was checked: a page that has moved on fails the call.
    const QJsonObject target = !AwaitingFirstDocument && !Current.Realm.isEmpty()
                                   ? QJsonObject{{QStringLiteral("realm"), Current.Realm}}
                                   : QJsonObject{{QStringLiteral("context"), WindowContext}};
    // With ownership "none" the browser keeps no handle to the result, so nothing has to be
    // released afterwards.
    return {{QStringLiteral("functionDeclaration"), function},
            {QStringLiteral("arguments"), arguments},
            {QStringLiteral("awaitPromise"), awaitPromise},
            {QStringLiteral("target"), target},
            {QStringLiteral("resultOwnership"), QStringLiteral("none")}};
}

std::optional<QJsonValue> FirefoxSession::Call(const QString& function, const QJsonArray& arguments) {
    if (!CheckUsable())
        return std::nullopt;
    if (WindowContext.isEmpty()) {
        Failed(BrowserFailure::Other, QStringLiteral("no browser window is open"));
        return std::nullopt;
    }
    const auto reply = Command(QStringLiteral("script.callFunction"), CallParams(function, arguments, false));
    if (!reply)
        return std::nullopt;
    return Result(*reply);
}

std::optional<QJsonValue> FirefoxSession::Result(const BidiReply& reply) {
    // A command can be answered as Ok although the function threw; the type inside the result
    // tells the two apart.
    if (Text(reply.Result, "type") != u"success") {
        // Only the kind of error: its message could quote a value.
        const QString kind = reply.Result.value(QStringLiteral("exceptionDetails"))
                                 .toObject()
                                 .value(QStringLiteral("exception"))
                                 .toObject()
                                 .value(QStringLiteral("type"))
                                 .toString();
        Failed(BrowserFailure::Other, QStringLiteral("the page script failed (%1)").arg(kind));
        return std::nullopt;
    }
    const QJsonObject value = reply.Result.value(QStringLiteral("result")).toObject();
    if (Text(value, "type") != u"string") {
        Failed(BrowserFailure::Other, QStringLiteral("the page script gave no answer"));
        return std::nullopt;
    }
    // The functions answer in JSON; wrapped, so a plain string or number parses too.
    const QJsonDocument parsed =
        QJsonDocument::fromJson(QByteArray("[") + Text(value, "value").toUtf8() + QByteArray("]"));
    // The text 3 becomes [3] and gives 3. An empty text becomes [] with no element, and 1,2 would
    // give two, so both are refused.
    if (!parsed.isArray() || parsed.array().size() != 1) {
        Failed(BrowserFailure::Other, QStringLiteral("the page script gave no answer"));
        return std::nullopt;
    }
    return parsed.array().at(0);
}

// Only records state and never waits; the wait conditions and checks read it afterwards.
void FirefoxSession::OnEvent(const QString& method, const QJsonObject& params) {
    if (WindowContext.isEmpty())
        return;
    // This event names a realm but no context, so it has to be handled before the context filter.
    // When the old realm's end is told after the new one's start, the ids differ and Current
    // stays.
    if (method == QLatin1String("script.realmDestroyed")) {
        if (!Current.Realm.isEmpty() && Text(params, "realm") == Current.Realm)
            Current.Realm.clear();
        return;
    }
    // Drops events of other sessions' windows and of frames inside the page, which have contexts
    // of their own.
    if (Text(params, "context") != WindowContext)
        return;
    if (method == QLatin1String("browsingContext.contextDestroyed")) {
        WindowClosed = true;
    } else if (method == QLatin1String("script.realmCreated")) {
        // Workers and sandboxes have realms as well, and counting them would look like a new
        // document.
        if (Text(params, "type") != u"window" || params.contains(QStringLiteral("sandbox")))
            return;
        const QString origin = Text(params, "origin");
        // The blank page a new window starts with is not the page it was sent to.
        if (AwaitingFirstDocument && (origin.isEmpty() || origin == u"null"))
            return;
        AwaitingFirstDocument = false;
        // The first real document becomes number 1. The change of number and realm is what makes
        // DriveWatch leave its old watch.
        ++Current.Number;
        Current.Origin = origin;
        Current.Realm = Text(params, "realm");
        Current.ContentLoaded = false;
        NavigationCommitted = true;
    } else if (method == QLatin1String("browsingContext.domContentLoaded")) {
        // While the first document is awaited, this event belongs to the page shown before it.
        if (!AwaitingFirstDocument)
            Current.ContentLoaded = true;
    } else if (method == QLatin1String("browsingContext.navigationStarted")) {
        LatestNavigation = Text(params, "navigation");
        NavigationCommitted = false;
    } else if (method == QLatin1String("browsingContext.navigationFailed")) {
        // A navigation whose document came is no failure: a script moving on before the load
        // ends it so (and its successor starts only after this event).
        if (Text(params, "navigation") == LatestNavigation && !NavigationCommitted)
            NavigationError = QStringLiteral("the page could not be loaded");
    }
}

void FirefoxSession::OnActivity() {
    // Runs backwards so that removing an entry does not shift those still to be visited.
    for (qsizetype i = StaleCommands.size() - 1; i >= 0; --i) {
        if (Connection->TakeReply(StaleCommands.at(i)))
            StaleCommands.removeAt(i);
    }
    if (NavigateCommand == 0)
        return;
    const std::optional<BidiReply> reply = Connection->TakeReply(NavigateCommand);
    if (!reply)
        return;
    NavigateCommand = 0;
    // Keeps an error already set by the navigationFailed event rather than replacing it.
    if (!reply->Ok && NavigationError.isEmpty())
        NavigationError = QStringLiteral("the page could not be opened: ") + reply->Code;
}
