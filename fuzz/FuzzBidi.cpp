// The WebDriver BiDi message path fed what no Firefox and no client vetted: the connection gets
// any replies and events, and the keeper's relay any commands of two clients and any answers and
// events of the browser, mixed in any order, with channels closing midway. Every command sent
// gets its answer or its failure; the relay sends Firefox only numbered commands that it may have,
// never one that would end the keeper's session, each number once; it answers a client only
// under a number that client used; and nothing crashes.
#include "FuzzInput.h"
#include "browser/channel/MessageChannel.h"
#include "browser/firefox/BidiConnection.h"
#include "browser/firefox/BidiRelay.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

namespace {

// The far end of a channel is the fuzzer.
class FuzzChannel : public MessageChannel {
public:
    // What the channel is sent is kept in log, which may outlive the channel.
    explicit FuzzChannel(QList<QByteArray>& log) : Sent(log) {}
    void Send(const QByteArray& message) override { Sent.append(message); }
    bool IsOpen() const override { return Open; }
    void Close(const QString& reason) override {
        if (!Open)
            return;
        Open = false;
        ClosedReason = reason;
        emit Closed();
    }
    void Deliver(const QByteArray& message) {
        if (Open)
            emit MessageReceived(message);
    }

    QList<QByteArray>& Sent;
    bool Open = true;
};

void FuzzConnection(const QList<QByteArray>& parts) {
    QList<QByteArray> sent;
    auto owned = std::make_unique<FuzzChannel>(sent);
    FuzzChannel* channel = owned.get();
    BidiConnection connection(std::move(owned));
    const QList<int> ids{connection.Post(QStringLiteral("browsingContext.create"), {}),
                         connection.Post(QStringLiteral("script.callFunction"), {}),
                         connection.Post(QStringLiteral("session.subscribe"), {}, false)};
    for (const QByteArray& message : parts) {
        if (message == "close")
            channel->Close(QStringLiteral("closed by the peer"));
        else
            channel->Deliver(message);
    }
    for (int id : ids) {
        const auto reply = connection.TakeReply(id);
        if (reply && !reply->Ok)
            FUZZ_CHECK(!reply->Message.isEmpty(), QString::number(id));
    }
    connection.Abort(QStringLiteral("the fuzz input ended"));
    FUZZ_CHECK(!connection.IsOpen(), QString());
}

// The ids a client sent as the relay reads them.
QSet<qint64> IdsOf(const QList<QByteArray>& commands) {
    QSet<qint64> ids;
    for (const QByteArray& command : commands) {
        const QJsonValue id = QJsonDocument::fromJson(command).object().value(QStringLiteral("id"));
        if (id.isDouble())
            ids.insert(id.toInteger());
    }
    return ids;
}

void CheckToBrowser(const QList<QByteArray>& sent) {
    QSet<qint64> used;
    for (const QByteArray& bytes : sent) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        FUZZ_CHECK(document.isObject(), QString::fromUtf8(bytes));
        const QJsonObject command = document.object();
        const QString method = command.value(QStringLiteral("method")).toString();
        FUZZ_CHECK(!method.isEmpty() && command.value(QStringLiteral("id")).isDouble(),
                   QString::fromUtf8(bytes));
        FUZZ_CHECK(method != u"session.new" && method != u"session.end" && method != u"browser.close",
                   method);
        const qint64 id = command.value(QStringLiteral("id")).toInteger();
        FUZZ_CHECK(!used.contains(id), QString::fromUtf8(bytes));
        used.insert(id);
    }
}

void CheckToClient(const QList<QByteArray>& sent, const QSet<qint64>& sentIds) {
    for (const QByteArray& bytes : sent) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        FUZZ_CHECK(document.isObject(), QString::fromUtf8(bytes));
        const QJsonObject message = document.object();
        if (message.value(QStringLiteral("type")).toString() == u"event")
            continue;
        const QJsonValue id = message.value(QStringLiteral("id"));
        FUZZ_CHECK(id.isDouble() && sentIds.contains(id.toInteger()), QString::fromUtf8(bytes));
    }
}

// The browsing contexts a client heard of through events, in order; a context's events reach one
// client only (downloads aside: a client that has not taken them hears of every one).
QStringList EventContexts(const QList<QByteArray>& sent) {
    QStringList contexts;
    for (const QByteArray& bytes : sent) {
        const QJsonObject message = QJsonDocument::fromJson(bytes).object();
        const QString method = message.value(QStringLiteral("method")).toString();
        if (message.value(QStringLiteral("type")).toString() != u"event" ||
            method.startsWith(u"browsingContext.download"))
            continue;
        const QString context =
            message.value(QStringLiteral("params")).toObject().value(QStringLiteral("context")).toString();
        if (!context.isEmpty())
            contexts.append(context);
    }
    return contexts;
}

// Firefox never names two contexts alike; a context that the fuzzer's browser made twice may
// belong to each client in turn.
QSet<QString> MadeTwice(const QList<QByteArray>& fromBrowser) {
    QSet<QString> made, twice;
    for (const QByteArray& bytes : fromBrowser) {
        const QJsonObject message = QJsonDocument::fromJson(bytes).object();
        if (message.value(QStringLiteral("method")).toString() != u"browsingContext.contextCreated")
            continue;
        const QString context =
            message.value(QStringLiteral("params")).toObject().value(QStringLiteral("context")).toString();
        if (made.contains(context))
            twice.insert(context);
        made.insert(context);
    }
    return twice;
}

void CheckContextsApart(const QList<QByteArray>& first, const QList<QByteArray>& second,
                        const QSet<QString>& reused) {
    const QStringList a = EventContexts(first);
    for (const QString& context : EventContexts(second))
        FUZZ_CHECK(reused.contains(context) || !a.contains(context), context);
}

// Each part goes where its first byte says: to the relay from the browser (a line feed), from one
// of two clients (a space, a tab), or it closes a client (a carriage return) or, as "end", the
// browser.
void FuzzRelay(const QList<QByteArray>& parts) {
    QList<QByteArray> toBrowser;
    FuzzChannel browser(toBrowser);
    BidiRelay relay(browser);
    relay.GiveToNextClient({QStringLiteral("C0")});
    // The relay owns the clients' channels and ends them when they leave.
    QList<QByteArray> toClient[2];
    QList<QByteArray> fromClient[2];
    QList<QByteArray> fromBrowser;
    QPointer<FuzzChannel> clients[2];
    for (int i = 0; i < 2; ++i) {
        auto channel = std::make_unique<FuzzChannel>(toClient[i]);
        clients[i] = channel.get();
        relay.AddClient(std::move(channel));
    }
    for (const QByteArray& part : parts) {
        if (part.isEmpty())
            continue;
        // Whitespace routes too, so that a part is still one JSON message for the connection.
        const std::uint8_t first = static_cast<std::uint8_t>(part.at(0));
        const int route = first == '\n'   ? 0
                          : first == ' '  ? 1
                          : first == '\t' ? 2
                          : first == '\r' ? 3
                                          : first % 5;
        const QByteArray message = part.mid(1);
        if (route == 0) {
            fromBrowser.append(message);
            browser.Deliver(message);
        } else if (route <= 2) {
            if (FuzzChannel* client = clients[route - 1]) {
                fromClient[route - 1].append(message);
                client->Deliver(message);
            }
        } else if (route == 3) {
            if (FuzzChannel* client = clients[message.size() % 2])
                client->Close(QStringLiteral("the client left"));
        } else if (message == "end") {
            browser.Close(QStringLiteral("the browser has ended"));
        }
        // A client's end reaches the relay from the event loop.
        QCoreApplication::processEvents();
    }
    CheckToBrowser(toBrowser);
    for (int i = 0; i < 2; ++i)
        CheckToClient(toClient[i], IdsOf(fromClient[i]));
    CheckContextsApart(toClient[0], toClient[1], MadeTwice(fromBrowser));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    QList<QByteArray> parts;
    for (QByteArray part = input.Take(); !part.isEmpty(); part = input.Take())
        parts.append(part);
    parts.append(input.Rest());
    FuzzConnection(parts);
    FuzzRelay(parts);
    return 0;
}
