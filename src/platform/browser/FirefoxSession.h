#pragma once

#include "platform/browser/BidiConnection.h"
#include "platform/browser/BrowserSession.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <memory>

// One Firefox window driven over WebDriver BiDi, made by FirefoxFactory. The connection holds
// Firefox's one BiDi session (made by the factory, subscribed to the browsing-context and realm
// events); several sessions may share it, each with a window of its own.
//
// The session follows its window's documents through their script realms: a wait calls a watch
// in the current document's realm (a mutation observer) and moves on to each new document; reads,
// writes and submits are called in the realm whose origin was checked, so a page that has moved
// away in between gets nothing. Values are the calls' arguments, never script text, and appear
// in no error text. Destroying the session leaves the window open. Do not destroy a session while
// one of its calls runs: Cancel() it and let the call return.
class FirefoxSession : public BrowserSession {
public:
    struct Options {
        int CommandTimeoutMs = 90000;
        // The context of a blank window to take over (the first one of a Firefox just started).
        QString FirstWindow;
    };

    FirefoxSession(std::shared_ptr<BidiConnection> connection, Options options);
    ~FirefoxSession() override;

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

    // The BiDi id of the window's browsing context, empty before OpenWindow.
    QString Context() const { return WindowContext; }

private:
    struct Document {
        int Number = 0; // counts the documents the window committed
        QString Origin;
        QString Realm; // empty once the realm is gone
        bool ContentLoaded = false;
    };
    struct Watch {
        int Command = 0;
        int DocumentNumber = 0;
        QString Realm;
        std::optional<PageSeen> Seen;
    };

    bool Failed(BrowserFailure kind, const QString& error);
    bool CheckUsable();
    bool CheckOwnSite();
    std::optional<BidiReply> Command(const QString& method, const QJsonObject& params);
    QJsonObject CallParams(const QString& function, const QJsonArray& arguments, bool awaitPromise) const;
    // Calls the function in the current document and gives its JSON answer.
    std::optional<QJsonValue> Call(const QString& function, const QJsonArray& arguments);
    std::optional<QJsonValue> Result(const BidiReply& reply);
    void DriveWatch();
    void OnEvent(const QString& method, const QJsonObject& params);
    void OnActivity();

    std::shared_ptr<BidiConnection> Connection;
    Options Config;
    QString WindowContext;
    QString OwnOrigin;
    BrowserFailure Failure = BrowserFailure::None;
    QString Error;
    bool Cancelled = false;
    bool WindowClosed = false;
    bool AwaitingFirstDocument = true;
    Document Current;
    int SubmittedDocument = -1;
    int NavigateCommand = 0;
    QString NavigationError;
    // The id of the window's latest navigation, as far as the events have told.
    QString LatestNavigation;
    bool NavigationCommitted = false;
    const PageMarks* WaitMarks = nullptr;
    int WaitTimeoutMs = 0;
    Watch CurrentWatch;
    QList<int> StaleCommands;
    QList<QMetaObject::Connection> Links;
};
