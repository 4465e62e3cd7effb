#include "app/InfoPagePanel.h"
#include "app/InfoPageLoader.h"
#include "platform/Cp932Text.h"
#include "program/Settings.h"
#include "support/RecordingDialogs.h"

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTextDocument>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

QByteArray Sjis(const QString& text) {
    return Cp932Text::Encode(text).value_or(QByteArray());
}

// Size and colour are what the picture test looks for later: 4 by 3 tells that the image arrived,
// red that it was painted.
QByteArray PngBytes() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A port on 127.0.0.1 that nothing listens on.
quint16 ClosedPort() {
    // Port 0 lets the system choose a free port; once the probe is closed, a connection to it is
    // refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The wait outlasts the loader's own time limit by five seconds, so that limit can run out first.
// Exactly one signal may come, and its argument must agree with ShowsInfoPage; whether the load
// succeeded is left to the caller to check.
bool WaitForLoad(InfoPagePanel& panel, QSignalSpy& spy) {
    return spy.wait(InfoPageLoader::TimeoutMs + 5000) && spy.size() == 1 &&
           spy[0][0].toBool() == panel.ShowsInfoPage();
}

void ExpectBuiltInPage(const InfoPagePanel& panel) {
    const QString text = panel.toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("ペルキオン ") + QStringLiteral(PERUKION_TEST_VERSION)));
    EXPECT_EQ(panel.toHtml().count(QStringLiteral("<li")), 4);
    for (const char* step : {"ログイン", "ダウンロード", "ドロップ", "取り込み"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(step))) << step;
}

TEST(InfoPageLoader, DecodesThePageByTheCharsetItsHeaderOrItselfNames) {
    // ① and 髙 are in Windows code page 932 but not in plain JIS X 0208, so a decoder for the bare
    // standard would not bring them back.
    const QString japanese = QStringLiteral("ペルキオン①髙～");
    struct Case {
        const char* What;
        QByteArray Body;
        QByteArray ContentType;
        // nullopt: the page is refused, not decoded by a guess or with replacement characters.
        std::optional<QString> Expected;
    };
    const std::vector<Case> cases{
        {"UTF-8 by the header", japanese.toUtf8(), "text/html; charset=UTF-8", japanese},
        {"Shift_JIS by the header", Sjis(japanese), "text/html; charset=Shift_JIS", japanese},
        {"Windows-31J by the header, quoted", Sjis(japanese), "text/html; charset=\"windows-31j\"", japanese},
        {"Shift_JIS by the page's meta tag",
         Sjis(QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">") +
              japanese),
         "text/html",
         QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">") +
             japanese},
        {"UTF-8 by the HTML5 meta tag", (QStringLiteral("<meta charset=utf-8>") + japanese).toUtf8(), "",
         QStringLiteral("<meta charset=utf-8>") + japanese},
        {"unnamed UTF-8", japanese.toUtf8(), "text/html", japanese},
        {"unnamed Shift_JIS", Sjis(japanese), "text/html", japanese},
        {"the header wins over the page", Sjis(QStringLiteral("<meta charset=utf-8>") + japanese),
         "text/html; charset=Shift_JIS", QStringLiteral("<meta charset=utf-8>") + japanese},
        {"bytes that are not what the header says", QByteArray("\x82\xa0\xff\xfe", 4),
         "text/html; charset=utf-8", std::nullopt},
        {"a charset we cannot read", QByteArray("abc"), "text/html; charset=x-unheard-of", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(InfoPageLoader::DecodePage(c.Body, c.ContentType), c.Expected);
    }
}

TEST(InfoPagePanel, ShowsTheBuiltInPageAtOnceAndKeepsItWhenThePageCannotBeHad) {
    QHttpServer server;
    server.route(QStringLiteral("/broken"), [] {
        // The request itself succeeds, but these bytes are not valid UTF-8, so the failure comes
        // at decoding.
        return QHttpServerResponse("text/html; charset=utf-8", QByteArray("\xff\xfe\xfd", 3));
    });
    const quint16 port = server.listen(QHostAddress::LocalHost);
    ASSERT_NE(port, 0);
    const QString served = QStringLiteral("http://127.0.0.1:%1").arg(port);

    const QStringList urls{
        QStringLiteral("http://127.0.0.1:%1/zolvey/virezazir.html").arg(ClosedPort()),
        served + QStringLiteral("/zolvey/virezazir.html"), // not found
        served + QStringLiteral("/broken"),
        QStringLiteral("/zolvey/virezazir.html"), // an empty support host
    };
    for (const QString& url : urls) {
        SCOPED_TRACE(url.toStdString());
        RecordingDialogs dialogs;
        InfoPagePanel panel(dialogs);
        QSignalSpy finished(&panel, &InfoPagePanel::LoadFinished);
        panel.Load(url);
        // The test has not run the event loop since Load, so this page cannot have waited for an
        // answer; the same check after the signal shows that the failure left it in place.
        ExpectBuiltInPage(panel);
        ASSERT_TRUE(WaitForLoad(panel, finished));
        EXPECT_FALSE(panel.ShowsInfoPage());
        ExpectBuiltInPage(panel);
    }
}

TEST(InfoPagePanel, ShowsTheInfoPageWithItsPicturesAndSendsLinksToTheDefaultBrowser) {
    // Both addresses are relative to /zolvey/virezazir.html: img/logo.png becomes
    // /zolvey/img/logo.png and ../news.html becomes /news.html.
    const QString page =
        QStringLiteral("<html><body><p>お知らせ：新しい版が出ました。</p>"
                       "<img src=\"img/logo.png\"><a href=\"../news.html\">詳しく</a></body></html>");
    QHttpServer server;
    server.route(QStringLiteral("/zolvey/virezazir.html"),
                 [page] { return QHttpServerResponse("text/html; charset=Shift_JIS", Sjis(page)); });
    int pictureRequests = 0;
    server.route(QStringLiteral("/zolvey/img/logo.png"), [&pictureRequests] {
        ++pictureRequests;
        return QHttpServerResponse("image/png", PngBytes());
    });
    const quint16 port = server.listen(QHostAddress::LocalHost);
    ASSERT_NE(port, 0);
    Settings settings = Settings::Defaults();
    settings.SupportHost = QStringLiteral("http://127.0.0.1:%1").arg(port);

    RecordingDialogs dialogs;
    InfoPagePanel panel(dialogs);
    panel.resize(600, 400);
    panel.show();
    QSignalSpy finished(&panel, &InfoPagePanel::LoadFinished);
    panel.Load(settings.InfoPageUrl());
    EXPECT_FALSE(panel.ShowsInfoPage()); // nothing waits on the network
    ASSERT_TRUE(WaitForLoad(panel, finished));
    EXPECT_TRUE(panel.ShowsInfoPage());
    EXPECT_TRUE(panel.toPlainText().contains(QStringLiteral("お知らせ：新しい版が出ました。")));

    const QUrl picture(settings.SupportHost + QStringLiteral("/zolvey/img/logo.png"));
    const auto pictureArrived = [&panel, &picture] {
        return panel.document()->resource(QTextDocument::ImageResource, picture).value<QImage>().size() ==
               QSize(4, 3);
    };
    // The picture may come after LoadFinished, so this polls for up to 100 times 50 ms, five
    // seconds; qWait runs the event loop that both the request and the server need.
    for (int i = 0; i < 100 && !pictureArrived(); ++i)
        QTest::qWait(50);
    EXPECT_TRUE(pictureArrived());
    // Laying the page out again must not fetch the picture twice.
    EXPECT_EQ(pictureRequests, 1);
    // Laid out again with the picture in its place.
    const QImage shown = panel.viewport()->grab().toImage();
    bool red = false;
    for (int y = 0; y < shown.height() && !red; ++y) {
        for (int x = 0; x < shown.width() && !red; ++x)
            red = shown.pixelColor(x, y) == QColor(Qt::red);
    }
    EXPECT_TRUE(red);

    // Emitting the signal stands in for a click. The relative link is resolved against the page's
    // address and opened, while the file: link must not reach the dialogs, so the list holds one
    // entry.
    emit panel.anchorClicked(QUrl(QStringLiteral("../news.html")));
    emit panel.anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_EQ(dialogs.OpenedUrls, QStringList{settings.SupportHost + QStringLiteral("/news.html")});
}

} // namespace
