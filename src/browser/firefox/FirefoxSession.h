#pragma once

#include "browser/core/ConnectedSession.h"
#include "browser/firefox/BidiConnection.h"

#include <QJsonValue>
#include <QList>
#include <QSet>
#include <memory>

// One Firefox window driven over WebDriver BiDi, made by FirefoxFactory. The connection holds
// Firefox's one BiDi session (made by the factory, subscribed to the browsing-context and realm
// events); several sessions may share it, each with a window of its own.
//
// The flow is PageFlowSession's; this class follows its window's documents through their script
// realms and runs the page calls with script.callFunction in the realm of the current document,
// the values as the call's arguments, never script text. Destroying the session leaves the
// window open. Do not destroy a session while one of its calls runs: Cancel() it and let the call
// return.
class FirefoxSession : public ConnectedSession {
public:
    struct Options {
        int CommandTimeoutMs = 90000;
        // The context of a blank window to take over (the first one of a Firefox just started).
        QString FirstWindow;
    };

    FirefoxSession(std::shared_ptr<BidiConnection> connection, Options options);
    ~FirefoxSession() override;

    // The BiDi id of the window's browsing context, empty before OpenWindow.
    QString Context() const { return WindowContext; }

protected:
    bool HasWindow() const override { return !WindowContext.isEmpty(); }
    bool CreateWindow() override;
    void Navigate(const QString& url) override;
    void WakeForCancel() override;
    int PostCall(const PageCall& call) override;
    std::optional<QJsonValue> RunCall(const PageCall& call) override;
    bool StartGuard() override;
    void StopGuard() override;
    void CloseGuardedWindows() override;
    std::optional<QJsonValue> CallValue(const CommandReply& reply) override;

private:
    std::optional<BidiReply> Command(const QString& method, const QJsonObject& params);
    QJsonObject CallParams(const PageCall& call) const;
    void OnEvent(const QString& method, const QJsonObject& params);
    void OnActivity();
    // A request held by the guard's intercept: judged when it is the window's, a frame's or a
    // popup's of it, let go when it is another window's.
    void OnRequestHeld(const QJsonObject& params);
    // A frame of the window or a window it opened (or one of those did) joins the window's own.
    void OnContextCreated(const QJsonObject& params);

    std::shared_ptr<BidiConnection> Connection;
    Options Config;
    QString WindowContext;
    int NavigateCommand = 0;
    // The id of the window's latest navigation, as far as the events have told.
    QString LatestNavigation;
    bool NavigationCommitted = false;
    // The guard's network intercept, empty while there is none. It holds the requests of every
    // window: one intercept per window could not hold a popup's first request, since the popup is
    // told only once it exists.
    QString Intercept;
    // The window's browsing contexts: its own, its frames', the windows it opened and theirs.
    QSet<QString> OwnContexts;
    // Of those, the top-level ones: the window and the windows it (or they) opened.
    QSet<QString> OwnWindows;
    QList<QMetaObject::Connection> Links;
};
