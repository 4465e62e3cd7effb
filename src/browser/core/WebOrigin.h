#pragma once

#include <QString>
#include <QStringList>

// The origin of a web address as a browser names it: "scheme://host", with ":port" only when the
// port is not the scheme's own ("https://www.a8.net", "http://127.0.0.1:8080"). Two addresses are
// on the same site when their origins are equal as texts.
namespace WebOrigin {

// Empty when the address has no scheme and host (a relative or opaque address).
QString Of(const QString& url);
// Whether the origin the browser reports is the origin of the address.
bool Matches(const QString& origin, const QString& url);
// Whether the origin is the address's or one of the others' (addresses or origins).
bool Among(const QString& origin, const QString& url, const QStringList& others);

} // namespace WebOrigin
