#include "support/Eventually.h"
#include "support/TestBrowsers.h"

#include "browser/core/HeadlessBrowser.h"
#include "browser/launch/BrowserTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <sys/types.h>

namespace {

bool IsRunning(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    // A zombie has ended too: only its parent has not reaped it yet.
    return status.open(QIODevice::ReadOnly) && !status.readAll().contains(") Z ");
}

qint64 ParentOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = status.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

// The browsers run with TMPDIR naming an empty private folder of the test's own: what they put
// in their temporary folder must stay in their profile's, on every end.
class BrowserLeftoversTest : public BrowserTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(SystemTemp.isValid());
        HadTemp = qEnvironmentVariableIsSet("TMPDIR");
        SavedTemp = qgetenv("TMPDIR");
        // After the test's own profiles were made in the usual one.
        BrowserTest::SetUp();
        qputenv("TMPDIR", QFile::encodeName(SystemTemp.path()));
    }
    void TearDown() override {
        BrowserTest::TearDown();
        if (HadTemp)
            qputenv("TMPDIR", SavedTemp);
        else
            qunsetenv("TMPDIR");
    }

    QStringList LeftInSystemTemp() const { return Entries(SystemTemp.path()); }
    QString OwnTemp() const {
        return QDir(Browsers->HeadlessOptions().ProfileFolder).filePath(BrowserTempFolder::Name());
    }
    qint64 StartWindow() {
        Site.AddPage(QStringLiteral("/page"), HtmlPage(QStringLiteral("<p>page</p>")));
        EXPECT_TRUE(OpenLoaded(QStringLiteral("/page")));
        return LaunchedProcessIds().value(LaunchedProcessIds().size() - 1);
    }

    QTemporaryDir SystemTemp;
    bool HadTemp = false;
    QByteArray SavedTemp;
};

TEST_P(BrowserLeftoversTest, AKeptBrowserLeavesNothingWhenItEndsAndItsNextStartClearsWhatAKillLeft) {
    // The program's normal end of its browser: the keeper ended by a signal ends it.
    const qint64 first = StartWindow();
    ASSERT_GT(first, 0);
    EXPECT_TRUE(QFileInfo(OwnTemp()).isDir()) << "the browser got no temporary folder of its own";
    const qint64 keeper = ParentOf(first);
    ASSERT_GT(keeper, 0);
    ::kill(static_cast<pid_t>(keeper), SIGTERM);
    ASSERT_TRUE(Eventually([&] { return !IsRunning(first) && !IsRunning(keeper); }, 20000));
    EXPECT_EQ(LeftInSystemTemp(), QStringList());
    // Firefox ended while it starts may leave its start-up bundle there: the next start clears it.
    if (OnChromium()) {
        EXPECT_EQ(Entries(OwnTemp()), QStringList()) << "a browser that ended normally left files";
    }

    // Killed: what it left is in its own folder, and the next start clears it, entering no link.
    const qint64 second = StartWindow();
    ASSERT_GT(second, 0);
    ::kill(static_cast<pid_t>(second), SIGKILL);
    ASSERT_TRUE(Eventually([&] { return !IsRunning(second) && !IsRunning(ParentOf(second)); }, 20000));
    EXPECT_EQ(LeftInSystemTemp(), QStringList());
    // Marked, since Firefox makes its start-up bundle under the same name at every start.
    const QStringList killedLeft = Entries(OwnTemp());
    for (const QString& left : killedLeft) {
        QFile file(QDir(OwnTemp()).filePath(left));
        if (QFileInfo(file).isFile() && file.open(QIODevice::Append))
            file.write("left by a killed browser");
    }
    const QTemporaryDir outside(Browsers->HeadlessOptions().ProfileFolder + QStringLiteral("-outside"));
    ASSERT_TRUE(QFile(outside.filePath(QStringLiteral("kept"))).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(outside.path(), QDir(OwnTemp()).filePath(QStringLiteral("link"))));
    ASSERT_TRUE(QDir(OwnTemp()).mkpath(QStringLiteral("org.chromium.Chromium.Killed/deeper")));

    const qint64 third = StartWindow();
    ASSERT_GT(third, 0);
    const QStringList now = Entries(OwnTemp());
    for (const QString& left :
         killedLeft + QStringList{QStringLiteral("link"), QStringLiteral("org.chromium.Chromium.Killed")}) {
        const QString path = QDir(OwnTemp()).filePath(left);
        if (!now.contains(left))
            continue;
        QFile file(path);
        // A file of the same name is the new browser's own unless it still holds the mark.
        if (QFileInfo(path).isSymLink() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) ||
            file.readAll().contains("left by a killed browser"))
            ADD_FAILURE() << left.toStdString() << " was left";
    }
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("kept")))) << "removed through a link";
    EXPECT_EQ(LeftInSystemTemp(), QStringList());
}

TEST_P(BrowserLeftoversTest, AHeadlessRunLeavesNothingWhetherItsBrowserEndsOrIsKilled) {
    Site.AddPage(QStringLiteral("/page"), HtmlPage(QStringLiteral("<p>page</p>")));
    const QTemporaryDir programFolder(Browsers->HeadlessOptions().ProfileFolder + QStringLiteral("-program"));
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "ended");
        const std::unique_ptr<HeadlessBrowser> headless =
            GetParam()->Headless(Browsers->HeadlessOptions(QStringLiteral("fetch")), programFolder.path());
        std::unique_ptr<BrowserSession> session = headless->Create();
        ASSERT_TRUE(session) << headless->Error().toStdString();
        ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/page"))));
        const std::optional<PageSeen> seen = session->WaitForPage({}, Browsers->LoadLimit());
        ASSERT_TRUE(seen && seen->Found) << session->LastError().toStdString();
        const qint64 pid = headless->ProcessId();
        ASSERT_GT(pid, 0);
        session.reset();
        if (killed) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            ASSERT_TRUE(Eventually([&] { return !IsRunning(pid); }, 10000));
        }
        headless->End();
        EXPECT_EQ(LeftInSystemTemp(), QStringList());
        const QString fetchProfile =
            QDir(programFolder.path()).filePath(GetParam()->ProfileName + QStringLiteral("-fetch"));
        if (!killed && QFileInfo(fetchProfile).isDir()) {
            EXPECT_EQ(Entries(QDir(fetchProfile).filePath(BrowserTempFolder::Name())), QStringList())
                << "a browser that ended normally left files";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, BrowserLeftoversTest, AllBrowsers(), BrowserName);
