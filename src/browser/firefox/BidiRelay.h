#pragma once

#include "browser/channel/MessageChannel.h"
#include "browser/keeper/RelayCore.h"
#include "platform/Failure.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Shares Firefox's one WebDriver BiDi session among several clients of the keeper, each of which
// speaks the protocol as if the session were its own: command ids are renumbered on the way in
// and back on the way out, and each client sees and touches only the browsing contexts it created
// (their frames and script realms with them; a fresh Firefox's first window goes to the first
// client). Subscriptions belong to the session, which the keeper subscribes once to every event
// the relay carries, so a client's session.subscribe is answered here and filters what it gets.
//
// Refused with an error reply, never sent to Firefox: session.new, session.end and browser.close
// (the session and Firefox are the keeper's), commands naming a context or realm of someone else,
// and commands the relay does not know how to confine to the client's own contexts. A client that
// sent the downloads to a folder of its own has Firefox's own way of downloading given back when
// it leaves; until then it gets every download's events. A client's network intercepts (its login
// guard) answer only for its own windows' requests; when it leaves they are removed and every
// request of its windows they still hold fails, so that nothing waits for a gone client and nothing
// it would have stopped goes out. An intercept without contexts holds every window's requests; the
// relay gives a client those of its own windows (and of the windows they opened, which become the
// client's) and lets every other window's go on at once.
class BidiRelay : public QObject {
    Q_OBJECT
public:
    using ReplyHandler = std::function<void(const QJsonObject& message)>;
    // Why the relay answers a client's command itself with an error (WebDriver BiDi's codes).
    enum class Refused {
        SessionNotCreated,
        UnsupportedOperation,
        InvalidArgument,
        NoSuchFrame,
        NoSuchIntercept,
        NoSuchRequest
    };

    // The browser's channel stays owned by the caller and must outlive the relay.
    explicit BidiRelay(MessageChannel& browser, QObject* parent = nullptr);
    ~BidiRelay() override;

    // What the keeper subscribes the session to: the relay carries these modules' events.
    static QJsonArray RelayedEvents();

    // Returns the client's number, unique for the relay's life.
    int AddClient(std::unique_ptr<MessageChannel> client);
    int ClientCount() const { return Core.Clients().Count(); }
    // Contexts open before any client came (the first window of a fresh Firefox): the next
    // client to come owns them.
    void GiveToNextClient(const QStringList& contexts) { Unclaimed = contexts; }
    // A command of the relay's own holder; its reply (or an error reply when the browser goes
    // away) reaches only the handler.
    void Command(const QString& method, const QJsonObject& params, ReplyHandler onReply = {});

signals:
    void ClientLeft(int client);
    void BrowserGone();

private:
    struct ClientState {
        // Event names and module names the client subscribed to.
        QSet<QString> Subscribed;
        bool HoldsDownloads = false;
        int Subscriptions = 0;
    };
    struct Answering {
        // getTree and getRealms without a root answer only with the client's own.
        bool OwnOnly = false;
    };
    using Client = RelayCore<ClientState, Answering>::Client;
    using Incoming = RelayCore<ClientState, Answering>::Incoming;

    void OnClientCommand(Client& client, Incoming command);
    // Nothing when the command may go to Firefox.
    std::optional<Failure<Refused>> Refusal(const Client& client, const QString& method,
                                            const QJsonObject& params) const;
    bool Owns(int client, const QJsonValue& context) const;
    void Answer(Client& client, qint64 id, const QJsonObject& result);
    void Refuse(Client& client, qint64 id, const Failure<Refused>& refusal);
    void OnBrowserMessage(const QByteArray& message);
    void OnReply(const QJsonObject& message);
    void OnEvent(const QByteArray& bytes, const QJsonObject& message);
    // A request: to the client of the intercept that holds it, or failed when that client is gone.
    void OnRequestEvent(const QByteArray& bytes, const QJsonObject& params);
    // Keeps the event of a context that a pending browsingContext.create may be making.
    bool KeepForCreated(const QByteArray& bytes, const QString& method, const QJsonObject& params);
    void Claim(int client, const QString& context);
    void Forget(const QJsonObject& contextInfo);
    void Deliver(const QList<int>& clients, const QString& method, const QByteArray& bytes);
    QJsonObject OwnTree(int client, QJsonObject result) const;
    QJsonObject OwnRealms(int client, QJsonObject result) const;
    void RemoveClient(int number);
    void RemoveIntercepts(const QStringList& intercepts);
    // Closes a window of a client that went while guarding; its intercepts go once all have closed
    // (or the close was refused, or did not end in time).
    void CloseForGone(int client, const QString& context);
    void ClosedForGone(int client, const QString& context);
    // A window or frame that a closing client's window opened or holds: closed and guarded as theirs.
    bool TakeIntoClosing(const QString& context, const QString& from, bool window);

    RelayCore<ClientState, Answering> Core;
    // Browsing context (top-level or frame) -> the client that created it.
    QHash<QString, int> ContextOwners;
    // Script realm -> the client whose context it belongs to.
    QHash<QString, int> RealmOwners;
    QStringList Unclaimed;
    // Network intercept -> the client that added it; held request -> the client that must answer.
    QHash<QString, int> InterceptOwners;
    QHash<QString, int> HeldRequests;
    // Intercepts of clients that left, until Firefox has removed them: the contexts that were the
    // client's, whose requests they still hold fail.
    QHash<QString, QSet<QString>> RetiredIntercepts;
    // Clients that went while guarding, until their windows have closed: the windows still open,
    // their intercepts and every context that was theirs.
    static constexpr int CloseLimitMs = 5000;
    struct Closing {
        QSet<QString> Open;
        QStringList Intercepts;
        QSet<QString> Contexts;
    };
    QHash<int, Closing> ClosingClients;
    // While a client's browsingContext.create is answered, the events of contexts that no one
    // owns yet wait here, by the top-level context they belong to.
    int CreatesInFlight = 0;
    QHash<QString, QString> WaitingRoot;
    QHash<QString, QList<QByteArray>> Waiting;
};
