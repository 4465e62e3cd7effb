#pragma once

#include "platform/browser/BrowserSession.h"
#include "platform/browser/DevToolsConnection.h"

#include <QJsonValue>
#include <QList>
#include <memory>

// One browser window driven over the DevTools protocol, made by ChromiumFactory.
//
//   auto session = factory.Create();                  // null: factory.Error() says why
//   session->OpenWindow(url);                          // a new window of the user's browser
//   session->WaitForPage({{"login", "passwd"}}, limit); // from the DOM content loaded on
//   session->SetValueByName("login", id);              // only on the origin of url
//   session->SubmitLoginForm({"login", "passwd"});
//
// The session follows the main frame's documents through their execution contexts: a wait
// watches the document in the page (a mutation observer) and moves on to each new document the
// frame commits; writes run in the context whose origin was checked, so a page that moves away
// in between gets nothing. Waits run a local event loop and end on events (the watch's answer,
// a navigation failing, the window closing, the connection dropping, Cancel); nothing is polled.
// Values reach the page only inside scripts as JSON literals and appear in no error text.
// Destroying the session leaves the window and the browser open. Do not destroy a session while
// one of its calls runs: Cancel() it and let the call return.
class ChromiumSession : public BrowserSession {
public:
    struct Options {
        int CommandTimeoutMs = 90000;
        // This session takes over the first blank page of a browser just started.
        bool TakeFirstBlankPage = false;
        int FirstPageTimeoutMs = 3000;
    };

    // The connection is open to the browser.
    ChromiumSession(std::unique_ptr<DevToolsConnection> connection, Options options);
    ~ChromiumSession() override;

    bool OpenWindow(const QString& url) override;
    std::optional<PageSeen> WaitForPage(const PageMarks& marks, int timeoutMs) override;
    std::optional<int> CountByName(const QString& name) override;
    std::optional<QString> ValueByName(const QString& name) override;
    bool SetValueByName(const QString& name, const QString& value) override;
    bool SubmitLoginForm(const QStringList& fieldNames) override;
    std::optional<QString> PageText() override;
    QString Origin() const override;
    void Cancel() override;
    BrowserFailure LastFailure() const override { return Failure; }
    QString LastError() const override { return Error; }

    // Clicks the page's web link of that text (a download, as a rule, so no page load is waited
    // for); false when the page has none, nullopt when the call failed.
    std::optional<bool> ClickLinkByText(const QString& text);

    // The DevTools id of the window's page, empty before OpenWindow.
    QString TargetId() const { return Target; }

private:
    // The main frame's current document, as far as the events have told.
    struct Document {
        int Number = 0; // counts the documents the main frame committed
        QString Origin;
        bool ContentLoaded = false;
        // Its JavaScript context; empty until the browser reports it.
        QString ContextUniqueId;
        QString ContextOrigin;
    };
    // The watch running in one document for the wait in progress.
    struct Watch {
        int Command = 0;
        int DocumentNumber = 0;
        QString ContextUniqueId;
        std::optional<PageSeen> Seen;
    };

    bool Failed(BrowserFailure kind, const QString& error);
    // False, with the reason, once cancelled, closed or disconnected.
    bool CheckUsable();
    // The page's origin is the window's own, with its context known; otherwise OtherSite.
    bool CheckOwnSite();
    std::optional<DevToolsReply> BrowserCommand(const QString& method, const QJsonObject& params = {});
    std::optional<DevToolsReply> PageCommand(const QString& method, const QJsonObject& params = {});
    std::optional<DevToolsReply> Checked(const DevToolsReply& reply);
    std::optional<QJsonValue> Evaluate(const QString& expression);
    std::optional<QJsonValue> Result(const DevToolsReply& reply);
    QString TakeFirstBlankPage();
    bool AttachTo(const QString& targetId);
    // Starts a watch in the current document when it has none; takes the watch's answer.
    void DriveWatch();
    void OnEvent(const QString& method, const QJsonObject& params, const QString& sessionId);
    void OnPageEvent(const QString& method, const QJsonObject& params);
    void OnActivity();

    std::unique_ptr<DevToolsConnection> Connection;
    Options Config;
    QString Target;
    QString SessionId;
    QString MainFrameId;
    // The origin of the address the window was opened at: the only one values go to.
    QString OwnOrigin;
    BrowserFailure Failure = BrowserFailure::None;
    QString Error;
    bool Cancelled = false;
    bool WindowClosed = false;
    // No document of the address sent to has committed yet: the blank page does not count.
    bool AwaitingFirstDocument = true;
    Document Current;
    int SubmittedDocument = -1;
    int NavigateCommand = 0;
    QString NavigationError;
    QString BlankPageCandidate;
    // Set while a wait runs.
    const PageMarks* WaitMarks = nullptr;
    int WaitTimeoutMs = 0;
    Watch CurrentWatch;
    // Watches of documents left behind: their answers are taken and dropped.
    QList<int> StaleCommands;
};
