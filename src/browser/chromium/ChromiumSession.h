#pragma once

#include "browser/chromium/DevToolsConnection.h"
#include "browser/core/ConnectedSession.h"

#include <QJsonValue>
#include <QSet>
#include <memory>

// One browser window driven over the DevTools protocol, made by ChromiumFactory.
//
//   auto session = factory.Create();                  // null: factory.Error() says why
//   session->OpenWindow(url);                          // a new window of the user's browser
//   session->WaitForPage({{"login", "passwd"}}, limit); // from the DOM content loaded on
//   session->SetValueByName("login", id);              // only on the origin of url
//   session->SubmitLoginForm({"login", "passwd"});
//
// The flow is PageFlowSession's; this class follows the main frame's documents through their
// execution contexts (Page and Runtime events) and runs the page calls with Runtime.evaluate in
// the context of the current document, the arguments in the expression as JSON literals.
// Destroying the session leaves the window and the browser open. Do not destroy a session while
// one of its calls runs: Cancel() it and let the call return.
class ChromiumSession : public ConnectedSession {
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

    // The DevTools id of the window's page, empty before OpenWindow.
    QString TargetId() const { return Target; }

protected:
    bool HasWindow() const override { return !Target.isEmpty(); }
    bool CreateWindow() override;
    void Navigate(const QString& url) override;
    void WakeForCancel() override;
    int PostCall(const PageCall& call) override;
    std::optional<QJsonValue> RunCall(const PageCall& call) override;
    bool StartGuard() override;
    void StopGuard() override;
    void GuardWidened() override;
    void CloseGuardedWindows() override;
    std::optional<QJsonValue> CallValue(const CommandReply& reply) override;

private:
    std::optional<DevToolsReply> BrowserCommand(const QString& method, const QJsonObject& params = {});
    std::optional<DevToolsReply> PageCommand(const QString& method, const QJsonObject& params = {});
    std::optional<DevToolsReply> Checked(const DevToolsReply& reply);
    QJsonObject EvaluateParams(const PageCall& call) const;
    QString TakeFirstBlankPage();
    bool AttachTo(const QString& targetId);
    void OnEvent(const QString& method, const QJsonObject& params, const QString& sessionId);
    void OnPageEvent(const QString& method, const QJsonObject& params);
    void OnActivity();
    // A request of the window or of a frame or worker attached under it, held by the Fetch domain.
    void OnRequestPaused(const QJsonObject& params, const QString& sessionId);
    // A frame, worker or other target under the window: guarded before it may run.
    void OnAttached(const QJsonObject& params);
    // A new top-level target of the browser while guarding: guarded before it may run when one of
    // this window's (or of its popups') opened it, else let go untouched.
    void OnNewWindow(const QJsonObject& params);

    std::unique_ptr<DevToolsConnection> Connection;
    Options Config;
    QString Target;
    QString SessionId;
    QString MainFrameId;
    int NavigateCommand = 0;
    QString BlankPageCandidate;
    // The sessions of the targets attached under the window's (frames in other processes, workers)
    // and of the windows it opened.
    QSet<QString> ChildSessions;
    // While guarding: a session on the browser that attaches each new window as it starts, so
    // that a popup of this window is guarded before its first request.
    QString PopupWatch;
    // The window and the popups it (or they) opened.
    QSet<QString> OwnTargets;
};
