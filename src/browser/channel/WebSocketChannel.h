#pragma once

#include "browser/channel/MessageChannel.h"
#include "platform/Failure.h"

#include <QUrl>
#include <QWebSocket>
#include <memory>

// Whole text messages over a WebSocket: Firefox's WebDriver BiDi port on 127.0.0.1.
//
//   auto channel = WebSocketChannel::Open(QUrl("ws://127.0.0.1:PORT/session"), 5000);
//   if (!channel) … channel.Message() …
class WebSocketChannel : public MessageChannel {
    Q_OBJECT
public:
    // Fails when the socket is not open within the time limit. Waits in a local event loop.
    static Expected<std::unique_ptr<WebSocketChannel>> Open(const QUrl& url, int timeoutMs);
    ~WebSocketChannel() override;

    void Send(const QByteArray& message) override;
    bool IsOpen() const override;
    void Close(const QString& reason) override;
    // This end's port of the connection, for telling whose socket answers at the other.
    quint16 LocalPort() const { return Socket.localPort(); }

private:
    WebSocketChannel();
    void OnLost(const QString& reason);

    QWebSocket Socket;
    bool Connected = false;
};
