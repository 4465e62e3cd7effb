/*
 * Runs the protocol-independent part of a page flow: opening a window, waiting for marks, reading
 * and filling fields, sending a form and guarding requests. Calls go to the page as scripts
 * through Run, while WaitForPage posts a watch script and takes its answer as the connection shows
 * activity. Everything hangs on Current, the main frame's present document: its number tells which
 * document was filled or has sent a form, and its script context tells whether a watch is still
 * valid. Cancellation, a blocked origin, a closed window and a lost connection are checked before
 * each script and again after a wait.
 */
#include "browser/core/PageFlowSession.h"

#include "browser/core/WebOrigin.h"

#include <QJsonArray>
#include <QJsonObject>

bool PageFlowSession::OpenWindow(const QString& url) {
    if (!CheckUsable())
        return false;
    // Each opening sets a new own origin, but origins allowed earlier stay in AllowedOrigins.
    OwnOrigin = WebOrigin::Of(url);
    if (!AllowedOrigins.contains(OwnOrigin))
        AllowedOrigins.prepend(OwnOrigin);
    // Set before the window is made, so that a page it shows before the requested one is not taken
    // for it: meanwhile Origin is empty, DocumentsLoaded is 0 and no watch is posted.
    AwaitingFirstDocument = true;
    if (!HasWindow() && !CreateWindow())
        return false;
    // An error left from an earlier navigation would end the next wait at once.
    NavigationError.clear();
    Navigate(url);
    return true;
}

std::optional<PageSeen> PageFlowSession::WaitForPage(const PageMarks& marks, int timeoutMs) {
    if (!CheckUsable())
        return std::nullopt;
    if (!HasWindow()) {
        Failed(BrowserFailure::Other, QStringLiteral("ブラウザのウィンドウが開いていません。"));
        return std::nullopt;
    }
    // Points at the caller's marks, so it is valid only during this wait and is cleared after it.
    WaitMarks = &marks;
    WaitTimeoutMs = std::max(0, timeoutMs);
    CurrentWatch = {};
    const WaitOutcome outcome = WaitForActivity(
        [this] {
            // Must run before the conditions are read: it takes the answer that sets Seen and
            // posts a new watch when the document has changed.
            DriveWatch();
            return Cancelled || WindowClosed || !ConnectionOpen() || !NavigationError.isEmpty() ||
                   !BlockedOrigin.isEmpty() || CurrentWatch.Seen.has_value();
        },
        WaitTimeoutMs);
    // The connection was destroyed during the wait, so this returns before touching any member.
    if (outcome == WaitOutcome::SourceGone)
        return std::nullopt;
    WaitMarks = nullptr;
    // The wait can end with its watch unanswered, and once CurrentWatch is reset nobody would take
    // that answer.
    if (CurrentWatch.Command != 0)
        Forget(CurrentWatch.Command);
    const std::optional<PageSeen> seen = CurrentWatch.Seen;
    CurrentWatch = {};
    // Comes before the result is used, so a cancellation or a blocked request wins over marks that
    // were found.
    if (!CheckUsable())
        return std::nullopt;
    if (!NavigationError.isEmpty()) {
        Failed(BrowserFailure::PageFailed, NavigationError);
        return std::nullopt;
    }
    if (seen)
        return seen;
    PageSeen timedOut;
    // While the first document is awaited, Current does not describe the requested page, so its
    // loaded state does not count.
    timedOut.ContentLoaded = !AwaitingFirstDocument && Current.ContentLoaded;
    return timedOut;
}

// Keeps at most one watch under way, in the current document. If a watch was posted in context A
// and the frame moves on to B, the first branch drops it and the code below posts another for B in
// the same pass.
void PageFlowSession::DriveWatch() {
    if (CurrentWatch.Seen || !WaitMarks)
        return;
    if (CurrentWatch.Command != 0) {
        std::optional<QJsonValue> value;
        if (CurrentWatch.DocumentNumber != Current.Number || CurrentWatch.Context != Current.Context) {
            // The document it watched has gone; its answer, if any, is of no use.
            Forget(CurrentWatch.Command);
            CurrentWatch.Command = 0;
        } else if (TakeCallAnswer(CurrentWatch.Command, &value)) {
            // A failed watch is not started again in the same document; the wait runs to its limit.
            CurrentWatch.Command = 0;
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
    // Context outlives the answer: after a failed watch Command is 0 but Context still equals the
    // current one, and that is what prevents a second try in the same document.
    if (CurrentWatch.Command != 0 || AwaitingFirstDocument || Current.Context.isEmpty() ||
        Current.Context == CurrentWatch.Context)
        return;
    const PageMarks& marks = *WaitMarks;
    // With a form sent from document 3, names count from document 4 on; the text is looked for in
    // either.
    const bool namesCount = !marks.NamesAfterSubmit || Current.Number > SubmittedDocument;
    const QStringList names = namesCount ? marks.Names : QStringList();
    // The page that sent the form, watched for names only: nothing to look for there.
    if (names.isEmpty() && marks.Text.isEmpty() && !marks.Names.isEmpty())
        return;
    // The script is given the whole limit even when part of the wait has passed, so it can outlast
    // the wait; WaitForPage then forgets it.
    CurrentWatch.Command = PostCall(PageScripts::WatchForMarks(names, marks.Text, WaitTimeoutMs));
    CurrentWatch.DocumentNumber = Current.Number;
    CurrentWatch.Context = Current.Context;
}

std::optional<int> PageFlowSession::CountByName(const QString& name) {
    const std::optional<QJsonValue> count = Run(PageScripts::CountByName(name));
    if (!count)
        return std::nullopt;
    // Qt reports every JSON number as a double, whole ones included.
    if (!count->isDouble()) {
        Failed(BrowserFailure::Other,
               QStringLiteral("ページから %1 という名前の要素の数を得られませんでした。").arg(name));
        return std::nullopt;
    }
    return count->toInt();
}

std::optional<QString> PageFlowSession::ValueByName(const QString& name) {
    const std::optional<QJsonValue> value = Run(PageScripts::ValueByName(name));
    if (!value)
        return std::nullopt;
    // An element with an empty value still gives a string, so only a non-string answer means that
    // there is no such element.
    if (!value->isString()) {
        Failed(BrowserFailure::NotFound,
               QStringLiteral("ページに %1 という名前の要素がありません。").arg(name));
        return std::nullopt;
    }
    return value->toString();
}

bool PageFlowSession::SetValueByName(const QString& name, const QString& value) {
    if (!CheckUsable() || !CheckOwnSite())
        return false;
    // Noted before the script runs: the value may be in the page whatever its answer.
    FilledDocument = Current.Number;
    // The own origin goes along although it was just checked: the frame may navigate before the
    // script runs, which then answers "other-site".
    const std::optional<QJsonValue> done = Run(PageScripts::SetValueByName(name, value, OwnOrigin));
    if (!done)
        return false;
    if (done->toString() == u"done")
        return true;
    if (done->toString() == u"other-site")
        return Failed(BrowserFailure::OtherSite,
                      QStringLiteral("ページが %1 から離れました。").arg(OwnOrigin));
    return Failed(BrowserFailure::NotFound,
                  QStringLiteral("ページに %1 という名前の要素がありません。").arg(name));
}

bool PageFlowSession::SubmitLoginForm(const QStringList& fieldNames) {
    if (!CheckUsable() || !CheckOwnSite())
        return false;
    // Noted before the script runs: the next page's events may come ahead of its answer.
    const int submittedBefore = SubmittedDocument;
    SubmittedDocument = Current.Number;
    const std::optional<QJsonValue> sent =
        Run(PageScripts::SubmitLoginForm(fieldNames, OwnOrigin, AllowedOrigins));
    if (sent && sent->toString() == u"sent")
        return true;
    // Any outcome but "sent" brings the earlier number back. If the last form went from document 2
    // and this one is refused in document 4, the names in document 4 count again for a
    // NamesAfterSubmit wait.
    SubmittedDocument = submittedBefore;
    if (!sent)
        return false;
    // "foreign " is eight characters with its space, so mid(8) leaves just the detail for
    // LastError.
    if (sent->toString().startsWith(QStringLiteral("foreign ")))
        return Failed(BrowserFailure::ForeignForm, sent->toString().mid(8));
    if (sent->toString() == u"other-site")
        return Failed(BrowserFailure::OtherSite,
                      QStringLiteral("ページが %1 から離れました。").arg(OwnOrigin));
    return Failed(BrowserFailure::NotFound, QStringLiteral("%1 という名前の欄を含むフォームがありません。")
                                                .arg(fieldNames.join(QStringLiteral(", "))));
}

bool PageFlowSession::GuardRequests(const QStringList& origins) {
    if (!CheckUsable())
        return false;
    // Origins are only ever added, so a changed size is enough to tell that a running guard must
    // be widened.
    const qsizetype known = AllowedOrigins.size();
    for (const QString& origin : origins) {
        const QString allowed = WebOrigin::Of(origin);
        if (!allowed.isEmpty() && !AllowedOrigins.contains(allowed))
            AllowedOrigins.append(allowed);
    }
    if (GuardOn) {
        if (AllowedOrigins.size() != known)
            GuardWidened();
        return true;
    }
    if (!StartGuard()) {
        // If the session became unusable meanwhile, CheckUsable has noted that more exact reason,
        // which the general message must not replace.
        if (CheckUsable())
            Failed(BrowserFailure::Other, QStringLiteral("ブラウザの通信を見張れませんでした。"));
        return false;
    }
    GuardOn = true;
    return true;
}

namespace {

// How long a caught window may take to close before its guard ends all the same.
constexpr int CloseLimitMs = 5000;

} // namespace

void PageFlowSession::EndGuard() {
    if (!GuardOn)
        return;
    if (!ConnectionOpen()) {
        GuardOn = false;
        return;
    }
    // A page caught sending elsewhere that still holds what was filled in it would try again once
    // unguarded: it goes first, with the windows it opened, and what it sends while closing is
    // still judged (and failed) as under the guard.
    if (!BlockedOrigin.isEmpty() && FilledDocument == Current.Number && !WindowClosed) {
        // Only the document that was filled matters: filled as number 3 with number 4 now showing,
        // the windows stay open.
        CloseGuardedWindows();
        // The window goes last: once it has, the guard may end.
        WaitForActivity([this] { return WindowClosed || !ConnectionOpen(); }, CloseLimitMs);
        // Ended meanwhile by the flow's own end.
        if (!GuardOn)
            return;
    }
    GuardOn = false;
    // Asked again because the connection may have ended during the wait above.
    if (ConnectionOpen())
        StopGuard();
}

namespace {

// The address without its query and fragment, which may hold anything a page put there (a value
// it read, in any characters) and say nothing of the site; a WebSocket's as its http twin, so that
// a site is named alike whichever way it was reached.
QString SiteAddress(const QString& url) {
    QString address = url.section(u'#', 0, 0).section(u'?', 0, 0);
    // Only the first two letters change, so "ws:" becomes "http:" and "wss:" becomes "https:".
    if (address.startsWith(QStringLiteral("ws"), Qt::CaseInsensitive))
        address.replace(0, 2, QStringLiteral("http"));
    return address;
}

} // namespace

// An address that starts with http but yields no origin is refused, so one that cannot be parsed
// does not pass as harmless.
bool PageFlowSession::Allows(const QString& url) const {
    const QString address = SiteAddress(url);
    const QString origin = WebOrigin::Of(address);
    // What has no web origin (data:, blob: of the page, about:) reaches no other site.
    if (origin.isEmpty())
        return !address.startsWith(QStringLiteral("http"), Qt::CaseInsensitive);
    return AllowedOrigins.contains(origin);
}

void PageFlowSession::NoteBlocked(const QString& url) {
    if (BlockedOrigin.isEmpty()) {
        const QString origin = WebOrigin::Of(SiteAddress(url));
        // BlockedOrigin must not stay empty, since empty means that nothing was blocked; without a
        // web origin the scheme and its colon stand in. Later calls keep the first site.
        BlockedOrigin = origin.isEmpty() ? url.section(u':', 0, 0) + u':' : origin;
    }
}

int PageFlowSession::DocumentsLoaded() const {
    if (AwaitingFirstDocument)
        return 0;
    // The current document counts only once its content has loaded: number 3 still loading gives
    // 2.
    return Current.ContentLoaded ? Current.Number : Current.Number - 1;
}

std::optional<QStringList> PageFlowSession::FormTargets(const QStringList& fieldNames) {
    const std::optional<QJsonValue> targets = Run(PageScripts::FormTargets(fieldNames));
    if (!targets)
        return std::nullopt;
    QStringList origins;
    // Keeps the order of first appearance and drops repeats; an answer that is not an array gives
    // an empty list.
    for (const QJsonValue& origin : targets->toArray()) {
        if (!origins.contains(origin.toString()))
            origins.append(origin.toString());
    }
    return origins;
}

std::optional<QString> PageFlowSession::PageText() {
    const std::optional<QJsonValue> text = Run(PageScripts::PageText());
    if (!text)
        return std::nullopt;
    if (!text->isString()) {
        Failed(BrowserFailure::Other, QStringLiteral("ページの内容がありません。"));
        return std::nullopt;
    }
    return text->toString();
}

std::optional<bool> PageFlowSession::ClickLinkByText(const QString& text) {
    const std::optional<QJsonValue> clicked = Run(PageScripts::ClickLinkByText(text));
    if (!clicked)
        return std::nullopt;
    // False means that the page ran the script without reporting a click, while nullopt means that
    // the call itself failed.
    return clicked->toBool();
}

QString PageFlowSession::Origin() const {
    if (AwaitingFirstDocument)
        return QString();
    const QString origin = WebOrigin::Of(Current.Origin);
    return origin.isEmpty() ? QStringLiteral("null") : origin;
}

void PageFlowSession::Cancel() {
    if (Cancelled)
        return;
    // Set before the wake-up, so that the wait finds it when it checks its conditions again.
    Cancelled = true;
    WakeForCancel();
}

bool PageFlowSession::Failed(BrowserFailure kind, const QString& error) {
    // Returns false so that callers can note a failure and leave in one statement. A later success
    // does not clear it, so it is meaningful only after a call that failed.
    Failure = kind;
    Error = error;
    return false;
}

// The order decides which reason is reported. Blocked comes before WindowClosed because EndGuard
// may close a caught window, and the caller should still learn of the blocked site.
bool PageFlowSession::CheckUsable() {
    if (Cancelled)
        return Failed(BrowserFailure::Cancelled, QStringLiteral("cancelled"));
    if (!BlockedOrigin.isEmpty())
        return Failed(BrowserFailure::Blocked, BlockedOrigin);
    if (WindowClosed)
        return Failed(BrowserFailure::WindowClosed, QStringLiteral("ブラウザのウィンドウが閉じられました。"));
    if (!ConnectionOpen())
        return Failed(BrowserFailure::BrowserEnded, ConnectionError());
    return true;
}

bool PageFlowSession::CheckOwnSite() {
    if (!HasWindow())
        return Failed(BrowserFailure::Other, QStringLiteral("ブラウザのウィンドウが開いていません。"));
    // The document and its script context must both be at the own origin. The test for an empty
    // OwnOrigin is needed because two addresses without an origin would otherwise compare as
    // equal.
    if (OwnOrigin.isEmpty() || AwaitingFirstDocument || Current.Context.isEmpty() ||
        WebOrigin::Of(Current.Origin) != OwnOrigin || WebOrigin::Of(Current.ContextOrigin) != OwnOrigin)
        return Failed(BrowserFailure::OtherSite,
                      QStringLiteral("ページが %2 ではなく %1 にあります。").arg(Origin(), OwnOrigin));
    return true;
}

std::optional<QJsonValue> PageFlowSession::Run(const PageCall& call) {
    // Does not ask for the own site, so reading calls work on whatever origin the window shows;
    // calls that write or send check it themselves first.
    if (!CheckUsable())
        return std::nullopt;
    if (!HasWindow()) {
        Failed(BrowserFailure::Other, QStringLiteral("ブラウザのウィンドウが開いていません。"));
        return std::nullopt;
    }
    return RunCall(call);
}

void PageFlowSession::DropStaleReplies() {
    // Goes backwards so that removing an entry does not shift those still to be visited. Commands
    // without a reply yet stay listed for the next call.
    for (qsizetype i = StaleCommands.size() - 1; i >= 0; --i) {
        if (DropReply(StaleCommands.at(i)))
            StaleCommands.removeAt(i);
    }
}
