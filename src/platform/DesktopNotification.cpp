/*
 * Shows a desktop notification through the session bus and tells whether the notification service
 * accepted it.
 */
#include "platform/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace DesktopNotification {

bool Send(const QString& summary, const QString& body) {
    // Asked for here only, so that no other command connects to a bus.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The order and types follow the Notify signature: 0u replaces no earlier notification, and -1
    // leaves the display time to the service.
    call << QStringLiteral("ペルキオン") << 0u << QStringLiteral("perukion") << summary << body
         << QStringList() << QVariantMap() << -1;
    // Blocks the caller for up to 10 seconds; an error or timeout gives false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace DesktopNotification
