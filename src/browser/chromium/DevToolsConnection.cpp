#include "browser/chromium/DevToolsConnection.h"

#include <QJsonDocument>

DevToolsConnection::DevToolsConnection(std::unique_ptr<MessageChannel> channel, QObject* parent)
    : CommandConnection(std::move(channel), parent) {}

int DevToolsConnection::Post(const QString& method, const QJsonObject& params, const QString& sessionId,
                             bool keepReply) {
    return Send(
        method, keepReply,
        [&](int id) {
            QJsonObject message{{QStringLiteral("id"), id}, {QStringLiteral("method"), method}};
            if (!params.isEmpty())
                message.insert(QStringLiteral("params"), params);
            if (!sessionId.isEmpty())
                message.insert(QStringLiteral("sessionId"), sessionId);
            return QJsonDocument(message).toJson(QJsonDocument::Compact);
        },
        sessionId);
}

DevToolsReply DevToolsConnection::Call(const QString& method, const QJsonObject& params,
                                       const QString& sessionId, int timeoutMs) {
    return Wait(Post(method, params, sessionId), method, timeoutMs);
}

void DevToolsConnection::OnMessage(const QByteArray& text) {
    const QJsonObject message = QJsonDocument::fromJson(text).object();
    if (message.contains(QStringLiteral("id"))) {
        const int id = message.value(QStringLiteral("id")).toInt();
        DevToolsReply reply;
        if (message.contains(QStringLiteral("error"))) {
            reply.Message = QStringLiteral("ブラウザが処理を受け付けませんでした（%1: %2）。")
                                .arg(MethodOf(id), message.value(QStringLiteral("error"))
                                                       .toObject()
                                                       .value(QStringLiteral("message"))
                                                       .toString());
        } else {
            reply.Ok = true;
            reply.Result = message.value(QStringLiteral("result")).toObject();
        }
        Answered(id, reply);
        return;
    }
    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    if (method == QLatin1String("Target.detachedFromTarget"))
        FailGroup(params.value(QStringLiteral("sessionId")).toString(),
                  QStringLiteral("ブラウザのウィンドウが閉じられました。"));
    emit EventArrived(method, params, message.value(QStringLiteral("sessionId")).toString());
}
