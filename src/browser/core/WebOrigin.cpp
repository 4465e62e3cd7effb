/*
 * Reduces web addresses to their origins and compares them as text. Matches and Among pass both
 * sides through Of, so a full address and a bare origin compare equal when scheme, host and port
 * agree.
 */
#include "browser/core/WebOrigin.h"

#include <QUrl>
#include <algorithm>

namespace WebOrigin {

namespace {

int DefaultPort(const QString& scheme) {
    if (scheme == u"http" || scheme == u"ws")
        return 80;
    if (scheme == u"https" || scheme == u"wss")
        return 443;
    if (scheme == u"ftp")
        return 21;
    return -1;
}

} // namespace

QString Of(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    // QUrl gives the scheme and the host in lower case, the host in its ASCII form here.
    const QString scheme = parsed.scheme();
    const QString host = parsed.host(QUrl::EncodeUnicode);
    if (!parsed.isValid() || scheme.isEmpty() || host.isEmpty())
        return QString();
    QString origin = scheme + QStringLiteral("://");
    // QUrl gives an IPv6 host without brackets; they are put back so its colons can't be confused
    // with the port's.
    origin += host.contains(u':') ? u'[' + host + u']' : host;
    const int port = parsed.port();
    if (port >= 0 && port != DefaultPort(scheme))
        origin += u':' + QString::number(port);
    return origin;
}

bool Matches(const QString& origin, const QString& url) {
    const QString expected = Of(url);
    // Without the empty check, two unusable addresses would count as the same site.
    return !expected.isEmpty() && Of(origin) == expected;
}

bool Among(const QString& origin, const QString& url, const QStringList& others) {
    if (Matches(origin, url))
        return true;
    const QString shown = Of(origin);
    return !shown.isEmpty() && std::any_of(others.begin(), others.end(),
                                           [&](const QString& other) { return Of(other) == shown; });
}

} // namespace WebOrigin
