#pragma once

#include "browser/core/BrowserSession.h"
#include "browser/core/EventWait.h"
#include "browser/core/PageScripts.h"

#include <QJsonValue>
#include <QList>
#include <functional>

// What a window's flow needs of any browser driver, whatever its protocol: the readiness wait,
// the same-origin checks before a value is written or a form sent, and the failure kinds. A
// driver follows its window's main frame through the protocol's events into Current (each
// document it commits, the document's script context, its DOM content loaded, a failed
// navigation, the window closing) and runs PageCalls in the current context; the rest is here.
//
// A wait calls a watch (a mutation observer) in the current document and moves it on to each new
// document; writes run in the context whose origin was checked, so a page that moves away in
// between gets nothing. Waits run a local event loop and end on events (the watch's answer, a
// navigation failing, the window closing, the connection dropping, Cancel); nothing is polled.
// Values appear in no error text.
class PageFlowSession : public BrowserSession {
public:
    bool OpenWindow(const QString& url) override;
    std::optional<PageSeen> WaitForPage(const PageMarks& marks, int timeoutMs) override;
    std::optional<int> CountByName(const QString& name) override;
    std::optional<QString> ValueByName(const QString& name) override;
    bool SetValueByName(const QString& name, const QString& value) override;
    bool SubmitLoginForm(const QStringList& fieldNames) override;
    bool GuardRequests(const QStringList& origins) override;
    void EndGuard() override;
    std::optional<QStringList> FormTargets(const QStringList& fieldNames) override;
    QString BlockedSite() const override { return BlockedOrigin; }
    int DocumentsLoaded() const override;
    std::optional<QString> PageText() override;
    QString Origin() const override;
    void Cancel() override;
    BrowserFailure LastFailure() const override { return Failure; }
    QString LastError() const override { return Error; }

    // Clicks the page's web link of that text (a download, as a rule, so no page load is waited
    // for); false when the page has none, nullopt when the call failed.
    std::optional<bool> ClickLinkByText(const QString& text);

protected:
    // The main frame's current document, as far as the driver's events have told.
    struct Document {
        int Number = 0; // counts the documents the main frame committed
        QString Origin;
        bool ContentLoaded = false;
        // Its script context and that context's origin; empty until the browser reports it, and
        // again once it is gone.
        QString Context;
        QString ContextOrigin;
    };

    // The window exists (made by OpenWindow).
    virtual bool HasWindow() const = 0;
    // Makes the window, or takes over the blank one of a browser just started.
    virtual bool CreateWindow() = 0;
    // Sends the window to the address, answered later (as NavigationError when it fails).
    virtual void Navigate(const QString& url) = 0;
    virtual bool ConnectionOpen() const = 0;
    virtual QString ConnectionError() const = 0;
    // Runs the caller's event loop until done() holds, checked on each message of the connection.
    virtual WaitOutcome WaitForActivity(const std::function<bool()>& done, int timeoutMs) = 0;
    // Wakes the wait that runs and fails the command in flight, after Cancel.
    virtual void WakeForCancel() = 0;
    // Starts the call in the current document's context, without waiting; its command number.
    virtual int PostCall(const PageCall& call) = 0;
    // False while the posted call has no answer; else its value, nullopt when it failed.
    virtual bool TakeCallAnswer(int command, std::optional<QJsonValue>* value) = 0;
    // Takes a command's answer to throw it away; false while it has none.
    virtual bool DropReply(int command) = 0;
    // Runs the call in the current document (the one whose origin was checked) and gives its
    // answer; nullopt, with the failure noted, when it failed.
    virtual std::optional<QJsonValue> RunCall(const PageCall& call) = 0;

    // Sets up the driver's side of GuardRequests: from its answer on, each request of the window
    // is asked Allows() and a refused one is failed in the browser and told to NoteBlocked.
    virtual bool StartGuard() = 0;
    virtual void StopGuard() = 0;
    // GuardRequests gave more origins while the guard was on.
    virtual void GuardWidened() {}
    // Closes the windows the window opened, then the window, while the guard still holds their
    // requests.
    virtual void CloseGuardedWindows() = 0;
    // Where requests may go while the guard is on (origins, each "scheme://host[:port]").
    const QStringList& GuardOrigins() const { return AllowedOrigins; }
    // Whether a request to the address may go while the guard is on.
    bool Allows(const QString& url) const;
    bool Guarding() const { return GuardOn; }
    // The first origin the guard stopped; what the flow is then told.
    void NoteBlocked(const QString& url);

    bool Failed(BrowserFailure kind, const QString& error);
    // False, with the reason, once cancelled, closed or disconnected.
    bool CheckUsable();
    // A command whose answer is of no use any more: taken and dropped when it comes.
    void Forget(int command) { StaleCommands.append(command); }
    // Drops the answers of forgotten commands that have come; the driver calls it on each message.
    void DropStaleReplies();

    bool Cancelled = false;
    bool WindowClosed = false;
    // No document of the address sent to has committed yet: the blank page does not count.
    bool AwaitingFirstDocument = true;
    Document Current;
    QString NavigationError;

private:
    // The watch running in one document for the wait in progress.
    struct Watch {
        int Command = 0;
        int DocumentNumber = 0;
        QString Context;
        std::optional<PageSeen> Seen;
    };

    // The page's origin is the window's own, with its context known; otherwise OtherSite.
    bool CheckOwnSite();
    // The call in the current document, after the checks that every call makes.
    std::optional<QJsonValue> Run(const PageCall& call);
    // Starts a watch in the current document when it has none; takes the watch's answer.
    void DriveWatch();

    // The origin of the address the window was opened at: the only one values go to.
    QString OwnOrigin;
    // Where a form may be sent, and with the guard on where any request may go: OwnOrigin and
    // the origins given to GuardRequests.
    QStringList AllowedOrigins;
    bool GuardOn = false;
    QString BlockedOrigin;
    BrowserFailure Failure = BrowserFailure::None;
    QString Error;
    int SubmittedDocument = -1;
    // The document a value was last written into, -1 before any.
    int FilledDocument = -1;
    // Set while a wait runs.
    const PageMarks* WaitMarks = nullptr;
    int WaitTimeoutMs = 0;
    Watch CurrentWatch;
    QList<int> StaleCommands;
};
