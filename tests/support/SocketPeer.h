#pragma once

#include "browser/channel/FdChannel.h"
#include "browser/core/EventWait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <sys/socket.h>
#include <vector>

// One end of a socket pair that keeps what it receives, for a relay's tests: the other end
// (Theirs) goes to the relay as its browser or as one of its clients.
class SocketPeer {
public:
    SocketPeer() {
        int ends[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
        Mine = std::make_unique<FdChannel>(ends[0], ends[0]);
        Theirs = std::make_unique<FdChannel>(ends[1], ends[1]);
        QObject::connect(Mine.get(), &MessageChannel::MessageReceived, [this](const QByteArray& message) {
            Received.push_back(QJsonDocument::fromJson(message).object());
        });
    }
    void Send(const QJsonObject& message) {
        Mine->Send(QJsonDocument(message).toJson(QJsonDocument::Compact));
    }
    // Waits until count messages have come.
    bool Has(size_t count) {
        WaitFor(
            Mine.get(), &MessageChannel::Activity,
            [&] { return Received.size() >= count || !Mine->IsOpen(); }, 3000);
        return Received.size() >= count;
    }
    std::unique_ptr<FdChannel> Mine;
    std::unique_ptr<FdChannel> Theirs;
    std::vector<QJsonObject> Received;
};

// A command as both relays' clients and browsers write it, and the id of any message.
inline QJsonObject Command(int id, const QString& method, const QJsonObject& params = {}) {
    return {
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
}

inline qint64 Id(const QJsonObject& message) {
    return message.value(QStringLiteral("id")).toInteger();
}
