/*
 * Runs the download watcher against real browser drivers and a local test site. SetUp publishes a
 * page and two downloads, OpenConsole gets a browser running, and only then can a watcher start;
 * Download fetches a file in a separate session. The callback from Collect appends each path to
 * Delivered, which WaitForDelivered polls and the tests compare with the download folder. Start
 * returns an empty optional on success and the problem otherwise, so ASSERT_FALSE on it means that
 * the watch began.
 */
#include "import/ReportDownloads.h"
#include "program/Settings.h"
#include "support/TestBrowsers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>

namespace {

QByteArray FixtureBytes(const QString& name) {
    QFile file(QStringLiteral(PERUKION_TEST_DATA "/") + name);
    // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The download pick-up over each browser driver.
class ReportDownloadsTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it has to be checked here
        // before the site is used.
        if (IsSkipped())
            return;
        AppSettings.DownloadFolder = Downloads.path();
        Site.AddPage(QStringLiteral("/console"), QStringLiteral("<p>レポート最終更新日：2005/01/17</p>"));
        Site.AddDownload(QStringLiteral("/report"), FixtureBytes(QStringLiteral("REPORT.CSV")),
                         QStringLiteral("REPORT.CSV"));
        Site.AddDownload(QStringLiteral("/notes"), QByteArray("notes"), QStringLiteral("notes.txt"));
    }

    // The console's window: the browser runs from then on.
    void OpenConsole() {
        Window = OpenLoaded(QStringLiteral("/console"));
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(Window);
    }

    // Follows a download link in a window of its own, as a click in the browser would.
    void Download(const QString& path) {
        std::unique_ptr<BrowserSession> session = Factory().Create();
        ASSERT_TRUE(session);
        // Firefox may close a window that only downloaded before its navigation is answered.
        if (!session->OpenWindow(Site.Url(path)))
            std::cerr << "opening " << path.toStdString() << ": " << session->LastError().toStdString()
                      << '\n';
    }

    bool WaitForDelivered(int count) {
        // qWaitFor keeps the event loop running while it waits. It accepts more than count
        // deliveries, so a test that needs an exact number checks it afterwards.
        return QTest::qWaitFor([&] { return Delivered.size() >= count; }, LoadLimitMs);
    }

    ReportDownloads::Delivered Collect() {
        // Captures the fixture, so a watcher must not outlive it; the tests keep their watchers as
        // locals. The path is recorded even when a problem is reported.
        return [this](const QString& path, const std::optional<QString>& problem) {
            Delivered << path;
            EXPECT_FALSE(problem) << problem.value_or(QString()).toStdString();
        };
    }

    QTemporaryDir Home;
    QTemporaryDir Downloads;
    Settings AppSettings = Settings::Defaults();
    std::unique_ptr<BrowserSession> Window;
    QStringList Delivered;
};

TEST_P(ReportDownloadsTest, WithoutARunningBrowserNothingIsWatchedAndNoneIsStarted) {
    ReportDownloads early(Factory(), AppSettings, Home.path());
    // With no browser running, Start gives a reason instead of launching one.
    EXPECT_TRUE(early.Start(Collect()));
    EXPECT_FALSE(early.Watching());
    EXPECT_TRUE(LaunchedProcessIds().isEmpty());
}

TEST_P(ReportDownloadsTest, EachFinishedDownloadLandsInTheDownloadFolderUnderAFreeName) {
    OpenConsole();
    ReportDownloads watch(Factory(), AppSettings, Home.path());
    ASSERT_FALSE(watch.Start(Collect()));
    Download(QStringLiteral("/report"));
    ASSERT_TRUE(WaitForDelivered(1));
    EXPECT_EQ(Delivered[0], QDir(Downloads.path()).filePath(QStringLiteral("REPORT.CSV")));
    QFile delivered(Delivered[0]);
    ASSERT_TRUE(delivered.open(QIODevice::ReadOnly));
    EXPECT_EQ(delivered.readAll(), FixtureBytes(QStringLiteral("REPORT.CSV")));

    Download(QStringLiteral("/report"));
    Download(QStringLiteral("/notes"));
    ASSERT_TRUE(WaitForDelivered(3));
    // The two downloads may finish in either order. Sorting puts "REPORT (1).CSV" first, as a
    // space sorts before a dot, and the lowercase "notes.txt" last.
    Delivered.sort();
    EXPECT_EQ(Delivered, (QStringList{QDir(Downloads.path()).filePath(QStringLiteral("REPORT (1).CSV")),
                                      QDir(Downloads.path()).filePath(QStringLiteral("REPORT.CSV")),
                                      QDir(Downloads.path()).filePath(QStringLiteral("notes.txt"))}));
    // Nothing waits in the private folder once delivered.
    EXPECT_TRUE(QDir(ReportDownloads::PrivateFolder(Home.path())).isEmpty());
}

TEST_P(ReportDownloadsTest, AClosedWindowLeavesNoListenerAndTheNextWindowWatchesAgain) {
    OpenConsole();
    {
        // The inner scope destroys the first watcher before the second one starts.
        ReportDownloads first(Factory(), AppSettings, Home.path());
        ASSERT_FALSE(first.Start(Collect()));
    }
    ReportDownloads second(Factory(), AppSettings, Home.path());
    ASSERT_FALSE(second.Start(Collect()));
    Download(QStringLiteral("/report"));
    ASSERT_TRUE(WaitForDelivered(1));
    // Both watchers would append to the same list, so a second entry here would reveal a listener
    // left over from the first.
    EXPECT_EQ(Delivered.size(), 1);

    // A download folder that the settings name must be there; the watch says why it does not start.
    Settings missing = AppSettings;
    missing.DownloadFolder = Home.filePath(QStringLiteral("no-such-folder"));
    ReportDownloads refused(Factory(), missing, Home.path());
    const auto problem = refused.Start(Collect());
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->contains(QStringLiteral("no-such-folder")));
    EXPECT_FALSE(refused.Watching());
}

// Runs every test above once for each entry of AllBrowsers, with BrowserName supplying the suffix
// of the test name.
INSTANTIATE_TEST_SUITE_P(, ReportDownloadsTest, AllBrowsers(), BrowserName);

} // namespace
