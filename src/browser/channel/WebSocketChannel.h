#pragma once

#include "browser/channel/MessageChannel.h"

#include <QUrl>
#include <QWebSocket>
#include <memory>

// Whole text messages over a WebSocket: Firefox's WebDriver BiDi port on 127.0.0.1.
//
//   QString error;
//   auto channel = WebSocketChannel::Open(QUrl("ws://127.0.0.1:PORT/session"), 5000, &error);
class WebSocketChannel : public MessageChannel {
    Q_OBJECT
public:
    // Null, with the reason in error, when the socket is not open within the time limit. Waits
    // in a local event loop.
    static std::unique_ptr<WebSocketChannel> Open(const QUrl& url, int timeoutMs, QString* error);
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
