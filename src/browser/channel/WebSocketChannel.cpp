/*
 * Carries text messages over a QWebSocket behind the MessageChannel interface. Open starts the
 * connection and waits on Activity until the socket is connected or lost. ClosedReason doubles as
 * the closed flag: whichever of Close and OnLost sets it first emits Closed, and later calls do
 * nothing.
 */
#include "browser/channel/WebSocketChannel.h"

#include "browser/core/EventWait.h"

WebSocketChannel::WebSocketChannel() {
    connect(&Socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        emit MessageReceived(text.toUtf8());
        emit Activity();
    });
    connect(&Socket, &QWebSocket::connected, this, [this] {
        Connected = true;
        emit Activity();
    });
    connect(&Socket, &QWebSocket::disconnected, this,
            [this] { OnLost(QStringLiteral("ブラウザとの接続が切れました。")); });
    // One failure can raise both error and disconnected; OnLost keeps the reason that comes first.
    connect(&Socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this] { OnLost(Socket.errorString()); });
}

WebSocketChannel::~WebSocketChannel() {
    // Disconnected first, so that aborting cannot call OnLost during destruction.
    Socket.disconnect(this);
    Socket.abort();
}

Expected<std::unique_ptr<WebSocketChannel>> WebSocketChannel::Open(const QUrl& url, int timeoutMs) {
    std::unique_ptr<WebSocketChannel> channel(new WebSocketChannel());
    WebSocketChannel* raw = channel.get();
    raw->Socket.open(url);
    const WaitOutcome outcome = WaitFor(
        raw, &MessageChannel::Activity, [raw] { return raw->Connected || !raw->ClosedReason.isEmpty(); },
        timeoutMs);
    // Done alone is not success, since the wait also ends when the connection is lost.
    if (outcome == WaitOutcome::Done && raw->Connected && raw->ClosedReason.isEmpty())
        return channel;
    return Failed(
        raw->ClosedReason.isEmpty()
            ? QStringLiteral("ブラウザの操作用の接続口が時間内に応答しませんでした。")
            : QStringLiteral("ブラウザの操作用の接続口に接続できません（%1）。").arg(raw->ClosedReason));
}

void WebSocketChannel::Send(const QByteArray& message) {
    if (IsOpen())
        Socket.sendTextMessage(QString::fromUtf8(message));
}

bool WebSocketChannel::IsOpen() const {
    return Connected && ClosedReason.isEmpty();
}

void WebSocketChannel::Close(const QString& reason) {
    if (!ClosedReason.isEmpty())
        return;
    // An empty reason would leave the channel looking open, so a text is always put in.
    ClosedReason = reason.isEmpty() ? QStringLiteral("closed") : reason;
    Socket.disconnect(this);
    Socket.abort();
    emit Closed();
    emit Activity();
}

void WebSocketChannel::OnLost(const QString& reason) {
    if (!ClosedReason.isEmpty())
        return;
    ClosedReason = reason.isEmpty() ? QStringLiteral("ブラウザとの接続が切れました。") : reason;
    emit Closed();
    emit Activity();
}
