#pragma once

#include <QString>

// A notification of the desktop (org.freedesktop.Notifications on the session bus). Without a
// session bus or a notification service nothing is shown and nothing fails: the caller's work is
// done either way.
namespace DesktopNotification {

// Whether the desktop took the notification.
bool Send(const QString& summary, const QString& body);

} // namespace DesktopNotification
