/*
 * Plays a browser session from a ScriptedSite held by reference: the same struct says what the
 * pages show and records what the caller did, so the record outlives the session. A session starts
 * on the login page, and a successful SubmitLoginForm moves it to the result page for good. Cancel
 * sets a flag that makes later waits, reads and writes fail, and ends a wait that is hanging at
 * that moment.
 */
#include "ScriptedBrowser.h"

#include "platform/browser/WebOrigin.h"

#include <QEventLoop>
#include <QTimer>

bool ScriptedSession::OpenWindow(const QString& url) {
    Site.OpenedUrls.append(url);
    OpenedOrigin = WebOrigin::Of(url);
    if (Site.OpenFails)
        return Fail(BrowserFailure::WindowClosed, QStringLiteral("cannot open"));
    return true;
}

std::optional<PageSeen> ScriptedSession::WaitForPage(const PageMarks& marks, int timeoutMs) {
    if (Cancelled) {
        Fail(BrowserFailure::Cancelled, QStringLiteral("cancelled"));
        return std::nullopt;
    }
    const int wait = Waits++;
    PageSeen seen;
    if (wait == Site.HangingWait) {
        // The nested loop keeps events running, so Cancel can be called from one of them while
        // this call waits. Hanging is a QPointer and turns null when the loop goes out of scope,
        // so a later Cancel finds nothing to quit.
        QEventLoop loop;
        Hanging = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        if (Cancelled) {
            Fail(BrowserFailure::Cancelled, QStringLiteral("cancelled"));
            return std::nullopt;
        }
        // Running out of time is no failure here: the caller gets a PageSeen with nothing filled
        // in, and LastFailure stays as it was.
        return seen;
    }
    if (wait == Site.FailingWait) {
        Fail(Site.WaitFailure, QStringLiteral("scripted failure"));
        return std::nullopt;
    }
    seen.ContentLoaded = true;
    // With NamesAfterSubmit the fields of the login page do not count, so the page just left is
    // not taken for the one awaited.
    if (FieldsShown() && (!marks.NamesAfterSubmit || OnResultPage)) {
        for (const QString& name : marks.Names) {
            if (Site.LoginFields.contains(name))
                seen.Names.append(name);
        }
    }
    // QString::contains is true for an empty text, so without the first test a wait for names
    // alone would count as found on every page.
    seen.HasText = !marks.Text.isEmpty() && PageText().value_or(QString()).contains(marks.Text);
    seen.Found = seen.HasText || !seen.Names.isEmpty();
    return seen;
}

std::optional<int> ScriptedSession::CountByName(const QString& name) {
    if (Cancelled)
        return std::nullopt;
    return FieldsShown() ? static_cast<int>(Site.LoginFields.count(name)) : 0;
}

std::optional<QString> ScriptedSession::ValueByName(const QString& name) {
    if (Cancelled || !Site.Values.contains(name))
        return std::nullopt;
    return Site.Values.value(name);
}

bool ScriptedSession::SetValueByName(const QString& name, const QString& value) {
    if (Cancelled)
        return Fail(BrowserFailure::Cancelled, QStringLiteral("cancelled"));
    if (!WebOrigin::Matches(Origin(), OpenedOrigin))
        return Fail(BrowserFailure::OtherSite, QStringLiteral("other site"));
    if (!FieldsShown() || !Site.LoginFields.contains(name))
        return Fail(BrowserFailure::NotFound, QStringLiteral("no field"));
    Site.Values.insert(name, value);
    return true;
}

bool ScriptedSession::SubmitLoginForm(const QStringList& fieldNames) {
    if (Cancelled)
        return Fail(BrowserFailure::Cancelled, QStringLiteral("cancelled"));
    if (!WebOrigin::Matches(Origin(), OpenedOrigin))
        return Fail(BrowserFailure::OtherSite, QStringLiteral("other site"));
    // One known name is enough: {"login", "other"} passes with the default fields, while an empty
    // list is refused.
    bool holds = false;
    for (const QString& name : fieldNames)
        holds = holds || Site.LoginFields.contains(name);
    if (!holds || Site.FieldsOutsideForm)
        return Fail(BrowserFailure::NotFound, QStringLiteral("no form"));
    ++Site.Submits;
    OnResultPage = true;
    return true;
}

std::optional<QString> ScriptedSession::PageText() {
    if (Cancelled)
        return std::nullopt;
    return OnResultPage ? Site.ResultText : Site.LoginText;
}

QString ScriptedSession::Origin() const {
    const QString& shown = OnResultPage ? Site.ResultOrigin : Site.LoginOrigin;
    return shown.isEmpty() ? OpenedOrigin : shown;
}

void ScriptedSession::Cancel() {
    Cancelled = true;
    ++Site.Cancels;
    if (Hanging)
        Hanging->quit();
}

bool ScriptedSession::Fail(BrowserFailure kind, const QString& error) {
    Failure = kind;
    Error = error;
    return false;
}

std::unique_ptr<BrowserSession> ScriptedFactory::Create() {
    if (NoBrowser)
        return nullptr;
    ++Site.Sessions;
    return std::make_unique<ScriptedSession>(Site);
}
