/*
 * Tests what SiteLauncher decides, with ScriptedBrowser in place of a real one. The constructor
 * stores three logins; a test prepares a window with AddWindow, calls Launch and then reads the
 * opened addresses and the writes that the window recorded. The order matters, since each launch
 * uses up a prepared window and one that finds none reports NoBrowser.
 */
#include "app/SiteLauncher.h"
#include "program/Settings.h"
#include "support/NoKeyring.h"
#include "support/ScriptedBrowser.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Outcome = SiteLauncher::Outcome;

class SiteLauncherTest : public ::testing::Test {
protected:
    SiteLauncherTest() {
        // Short, because a page that never loads holds its launch until this limit.
        TestSettings.PageTimeoutMs = 300;
        TestSettings.PageSettleMs = 0;
        StoreRows::Add(*Store,
                       StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                        QStringLiteral("my-id"), QStringLiteral("pa\"ss\\'</script>田中")});
        // Stored without a password, for the case of a Null one below.
        StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("janet"), QStringLiteral("JAネット"), 2,
                                                QStringLiteral("ja-user")});
        // This key has a row in the store but no login form in the settings.
        StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("shopx"), QStringLiteral("よその店"), 3,
                                                QStringLiteral("x")});
    }

    // The launcher is built from the members above it and so comes last. The constructor's body
    // adds its rows after that, so the launcher has to read the store at each launch.
    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
    Settings TestSettings = Settings::Defaults();
    ScriptedBrowser Browser;
    NoKeyring Secrets;
    SiteLauncher Launcher{*Store, TestSettings, Browser, Secrets};
};

TEST_F(SiteLauncherTest, WritesOnlyTheFieldsThatDiffer) {
    const QString password = QStringLiteral("pa\"ss\\'</script>田中");
    struct Case {
        const char* What;
        QString Key;
        QMap<QString, QString> Fields;
        // Each write as name=value, in the order made.
        QStringList Writes;
    };
    // A field is written only if its text differs from the stored one. In the last case the Null
    // password counts as empty text: "typed" differs from it, so the field is cleared, which is
    // recorded as "pass=". The email field, which the settings do not name, stays untouched.
    const std::vector<Case> cases{
        {"both empty", "a8net", {{"login", ""}, {"passwd", ""}}, {"login=my-id", "passwd=" + password}},
        {"ID already there", "a8net", {{"login", "my-id"}, {"passwd", "old"}}, {"passwd=" + password}},
        {"both already there", "a8net", {{"login", "my-id"}, {"passwd", password}}, {}},
        {"no password field", "a8net", {{"login", ""}, {"email", ""}}, {"login=my-id"}},
        {"Null password is empty", "janet", {{"id", "typed"}, {"pass", "typed"}}, {"id=ja-user", "pass="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::shared_ptr<ScriptedWindow> window = Browser.AddWindow(c.Fields);
        const SiteLauncher::Result result = Launcher.Launch(c.Key);
        EXPECT_EQ(result.Kind, Outcome::Filled);
        EXPECT_EQ(window->OpenedUrls, QStringList{TestSettings.FindLoginForm(c.Key)->PageUrl});
        EXPECT_EQ(window->Writes, c.Writes);
    }
}

TEST_F(SiteLauncherTest, AKeyWithoutARowWritesEmptyValuesWhereTheyDiffer) {
    Store->Run(QStringLiteral("DELETE FROM TAfiliateIDPass WHERE AFID = 'a8net'"));
    // Without a row both values are empty. "left over" differs and is cleared, while passwd is
    // empty already and gets no write.
    std::shared_ptr<ScriptedWindow> window = Browser.AddWindow({{"login", "left over"}, {"passwd", ""}});
    EXPECT_EQ(Launcher.Launch(QStringLiteral("a8net")).Kind, Outcome::Filled);
    EXPECT_EQ(window->Writes, QStringList{QStringLiteral("login=")});
}

TEST_F(SiteLauncherTest, AnUnknownKeyStopsBeforeABrowserIsStarted) {
    // A window stands ready, so a count of zero shows that the launcher did not ask, not that
    // there was nothing to get.
    Browser.AddWindow({{"login", ""}});
    EXPECT_EQ(Launcher.Launch(QStringLiteral("shopx")).Kind, Outcome::UnknownService);
    EXPECT_EQ(Browser.Creates, 0);
}

TEST_F(SiteLauncherTest, SaysWhyEachWayThePageFailsAndWritesNothing) {
    using Kind = PageProblem::Kind;
    struct Case {
        const char* What;
        std::function<void(ScriptedPage&)> Script;
        Kind Problem;
        QStringList Named; // what the message names
    };
    // Each script spoils one thing on a page that would otherwise be filled. The message about the
    // load speaks in whole seconds, so the limit of 300 ms has to read as 1 second and not as 0.
    const std::vector<Case> cases{
        {"the fields never come",
         [](ScriptedPage& p) { p.Loads = false; },
         Kind::FieldsNotFound,
         {"「login」「passwd」", "[Login_a8net]", "IdField", "PasswordField"}},
        {"the page's content never loads",
         [](ScriptedPage& p) { p.HasDocument = false; },
         Kind::NotLoaded,
         {"1秒以内"}},
        {"moved to another site",
         [](ScriptedPage& p) { p.Origin = QStringLiteral("https://elsewhere.example"); },
         Kind::OtherSite,
         {"https://www.a8.net", "https://elsewhere.example"}},
        {"the browser ends",
         [](ScriptedPage& p) { p.WaitFails = BrowserFailure::BrowserEnded; },
         Kind::BrowserEnded,
         {"ブラウザが終了"}},
        {"the window is closed",
         [](ScriptedPage& p) { p.WaitFails = BrowserFailure::WindowClosed; },
         Kind::WindowClosed,
         {"ウィンドウが閉じられ"}},
        {"the page cannot be opened",
         [](ScriptedPage& p) { p.WaitFails = BrowserFailure::PageFailed; },
         Kind::PageFailed,
         {"https://www.a8.net/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::shared_ptr<ScriptedWindow> window = Browser.AddWindow({{"login", ""}, {"passwd", ""}});
        c.Script(window->Login);
        const SiteLauncher::Result result = Launcher.Launch(QStringLiteral("a8net"));
        EXPECT_EQ(result.Kind, Outcome::Stopped);
        EXPECT_EQ(result.Problem.What, c.Problem);
        for (const QString& named : c.Named)
            EXPECT_TRUE(result.Problem.Message.contains(named)) << result.Problem.Message.toStdString();
        // The address is given for a launch that stopped as well, so a caller can still offer the
        // page.
        EXPECT_EQ(result.PageUrl, TestSettings.FindLoginForm(QStringLiteral("a8net"))->PageUrl);
        // These characters are part of the stored password, which no message may show.
        EXPECT_FALSE(result.Message.contains(QStringLiteral("田中")));
        EXPECT_TRUE(window->Writes.isEmpty());
    }

    // Three ways to get no window, and their order matters. This launch uses up the last prepared
    // window, which makes the next one find none; only then is a reason set, which turns NoBrowser
    // into BrowserUnusable.
    std::shared_ptr<ScriptedWindow> unopened = Browser.AddWindow({{"login", ""}});
    unopened->OpenFails = BrowserFailure::Other;
    EXPECT_EQ(Launcher.Launch(QStringLiteral("a8net")).Kind, Outcome::BrowserUnusable);
    const SiteLauncher::Result none = Launcher.Launch(QStringLiteral("a8net"));
    EXPECT_EQ(none.Kind, Outcome::NoBrowser);
    EXPECT_EQ(none.Message, Browser.Error());
    EXPECT_EQ(none.PageUrl, TestSettings.FindLoginForm(QStringLiteral("a8net"))->PageUrl);
    Browser.UnusableReason = QStringLiteral("Firefox が開いたままです。");
    const SiteLauncher::Result unusable = Launcher.Launch(QStringLiteral("a8net"));
    EXPECT_EQ(unusable.Kind, Outcome::BrowserUnusable);
    EXPECT_EQ(unusable.Message, Browser.UnusableReason);
}

TEST_F(SiteLauncherTest, CancellingEndsAWaitAtOnceAndWritesNothing) {
    TestSettings.PageTimeoutMs = 60000;
    // A pause far longer than the test, so that only the cancel can end it.
    TestSettings.PageSettleMs = 60000;
    for (const bool duringSettle : {false, true}) {
        SCOPED_TRACE(duringSettle ? "during the pause after the load" : "during the load");
        std::shared_ptr<ScriptedWindow> window = Browser.AddWindow({{"login", ""}});
        // False keeps the launch in its wait for the load; true lets the load end, so that the
        // launch gets into the long pause after it.
        window->Login.Loads = duringSettle;
        // The hook only queues the cancel. CancelAll then runs from the event loop while the
        // launch waits, not from inside the browser's own call.
        window->Login.WhileLoading = [this] { QTimer::singleShot(0, [this] { Launcher.CancelAll(); }); };
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(Launcher.Launch(QStringLiteral("a8net")).Kind, Outcome::Cancelled);
        // Far from over at 60000 ms, so neither the load limit nor the pause can have ended the
        // wait.
        EXPECT_LT(clock.elapsed(), TestSettings.PageSettleMs);
        EXPECT_TRUE(window->Writes.isEmpty());
        EXPECT_EQ(Launcher.Waiting(), 0);
    }
}

} // namespace
