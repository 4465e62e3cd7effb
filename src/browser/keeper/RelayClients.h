#pragma once

#include "browser/channel/MessageChannel.h"

#include <QObject>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The clients of a keeper's relay: each a channel, a number unique for the relay's life, and
// what the relay keeps of it (State). Each message and the end of each channel reach the relay's
// handlers; the end comes from the event loop, since a channel reports it from its own code.
template <typename State> class RelayClients {
public:
    struct Client {
        int Number = 0;
        std::unique_ptr<MessageChannel> Channel;
        State Kept{};
    };
    using MessageHandler = std::function<void(int client, const QByteArray& message)>;
    using EndHandler = std::function<void(int client)>;

    // The relay that handles the clients' messages; it disconnects them before it goes.
    RelayClients(QObject* relay, MessageHandler onMessage, EndHandler onEnd)
        : Relay(relay), OnMessage(std::move(onMessage)), OnEnd(std::move(onEnd)) {}
    ~RelayClients() { DisconnectAll(); }
    RelayClients(const RelayClients&) = delete;
    RelayClients& operator=(const RelayClients&) = delete;

    int Add(std::unique_ptr<MessageChannel> channel) {
        const int number = Next++;
        MessageChannel* raw = channel.get();
        List.push_back({number, std::move(channel), State{}});
        QObject::connect(raw, &MessageChannel::MessageReceived, Relay,
                         [this, number](const QByteArray& message) { OnMessage(number, message); });
        QObject::connect(
            raw, &MessageChannel::Closed, Relay, [this, number] { OnEnd(number); }, Qt::QueuedConnection);
        return number;
    }
    Client* Find(int number) {
        const auto found =
            std::find_if(List.begin(), List.end(), [number](const Client& c) { return c.Number == number; });
        return found == List.end() ? nullptr : &*found;
    }
    // Forgets the client and gives what was kept of it; nothing when it had gone already.
    std::optional<State> Remove(int number) {
        const auto found =
            std::find_if(List.begin(), List.end(), [number](const Client& c) { return c.Number == number; });
        if (found == List.end())
            return std::nullopt;
        found->Channel->disconnect(Relay);
        State kept = std::move(found->Kept);
        List.erase(found);
        return kept;
    }
    // Closes every client's channel without telling the relay (its browser has gone).
    void CloseAll(const QString& reason) {
        std::vector<Client> leaving = std::move(List);
        List.clear();
        for (Client& client : leaving) {
            client.Channel->disconnect(Relay);
            client.Channel->Close(reason);
        }
    }
    std::vector<Client>& All() { return List; }
    const std::vector<Client>& All() const { return List; }
    int Count() const { return static_cast<int>(List.size()); }

private:
    void DisconnectAll() {
        for (Client& client : List)
            client.Channel->disconnect(Relay);
    }

    QObject* Relay;
    MessageHandler OnMessage;
    EndHandler OnEnd;
    std::vector<Client> List;
    int Next = 1;
};
