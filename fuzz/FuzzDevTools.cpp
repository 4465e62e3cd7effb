// The DevTools connection fed replies and events that no browser vetted: any message, any JSON,
// any id or session. Every command sent gets its answer or its failure, and nothing crashes.
#include "FuzzInput.h"
#include "browser/channel/MessageChannel.h"
#include "browser/chromium/DevToolsConnection.h"

#include <QCoreApplication>

namespace {

// The far end of the connection is the fuzzer.
class FuzzChannel : public MessageChannel {
public:
    void Send(const QByteArray& message) override { Sent.append(message); }
    bool IsOpen() const override { return Open; }
    void Close(const QString& reason) override {
        if (!Open)
            return;
        Open = false;
        ClosedReason = reason;
        emit Closed();
    }
    void Deliver(const QByteArray& message) { emit MessageReceived(message); }

    QList<QByteArray> Sent;
    bool Open = true;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto owned = std::make_unique<FuzzChannel>();
    FuzzChannel* channel = owned.get();
    DevToolsConnection connection(std::move(owned));
    int events = 0;
    QObject::connect(&connection, &DevToolsConnection::EventArrived, [&events] { ++events; });
    const QList<int> ids{
        connection.Post(QStringLiteral("Target.createTarget")),
        connection.Post(QStringLiteral("Runtime.evaluate"), {}, QStringLiteral("session-1")),
        connection.Post(QStringLiteral("Page.enable"), {}, QStringLiteral("session-2"), false)};
    FuzzInput input(data, size);
    // Messages one after another; a message of its own may close the channel midway.
    for (QByteArray message = input.Take(); !message.isEmpty(); message = input.Take()) {
        if (message == "close")
            channel->Close(QStringLiteral("closed by the peer"));
        else
            channel->Deliver(message);
    }
    channel->Deliver(input.Rest());
    for (int id : ids) {
        const auto reply = connection.TakeReply(id);
        if (reply && !reply->Ok)
            FUZZ_CHECK(!reply->Message.isEmpty(), QString::number(id));
    }
    connection.Abort(QStringLiteral("the fuzz input ended"));
    FUZZ_CHECK(!connection.IsOpen(), QString());
    return 0;
}
