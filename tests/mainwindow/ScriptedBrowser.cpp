/*
 * Plays browser windows from a script, so that code which fills login pages can be tested without
 * a real browser. A test queues pages with AddPage; Create takes the front one, and the session
 * follows its settings and records in it what was done. Test, factory and session share the page,
 * so it can be changed during a run and read after the session is gone. OpenWindow must come
 * first, as SetValueByName compares the page's origin with the opened address.
 */
#include "mainwindow/ScriptedBrowser.h"

#include "platform/browser/WebOrigin.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace {

class ScriptedSession : public BrowserSession {
public:
    explicit ScriptedSession(std::shared_ptr<ScriptedPage> page) : Page(std::move(page)) {}

    bool OpenWindow(const QString& url) override {
        if (Page->Cancelled || !Page->Opens)
            return Fail(BrowserFailure::Other, QStringLiteral("window not opened"));
        Page->OpenedUrl = url;
        // A test that sets Origin beforehand plays a site that sent the browser elsewhere;
        // SetValueByName then refuses to write.
        if (Page->Origin.isEmpty())
            Page->Origin = WebOrigin::Of(url);
        return true;
    }

    std::optional<PageSeen> WaitForPage(const PageMarks& marks, int timeoutMs) override {
        QEventLoop loop;
        // Lets Cancel, called from an event handled during the wait, end this loop.
        Loop = &loop;
        if (Page->WhileLoading)
            QTimer::singleShot(0, &loop, Page->WhileLoading);
        QTimer::singleShot(Page->Loads ? Page->LoadMs : timeoutMs, &loop, &QEventLoop::quit);
        // A quit() before exec() has no effect, so a session already cancelled must not enter the
        // loop.
        if (!Page->Cancelled)
            loop.exec();
        Loop = nullptr;
        Page->LoadWaitEnded = true;
        // Tested before WaitFails, so a cancelled wait reports Cancelled even when another failure
        // is scripted.
        if (Page->Cancelled) {
            Fail(BrowserFailure::Cancelled, QStringLiteral("cancelled"));
            return std::nullopt;
        }
        if (Page->WaitFails != BrowserFailure::None) {
            Fail(Page->WaitFails, QStringLiteral("scripted failure"));
            return std::nullopt;
        }
        PageSeen seen;
        seen.ContentLoaded = Page->HasDocument;
        if (!Page->Loads || !Page->HasDocument)
            return seen;
        for (const QString& name : marks.Names) {
            if (Page->Fields.contains(name))
                seen.Names.append(name);
        }
        // One matching name is enough: marks login and passwd on a page with login alone give
        // Names = {login} and Found = true. Without marks, the loaded document itself counts as
        // found.
        seen.Found = !seen.Names.isEmpty() || marks.Names.isEmpty();
        return seen;
    }

    std::optional<int> CountByName(const QString& name) override {
        if (!Usable())
            return std::nullopt;
        return Page->Fields.contains(name) ? 1 : 0;
    }

    std::optional<QString> ValueByName(const QString& name) override {
        if (!Usable() || !Page->Fields.contains(name))
            return std::nullopt;
        return Page->Fields.value(name);
    }

    bool SetValueByName(const QString& name, const QString& value) override {
        if (!Usable())
            return false;
        if (!WebOrigin::Matches(Page->Origin, Page->OpenedUrl))
            return Fail(BrowserFailure::OtherSite, QStringLiteral("other site"));
        if (!Page->Fields.contains(name))
            return Fail(BrowserFailure::NotFound, QStringLiteral("no such field"));
        Page->Fields[name] = value;
        Page->Writes.append(name + u'=' + value);
        return true;
    }

    bool SubmitLoginForm(const QStringList&) override {
        return Fail(BrowserFailure::Other, QStringLiteral("the launcher never submits"));
    }
    std::optional<QString> PageText() override { return std::nullopt; }
    QString Origin() const override { return Page->Loads ? Page->Origin : QString(); }

    void Cancel() override {
        // Set before the quit, so that WaitForPage sees it as soon as its loop returns.
        Page->Cancelled = true;
        if (Loop)
            Loop->quit();
    }

    BrowserFailure LastFailure() const override { return Failure; }
    QString LastError() const override { return Error; }

private:
    bool Usable() {
        if (Page->Cancelled)
            return Fail(BrowserFailure::Cancelled, QStringLiteral("cancelled"));
        return Page->HasDocument || Fail(BrowserFailure::Other, QStringLiteral("no document"));
    }
    // Returns false every time, so a bool method can record the failure and return in one
    // statement.
    bool Fail(BrowserFailure kind, const QString& error) {
        Failure = kind;
        Error = error;
        return false;
    }

    std::shared_ptr<ScriptedPage> Page;
    QPointer<QEventLoop> Loop;
    BrowserFailure Failure = BrowserFailure::None;
    QString Error;
};

} // namespace

std::unique_ptr<BrowserSession> ScriptedBrowser::Create() {
    // Also counts the calls that find no page left and return null.
    ++Creates;
    if (Pages.empty())
        return nullptr;
    std::shared_ptr<ScriptedPage> page = Pages.front();
    Pages.pop_front();
    Created.push_back(page);
    return std::make_unique<ScriptedSession>(page);
}

std::shared_ptr<ScriptedPage> ScriptedBrowser::AddPage(QMap<QString, QString> fields) {
    auto page = std::make_shared<ScriptedPage>();
    page->Fields = std::move(fields);
    Pages.push_back(page);
    return page;
}
