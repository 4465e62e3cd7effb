#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1String>
#include <QString>

// What the browsers' protocols and the relays read and write: one JSON object a message.
namespace JsonMessage {

// The message as a pipe or socket carries it: compact, on one line.
inline QByteArray Encode(const QJsonObject& message) {
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

// A text field of the object; empty when it is missing or not text.
inline QString Text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString();
}

} // namespace JsonMessage
