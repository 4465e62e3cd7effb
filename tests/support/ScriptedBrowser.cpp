/*
 * Plays a browser from scripted pages, with no process behind it. Create binds a session to the
 * next queued window; the session shows the window's login page until a login form is submitted,
 * and the page after it from then on. What a flow does is noted in the window, which the test
 * shares, so it can still be checked once the session is gone. A failing call leaves its kind and
 * text for LastFailure and LastError, and later successes do not clear them.
 */
#include "support/ScriptedBrowser.h"

#include "browser/core/WebOrigin.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace {

// The submit and cancel flags belong to one session, while page contents and counters live in the
// shared window. A second session on the same window therefore starts at the login page again, but
// finds the field values that the first one wrote.
class ScriptedSession : public BrowserSession {
public:
    explicit ScriptedSession(std::shared_ptr<ScriptedWindow> window) : Window(std::move(window)) {}

    bool OpenWindow(const QString& url) override {
        Window->OpenedUrls.append(url);
        // Kept even when opening fails: Origin falls back to this address, and Writable compares
        // the shown site with it.
        OpenedUrl = url;
        if (Window->OpenFails != BrowserFailure::None)
            return Fail(Window->OpenFails, QStringLiteral("window not opened"));
        return true;
    }

    std::optional<PageSeen> WaitForPage(const PageMarks& marks, int timeoutMs) override {
        // A cancel lasts for the rest of the session, so a wait begun after it fails at once
        // without running an event loop.
        if (Cancelled) {
            Fail(BrowserFailure::Cancelled, QStringLiteral("cancelled"));
            return std::nullopt;
        }
        const ScriptedPage& page = Shown();
        // With LoadMs 50 and a limit of 3000 the loop ends after 50 ms; if the page never comes,
        // it ends after 3000. LoadMs is not held against the limit, so 5000 with a limit of 3000
        // still counts as a page that came.
        const bool comes = page.Loads && page.HasDocument;
        QEventLoop loop;
        Loop = &loop;
        // Runs from inside exec, when Loop is already set, so the callback can call Cancel and end
        // this wait early.
        if (page.WhileLoading)
            QTimer::singleShot(0, &loop, page.WhileLoading);
        QTimer::singleShot(comes ? page.LoadMs : timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        Loop = nullptr;
        // Checked again because the loop may have been ended by Cancel; a cancel takes precedence
        // over the page's scripted failure.
        if (Cancelled) {
            Fail(BrowserFailure::Cancelled, QStringLiteral("cancelled"));
            return std::nullopt;
        }
        if (page.WaitFails != BrowserFailure::None) {
            Fail(page.WaitFails, QStringLiteral("scripted failure"));
            return std::nullopt;
        }
        PageSeen seen;
        // A page that never comes is no failure: the caller gets a result with Found false, and
        // ContentLoaded tells whether there was a document at all.
        seen.ContentLoaded = page.HasDocument;
        if (!comes)
            return seen;
        // With NamesAfterSubmit set, fields of the login page do not count as marks, so a name
        // that both pages hold is reported only once the form was sent.
        if (!marks.NamesAfterSubmit || AfterSubmit) {
            for (const QString& name : marks.Names) {
                if (page.Fields.contains(name))
                    seen.Names.append(name);
            }
        }
        seen.HasText = !marks.Text.isEmpty() && page.Text.contains(marks.Text);
        // The text or any single name is enough. Marks with neither ask only for a loaded page, so
        // they are found as soon as it comes.
        seen.Found = seen.HasText || !seen.Names.isEmpty() || (marks.Names.isEmpty() && marks.Text.isEmpty());
        return seen;
    }

    // A scripted page sends nowhere but its own site.
    bool GuardRequests(const QStringList&) override { return true; }
    QString BlockedSite() const override { return QString(); }
    int DocumentsLoaded() const override { return AfterSubmit ? 2 : 1; }
    void EndGuard() override {}
    std::optional<QStringList> FormTargets(const QStringList&) override {
        if (!Readable())
            return std::nullopt;
        return QStringList{Origin()};
    }

    std::optional<int> CountByName(const QString& name) override {
        if (!Readable())
            return std::nullopt;
        return Shown().Fields.contains(name) ? 1 : 0;
    }

    std::optional<QString> ValueByName(const QString& name) override {
        // A missing field gives nullopt without recording a failure, unlike SetValueByName, which
        // reports NotFound.
        if (!Readable() || !Shown().Fields.contains(name))
            return std::nullopt;
        return Shown().Fields.value(name);
    }

    bool SetValueByName(const QString& name, const QString& value) override {
        if (!Writable())
            return false;
        if (!Shown().Fields.contains(name))
            return Fail(BrowserFailure::NotFound, QStringLiteral("no such field"));
        Shown().Fields[name] = value;
        Window->Writes.append(name + u'=' + value);
        return true;
    }

    bool SubmitLoginForm(const QStringList& fieldNames) override {
        if (!Writable())
            return false;
        // One of the names is enough: for "id" and "pw", a page holding only "id" still submits,
        // provided its fields are in a form.
        bool holds = false;
        for (const QString& name : fieldNames)
            holds = holds || Shown().Fields.contains(name);
        if (!holds || !Shown().FieldsInForm)
            return Fail(BrowserFailure::NotFound, QStringLiteral("no form"));
        ++Window->Submits;
        AfterSubmit = true;
        return true;
    }

    std::optional<QString> PageText() override {
        if (!Readable())
            return std::nullopt;
        return Shown().Text;
    }

    QString Origin() const override {
        const QString& shown = Shown().Origin;
        return shown.isEmpty() ? WebOrigin::Of(OpenedUrl) : shown;
    }

    void Cancel() override {
        Cancelled = true;
        ++Window->Cancels;
        // Loop is set only while WaitForPage runs; at other times the flag alone makes the next
        // call fail.
        if (Loop)
            Loop->quit();
    }

    BrowserFailure LastFailure() const override { return Failure; }
    QString LastError() const override { return Error; }

private:
    ScriptedPage& Shown() const { return AfterSubmit ? Window->AfterLogin : Window->Login; }

    bool Readable() {
        if (Cancelled)
            return Fail(BrowserFailure::Cancelled, QStringLiteral("cancelled"));
        // Fail returns false, so the right-hand side both records the reason and yields the
        // result.
        return Shown().HasDocument || Fail(BrowserFailure::Other, QStringLiteral("no document"));
    }
    // Reading works on whatever site is shown, but writing and submitting also need the shown
    // origin to match the address opened. Readable goes first, so a cancel or a missing document
    // is reported rather than OtherSite.
    bool Writable() {
        if (!Readable())
            return false;
        return WebOrigin::Matches(Origin(), OpenedUrl) ||
               Fail(BrowserFailure::OtherSite, QStringLiteral("other site"));
    }
    bool Fail(BrowserFailure kind, const QString& error) {
        Failure = kind;
        Error = error;
        return false;
    }

    std::shared_ptr<ScriptedWindow> Window;
    QString OpenedUrl;
    bool AfterSubmit = false;
    bool Cancelled = false;
    QPointer<QEventLoop> Loop;
    BrowserFailure Failure = BrowserFailure::None;
    QString Error;
};

} // namespace

QString ScriptedWindow::Written(const QString& name) const {
    const QString prefix = name + u'=';
    // Searched from the end so that the latest write wins: after "id=a" and "id=b" the result is
    // "b". The "=" in the prefix keeps "id" from matching "id2=x".
    for (auto write = Writes.crbegin(); write != Writes.crend(); ++write) {
        if (write->startsWith(prefix))
            return write->mid(prefix.size());
    }
    return QString();
}

std::unique_ptr<BrowserSession> ScriptedBrowser::Create() {
    // Counted before the queue is looked at, so attempts that find no window count too.
    ++Creates;
    if (Windows.empty())
        return nullptr;
    std::shared_ptr<ScriptedWindow> window = Windows.front();
    Windows.pop_front();
    return std::make_unique<ScriptedSession>(std::move(window));
}

std::shared_ptr<ScriptedWindow> ScriptedBrowser::AddWindow(QMap<QString, QString> loginFields) {
    auto window = std::make_shared<ScriptedWindow>();
    window->Login.Fields = std::move(loginFields);
    // The queue and the caller hold the same window, so a test can go on scripting its pages after
    // this call.
    Windows.push_back(window);
    return window;
}
