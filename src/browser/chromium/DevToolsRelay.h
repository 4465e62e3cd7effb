#pragma once

#include "browser/channel/MessageChannel.h"
#include "browser/keeper/RelayCore.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

// Shares the browser's one DevTools connection among several clients, each of which speaks
// the protocol as if it had the browser to itself: command ids are renumbered on the way in
// and back on the way out, events of a page session go to the client that attached it, and
// the browser's own events go to every client that has sent a command. A client that leaves
// has its sessions detached, so no window stays tied to a gone program; the requests its Fetch
// interception still held are failed first (a detach alone would let them go on). A client's
// session on the browser target (attachToBrowserTarget) that auto-attaches new windows gets only
// those its own windows opened: any other window (the user's) is let run and detached here at
// once, never waiting for a client and never shown to one.
//
// Seams for what else a keeper relays: ClientCommand shows each command a client sends and
// ClientLeft says when it has gone, so a setting a client made (such as where downloads go)
// can be undone with Command.
class DevToolsRelay : public QObject {
    Q_OBJECT
public:
    using ReplyHandler = std::function<void(const QJsonObject& message)>;

    // The browser's channel stays owned by the caller and must outlive the relay.
    explicit DevToolsRelay(MessageChannel& browser, QObject* parent = nullptr);
    ~DevToolsRelay() override;

    // Returns the client's number, unique for the relay's life.
    int AddClient(std::unique_ptr<MessageChannel> client);
    int ClientCount() const { return Core.Clients().Count(); }
    // A command of the relay's own holder; its reply (or an error message when the browser
    // goes away) reaches only the handler.
    void Command(const QString& method, const QJsonObject& params, ReplyHandler onReply = {});

signals:
    void ClientCommand(int client, const QString& method, const QJsonObject& params);
    void ClientLeft(int client);
    void BrowserGone();

private:
    struct ClientState {
        // Broadcast events are for clients that have started to talk.
        bool Talking = false;
    };
    // Kept with a client's attachToTarget: the target it names.
    using SharedCore = RelayCore<ClientState, QString>;
    using Client = SharedCore::Client;
    using Incoming = SharedCore::Incoming;

    void OnClientCommand(Client& client, Incoming command);
    void OnBrowserMessage(const QByteArray& message);
    void RemoveClient(int number);
    void ForgetSession(const QString& session);
    // A command of the relay's own on a page session, its answer dropped.
    void SessionCommand(const QString& session, const QString& method, const QJsonObject& params);
    // A target attached on a client's session: false when the relay let it go instead (a window
    // that none of the client's opened, attached by its browser session).
    bool TakeAttached(const Client& owner, const QString& session, const QJsonObject& params);

    SharedCore Core;
    // Page session id -> the client that attached it.
    QHash<QString, int> SessionOwners;
    // Target id -> the client driving it (attached by it, or opened by one of its targets).
    QHash<QString, int> TargetOwners;
    // Page session id -> its target; the sessions whose requests their client intercepts.
    QHash<QString, QString> SessionTargets;
    QSet<QString> GuardedSessions;
    // Guarded sessions of clients that went, until their windows have closed.
    QSet<QString> ClosingSessions;
    // Sessions on the browser target itself, whose auto-attach would reach every new window.
    QSet<QString> BrowserSessions;
    // Requests that a client's Fetch interception holds and it has not answered yet, by request id:
    // their session. A client that goes has them failed, never let go to where it would have stopped them.
    QHash<QString, QString> HeldRequests;
};
