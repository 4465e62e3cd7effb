#pragma once

#include "platform/browser/BrowserSession.h"
#include "platform/browser/DevToolsConnection.h"

#include <QJsonValue>
#include <memory>

// One browser window driven over the DevTools protocol, made by ChromiumFactory.
//
//   auto session = factory.Create();           // null: factory.Error() says why
//   session->OpenWindow(url);                   // a new window of the user's browser
//   session->WaitForLoad(limit);                // the page's load event, or false at the limit
//   session->SetValueByName("login", id);       // value set, input and change fired
//   session->SubmitFirstForm();  session->WaitForLoad(limit);  session->PageText();
//
// Waits run a local event loop and end on events (load, navigation, the window closing, the
// connection dropping, Cancel); nothing is polled. Values reach the page only inside scripts
// as JSON literals and appear in no error text. Destroying the session leaves the window and
// the browser open. Do not destroy a session while one of its calls runs: Cancel() it and let
// the call return.
class ChromiumSession : public BrowserSession {
public:
    struct Options {
        int CommandTimeoutMs = 90000;
        // This session takes over the first blank page of a browser just started.
        bool TakeFirstBlankPage = false;
        int FirstPageTimeoutMs = 3000;
    };

    // The connection is open to the browser's endpoint.
    ChromiumSession(std::unique_ptr<DevToolsConnection> connection, Options options);
    ~ChromiumSession() override;

    bool OpenWindow(const QString& url) override;
    bool WaitForLoad(int timeoutMs) override;
    std::optional<int> CountByName(const QString& name) override;
    std::optional<QString> ValueByName(const QString& name) override;
    bool SetValueByName(const QString& name, const QString& value) override;
    bool SubmitFirstForm() override;
    std::optional<QString> PageText() override;
    void Cancel() override;
    QString LastError() const override { return Error; }

    // Clicks the page's web link of that text (a download, as a rule, so no page load is waited
    // for); false when the page has none, nullopt when the call failed.
    std::optional<bool> ClickLinkByText(const QString& text);

    // The DevTools id of the window's page, empty before OpenWindow.
    QString TargetId() const { return Target; }

private:
    bool Failed(const QString& error);
    // False, with the reason in LastError, once cancelled, closed or disconnected.
    bool CheckUsable();
    std::optional<DevToolsReply> BrowserCommand(const QString& method, const QJsonObject& params = {});
    std::optional<DevToolsReply> PageCommand(const QString& method, const QJsonObject& params = {});
    std::optional<DevToolsReply> Checked(const DevToolsReply& reply);
    std::optional<QJsonValue> Evaluate(const QString& expression);
    QString TakeFirstBlankPage();
    bool AttachTo(const QString& targetId);
    void Navigate(const QString& url);
    void ExpectNavigation();
    void OnEvent(const QString& method, const QJsonObject& params, const QString& sessionId);
    void OnActivity();

    std::unique_ptr<DevToolsConnection> Connection;
    Options Config;
    QString Target;
    QString SessionId;
    QString MainFrameId;
    QString Error;
    bool Cancelled = false;
    bool WindowClosed = false;
    // A navigation was started and its page has not fired its load event yet.
    bool LoadPending = false;
    // Until the new document commits, a load event belongs to the page being left.
    bool AwaitingNavigation = false;
    int NavigateCommand = 0;
    QString NavigationError;
    QString BlankPageCandidate;
};
