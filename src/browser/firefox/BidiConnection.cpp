/*
 * Speaks the JSON message format of WebDriver BiDi on top of CommandConnection. Post sends a
 * command under the id that Send supplies, and Call also waits for its reply. Incoming text goes
 * through OnMessage, which emits events as a signal and hands replies to Answered under their id.
 */
#include "browser/firefox/BidiConnection.h"

#include <QJsonDocument>

BidiConnection::BidiConnection(std::unique_ptr<MessageChannel> channel, QObject* parent)
    : CommandConnection(std::move(channel), parent) {}

int BidiConnection::Post(const QString& method, const QJsonObject& params, bool keepReply) {
    // The id exists only once Send runs this function, so the message is built inside it.
    return Send(method, keepReply, [&](int id) {
        const QJsonObject message{{QStringLiteral("id"), id},
                                  {QStringLiteral("method"), method},
                                  {QStringLiteral("params"), params}};
        return QJsonDocument(message).toJson(QJsonDocument::Compact);
    });
}

BidiReply BidiConnection::Call(const QString& method, const QJsonObject& params, int timeoutMs) {
    return Wait(Post(method, params), method, timeoutMs);
}

void BidiConnection::OnMessage(const QByteArray& text) {
    const QJsonObject message = QJsonDocument::fromJson(text).object();
    const QString type = message.value(QStringLiteral("type")).toString();
    if (type == u"event") {
        emit EventArrived(message.value(QStringLiteral("method")).toString(),
                          message.value(QStringLiteral("params")).toObject());
        return;
    }
    // An error reply may carry a null id when the browser could not tie it to a command. Reading
    // that as a number would give 0, so such a message is dropped, as is text that isn't a JSON
    // object.
    if (!message.value(QStringLiteral("id")).isDouble())
        return;
    const int id = message.value(QStringLiteral("id")).toInt();
    BidiReply reply;
    if (type == u"success") {
        reply.Ok = true;
        reply.Result = message.value(QStringLiteral("result")).toObject();
    } else {
        // The code only: the message of a script error may quote the script.
        reply.Code = message.value(QStringLiteral("error")).toString();
        reply.Message =
            QStringLiteral("ブラウザが処理を受け付けませんでした（%1: %2）。").arg(MethodOf(id), reply.Code);
    }
    Answered(id, reply);
}
