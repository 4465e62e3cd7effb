#pragma once

#include "browser/channel/JsonMessage.h"
#include "browser/channel/MessageChannel.h"
#include "browser/keeper/RelayClients.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

// What a relay of the browser's one connection does whatever its protocol: its clients
// (RelayClients), each client's commands sent on under a number of the relay's own and answered
// under the client's id again, the relay's own commands with their handlers, and the browser's
// end (those handlers told, every client closed). What a protocol adds (whose page, context or
// request is whose) stays in its relay, which reads the browser's messages itself.
//
// Note is what the relay keeps with a client's command until it is answered.
template <typename ClientState, typename Note = std::monostate> class RelayCore {
public:
    using Client = typename RelayClients<ClientState>::Client;
    using ReplyHandler = std::function<void(const QJsonObject& message)>;

    // A command in flight.
    struct Pending {
        int Client = 0; // 0: the relay's own command
        qint64 ClientId = 0;
        QString Method;
        Note Kept{};
        ReplyHandler OnReply;
    };
    // A client's command as it came: a numbered id and a method.
    struct Incoming {
        qint64 Id = 0;
        QString Method;
        QJsonObject Params;
        QJsonObject Message;
    };
    // What differs between the protocols here: the words and the shape of an error reply.
    struct Protocol {
        // Why a client that sends something other than a command is closed.
        QString NotACommand;
        // Why every client is closed when the browser goes.
        QString BrowserEnded;
        // The error reply that a relay's own command gets when the browser will not answer it.
        std::function<QJsonObject(qint64 id)> EndedReply;
    };
    struct Handlers {
        std::function<void(Client& client, Incoming command)> ClientCommand;
        std::function<void(int client)> ClientEnded;
        std::function<void(const QByteArray& message)> BrowserMessage;
        // First, before the relay's own commands and the clients hear of the end.
        std::function<void()> BrowserGone;
    };

    // The browser's channel stays owned by the caller and must outlive the relay.
    RelayCore(QObject* relay, MessageChannel& browser, Protocol protocol, Handlers handlers)
        : Relay(relay), Browser(browser), Words(std::move(protocol)), On(std::move(handlers)),
          List(
              relay, [this](int number, const QByteArray& message) { OnClientMessage(number, message); },
              [this](int number) { On.ClientEnded(number); }) {
        QObject::connect(&Browser, &MessageChannel::MessageReceived, Relay,
                         [this](const QByteArray& message) { On.BrowserMessage(message); });
        QObject::connect(&Browser, &MessageChannel::Closed, Relay, [this] { OnBrowserClosed(); });
    }
    ~RelayCore() { Browser.disconnect(Relay); }
    RelayCore(const RelayCore&) = delete;
    RelayCore& operator=(const RelayCore&) = delete;

    RelayClients<ClientState>& Clients() { return List; }
    const RelayClients<ClientState>& Clients() const { return List; }

    // A command of the relay's own (the message without its id); its reply, or the protocol's
    // error reply once the browser has gone, reaches only the handler.
    void Send(QJsonObject message, ReplyHandler onReply = {}) {
        if (!Browser.IsOpen()) {
            if (onReply)
                onReply(Words.EndedReply(0));
            return;
        }
        const qint64 id = NextId++;
        InFlight.insert(id, {0, 0, JsonMessage::Text(message, "method"), Note{}, std::move(onReply)});
        message.insert(QStringLiteral("id"), id);
        Browser.Send(JsonMessage::Encode(message));
    }
    // The client's command on to the browser under a number of the relay's own.
    void Forward(const Client& client, Incoming command, Note note = {}) {
        const qint64 id = NextId++;
        InFlight.insert(id, {client.Number, command.Id, command.Method, std::move(note), {}});
        command.Message.insert(QStringLiteral("id"), id);
        Browser.Send(JsonMessage::Encode(command.Message));
    }
    // The command the browser's reply answers. The relay's own goes to its handler and gives
    // nothing; a client's is given for the relay to route (its client may have gone since).
    std::optional<Pending> TakeAnswered(const QJsonObject& reply) {
        const auto found = InFlight.find(reply.value(QStringLiteral("id")).toInteger());
        if (found == InFlight.end())
            return std::nullopt;
        Pending pending = std::move(found.value());
        InFlight.erase(found);
        if (pending.Client != 0)
            return pending;
        if (pending.OnReply)
            pending.OnReply(reply);
        return std::nullopt;
    }
    // The reply to its client under the client's own id.
    static void Return(Client& client, const Pending& pending, QJsonObject reply) {
        reply.insert(QStringLiteral("id"), pending.ClientId);
        SendTo(client, reply);
    }
    static void SendTo(Client& client, const QJsonObject& message) {
        client.Channel->Send(JsonMessage::Encode(message));
    }

private:
    void OnClientMessage(int number, const QByteArray& bytes) {
        Client* client = List.Find(number);
        if (!client)
            return;
        Incoming command;
        command.Message = QJsonDocument::fromJson(bytes).object();
        const QJsonValue id = command.Message.value(QStringLiteral("id"));
        command.Method = JsonMessage::Text(command.Message, "method");
        if (!id.isDouble() || id.toDouble() < 0 || command.Method.isEmpty()) {
            // The client is not speaking the protocol.
            client->Channel->Close(Words.NotACommand);
            return;
        }
        command.Id = id.toInteger();
        command.Params = command.Message.value(QStringLiteral("params")).toObject();
        On.ClientCommand(*client, std::move(command));
    }
    void OnBrowserClosed() {
        // First, so that the holder stops offering the browser before a client hears of it.
        On.BrowserGone();
        const QHash<qint64, Pending> waiting = std::exchange(InFlight, {});
        for (auto it = waiting.constBegin(); it != waiting.constEnd(); ++it) {
            if (it->Client == 0 && it->OnReply)
                it->OnReply(Words.EndedReply(it.key()));
        }
        List.CloseAll(Words.BrowserEnded);
    }

    QObject* Relay;
    MessageChannel& Browser;
    Protocol Words;
    Handlers On;
    RelayClients<ClientState> List;
    qint64 NextId = 1;
    QHash<qint64, Pending> InFlight;
};
