#pragma once

#include "browser/channel/MessageChannel.h"
#include "browser/keeper/RelayCore.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// Shares the browser's one DevTools connection among several clients, each of which speaks
// the protocol as if it had the browser to itself: command ids are renumbered on the way in
// and back on the way out, events of a page session go to the client that attached it, and
// the browser's own events go to every client that has sent a command. A client that leaves
// has its sessions detached, so no window stays tied to a gone program; the requests its Fetch
// interception still held are failed first (a detach alone would let them go on).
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
    using Client = RelayCore<ClientState>::Client;
    using Incoming = RelayCore<ClientState>::Incoming;

    void OnClientCommand(Client& client, Incoming command);
    void OnBrowserMessage(const QByteArray& message);
    void RemoveClient(int number);
    // A command of the relay's own on a page session, its answer dropped.
    void SessionCommand(const QString& session, const QString& method, const QJsonObject& params);

    RelayCore<ClientState> Core;
    // Page session id -> the client that attached it.
    QHash<QString, int> SessionOwners;
    // Requests that a client's Fetch interception holds and it has not answered yet, by request id:
    // their session. A client that goes has them failed, never let go to where it would have stopped them.
    QHash<QString, QString> HeldRequests;
};
