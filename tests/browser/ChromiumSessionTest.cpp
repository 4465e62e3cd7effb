#include "support/ChromiumTestFixture.h"

#include "browser/chromium/ChromiumSession.h"
#include "browser/chromium/DevToolsConnection.h"

#include <QElapsedTimer>
#include <QTimer>

// The Chromium driver's own cases; what both drivers do alike is in BrowserSessionTest.
using ChromiumSessionTest = ChromiumTest;

TEST_F(ChromiumSessionTest, ClosedWindowEndsTheWaitAndFailsLaterCommandsAtOnce) {
    Site.AddNeverLoadingPage(QStringLiteral("/slow"), HtmlPage(QStringLiteral("<input name=\"login\">")));
    const auto created = Factory().Create();
    ASSERT_TRUE(created) << Factory().Error().toStdString();
    auto* session = static_cast<ChromiumSession*>(created.get());
    ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/slow"))));
    const std::unique_ptr<DevToolsConnection> closer = Connect();
    ASSERT_TRUE(closer);
    // Closed once the page's document is there, and again until the window is gone: Chromium
    // answers a close that meets the page still loading with success and may keep the page, as a
    // user's first click on a busy window may not close it either.
    QTimer closing;
    QObject::connect(&closing, &QTimer::timeout, [&] {
        if (session->Origin().isEmpty())
            return;
        closing.setInterval(250);
        closer->Post(QStringLiteral("Target.closeTarget"),
                     {{QStringLiteral("targetId"), session->TargetId()}}, QString(), false);
    });
    closing.start(20);

    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(session->WaitForPage({{"passwd"}, {}, false}, 30000));
    closing.stop();
    EXPECT_LT(waited.elapsed(), 10000);
    EXPECT_EQ(session->LastFailure(), BrowserFailure::WindowClosed);
    waited.restart();
    EXPECT_FALSE(session->CountByName(QStringLiteral("login")));
    EXPECT_LT(waited.elapsed(), 1000) << "a closed window answers nothing: the call must not wait for it";
}
