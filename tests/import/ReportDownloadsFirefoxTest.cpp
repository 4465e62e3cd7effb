/*
 * Runs the download pick-up against a real Firefox and a local test site. A watch started before
 * any browser runs must decline without launching one. Once a window is open, two downloads must
 * reach the configured folder under their own names, with the report's bytes unchanged and nothing
 * left in the private folder.
 */
#include "import/ReportDownloads.h"
#include "platform/Settings.h"
#include "support/FirefoxTestFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray FixtureBytes(const QString& name) {
    QFile file(QStringLiteral(PERUKION_TEST_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

using ReportDownloadsFirefoxTest = FirefoxTest;

TEST_F(ReportDownloadsFirefoxTest, EachFinishedDownloadLandsInTheDownloadFolder) {
    QTemporaryDir home;
    QTemporaryDir downloads;
    Settings settings = Settings::Defaults();
    settings.DownloadFolder = downloads.path();
    Site.AddPage(QStringLiteral("/console"), QStringLiteral("<p>レポート最終更新日：2005/01/17</p>"));
    Site.AddDownload(QStringLiteral("/report"), FixtureBytes(QStringLiteral("REPORT.CSV")),
                     QStringLiteral("REPORT.CSV"));
    Site.AddDownload(QStringLiteral("/notes"), QByteArray("notes"), QStringLiteral("notes.txt"));
    {
        // No Firefox of the program runs yet: nothing to watch, and nothing started for it.
        ReportDownloads early(Factory(), settings, home.path());
        // Start returns a problem, so a true value means that the watch did not start.
        EXPECT_TRUE(early.Start([](const QString&, const std::optional<QString>&) {}));
        EXPECT_TRUE(Factory().LaunchedProcessIds().isEmpty());
    }
    const auto window = OpenLoaded(QStringLiteral("/console"));
    ASSERT_TRUE(window);
    QStringList delivered;
    ReportDownloads watch(Factory(), settings, home.path());
    // The callback writes to delivered by reference, so that list is declared before the watch and
    // outlives it.
    ASSERT_FALSE(watch.Start([&](const QString& path, const std::optional<QString>& problem) {
        delivered << path;
        EXPECT_FALSE(problem) << problem.value_or(QString()).toStdString();
    }));
    // Each download gets a session of its own, which is released when the lambda returns. The
    // ASSERT leaves only the lambda, not the test.
    const auto download = [&](const QString& path) {
        std::unique_ptr<BrowserSession> session = Factory().Create();
        ASSERT_TRUE(session);
        session->OpenWindow(Site.Url(path));
    };
    download(QStringLiteral("/report"));
    download(QStringLiteral("/notes"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() >= 2; }, LoadLimitMs));
    // The two downloads may finish in either order. Sorting puts REPORT.CSV first, as 'R' comes
    // before 'n', and the content check below relies on that index.
    delivered.sort();
    EXPECT_EQ(delivered, (QStringList{QDir(downloads.path()).filePath(QStringLiteral("REPORT.CSV")),
                                      QDir(downloads.path()).filePath(QStringLiteral("notes.txt"))}));
    QFile report(delivered.at(0));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_EQ(report.readAll(), FixtureBytes(QStringLiteral("REPORT.CSV")));
    EXPECT_TRUE(QDir(ReportDownloads::PrivateFolder(home.path())).isEmpty());
}
