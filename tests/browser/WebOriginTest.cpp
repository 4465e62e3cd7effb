/*
 * Checks how a URL is reduced to scheme, host and port, and how an origin is compared with a
 * page's URL. A table of inputs and expected texts drives WebOrigin::Of; WebOrigin::Matches is
 * then tried with one match and four mismatches.
 */
#include "browser/core/WebOrigin.h"

#include <QList>
#include <gtest/gtest.h>

TEST(WebOrigin, NamesTheOriginAsTheBrowserDoes) {
    // A port stays only when it is not the scheme's default: 443 goes from https and 80 from http,
    // while 8080 stays. An input without scheme and host expects an empty string.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("https://www.a8.net/"), QStringLiteral("https://www.a8.net")},
        {QStringLiteral("HTTPS://WWW.A8.NET:443/login?x=1#y"), QStringLiteral("https://www.a8.net")},
        {QStringLiteral("http://127.0.0.1:8080/a"), QStringLiteral("http://127.0.0.1:8080")},
        {QStringLiteral("http://127.0.0.1:80/a"), QStringLiteral("http://127.0.0.1")},
        {QStringLiteral("https://user:pw@host.example:8443/"), QStringLiteral("https://host.example:8443")},
        {QStringLiteral("http://[::1]:9000/"), QStringLiteral("http://[::1]:9000")},
        {QStringLiteral("https://日本.example/"), QStringLiteral("https://xn--wgv71a.example")},
        {QStringLiteral("/relative/path"), QString()},
        {QStringLiteral("null"), QString()},
        {QStringLiteral("about:blank"), QString()},
    };
    for (const auto& [url, origin] : cases) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_EQ(WebOrigin::Of(url), origin);
    }
    EXPECT_TRUE(
        WebOrigin::Matches(QStringLiteral("https://www.a8.net"), QStringLiteral("https://www.a8.net/x")));
    EXPECT_FALSE(
        WebOrigin::Matches(QStringLiteral("http://www.a8.net"), QStringLiteral("https://www.a8.net/")));
    EXPECT_FALSE(WebOrigin::Matches(QStringLiteral("https://a8.net"), QStringLiteral("https://www.a8.net/")));
    EXPECT_FALSE(
        WebOrigin::Matches(QStringLiteral("https://www.a8.net:8443"), QStringLiteral("https://www.a8.net/")));
    // Equal texts are not enough: "null" has no origin in the table above, so it does not match
    // even itself.
    EXPECT_FALSE(WebOrigin::Matches(QStringLiteral("null"), QStringLiteral("null")));
}
