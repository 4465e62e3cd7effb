/*
 * Checks how the Chromium factory comes by a browser: it starts one when none is running, attaches
 * to one that is, and fails with a reason when neither works. The fixture supplies the site, the
 * profile and the factories, and the tests judge the outcome by the processes launched and the
 * number of open pages. The locator and failure tests use no real browser; they put small scripts
 * in a temporary folder and point PATH or the options at them.
 */
#include "support/ChromiumTestFixture.h"
#include "support/CliTool.h"

#include "browser/chromium/BrowserLocator.h"
#include "support/TestBrowsers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTimer>
#include <unistd.h>

namespace {

// The kernel separates the arguments with NUL bytes and ends the last one with a NUL too, so the
// list closes with an empty item, which does not disturb the checks made here. An unreadable
// process gives an empty list.
QByteArrayList CommandLine(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().split('\0');
}

bool OpensAndLoads(BrowserSession& session, const QString& url) {
    if (!session.OpenWindow(url))
        return false;
    // No result means that the wait failed; a result with Found false means that it ran out of
    // time. Only a found page counts as loaded.
    const std::optional<PageSeen> seen = session.WaitForPage({}, ChromiumTest::LoadLimitMs);
    return seen && seen->Found;
}

// A folder holding executable scripts of the given names, for a PATH of our own.
class ScriptFolder {
public:
    // The default script ends at once with success. That is enough for a program that only has to
    // be found, and it also serves as a browser that quits straight after its start.
    explicit ScriptFolder(const QStringList& names, const QByteArray& body = "#!/bin/sh\nexit 0\n") {
        for (const QString& name : names) {
            QFile script(Dir.filePath(name));
            script.open(QIODevice::WriteOnly);
            script.write(body);
            // Without the execute right the script could not be started as a program.
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
    QString Path(const QString& name = QString()) const {
        return name.isEmpty() ? Dir.path() : Dir.filePath(name);
    }

private:
    // Deletes the folder with the object, so a ScriptFolder must live as long as the paths it gave
    // out are used.
    QTemporaryDir Dir;
};

// Sets PATH for one test.
class ScopedPath {
public:
    // The old PATH is saved in the initializer, before the body overwrites it. The change holds
    // for the whole process until the destructor puts the old value back.
    explicit ScopedPath(const QString& path) : Saved(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~ScopedPath() { qputenv("PATH", Saved); }

private:
    QByteArray Saved;
};

} // namespace

using ChromiumFactoryTest = ChromiumTest;

// The first session starts the browser and the second shares it, each with a window of its own:
// one process throughout, and one page, then two.
TEST_F(ChromiumFactoryTest, FreshStartTakesOverItsBlankPageAndLaterSessionsAttach) {
    Site.AddPage(QStringLiteral("/"), HtmlPage(QStringLiteral("top")));
    ChromiumFactory& factory = Factory();
    const auto first = factory.Create();
    ASSERT_TRUE(first) << factory.Error().toStdString();
    ASSERT_EQ(factory.LaunchedProcessIds().size(), 1);
    const qint64 pid = factory.LaunchedProcessIds().first();
    ASSERT_TRUE(OpensAndLoads(*first, Site.Url(QStringLiteral("/")))) << first->LastError().toStdString();
    EXPECT_EQ(PageCount(), 1) << "the blank page of the start must be used, not left beside a new window";

    const auto second = factory.Create();
    ASSERT_TRUE(second) << factory.Error().toStdString();
    ASSERT_TRUE(OpensAndLoads(*second, Site.Url(QStringLiteral("/")))) << second->LastError().toStdString();
    EXPECT_EQ(factory.LaunchedProcessIds().size(), 1);
    EXPECT_EQ(PageCount(), 2);

    // Only the owner may enter the profile. Qt reports the owner's rights a second time as those
    // of the current user, so both sets are expected and none for group or others.
    EXPECT_EQ(QFile::permissions(ProfileFolder()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                       QFileDevice::WriteUser | QFileDevice::ExeUser);
    const QByteArrayList arguments = CommandLine(pid);
    // The browser is driven through a pipe. A debugging port would be open to other programs on
    // the machine, so no argument may ask for one.
    EXPECT_TRUE(arguments.contains("--remote-debugging-pipe"));
    for (const QByteArray& argument : arguments)
        EXPECT_FALSE(argument.startsWith("--remote-debugging-port")) << argument.toStdString();
    EXPECT_TRUE(arguments.contains("--user-data-dir=" + ProfileFolder().toUtf8()));
    // Chromium does not run as root with its sandbox on, so the switch must be there for root and
    // must be absent for everyone else.
    EXPECT_EQ(arguments.contains("--no-sandbox"), ::geteuid() == 0);

    // The program keeps the logins; the profile must not offer to store them a second time.
    QFile preferences(ProfileFolder() + QStringLiteral("/Default/Preferences"));
    ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
    EXPECT_TRUE(preferences.readAll().contains("\"credentials_enable_service\":false"));
}

TEST_F(ChromiumFactoryTest, ASecondFactoryAttachesToTheBrowserThatKeepsRunning) {
    Site.AddPage(QStringLiteral("/"), HtmlPage(QStringLiteral("top")));
    qint64 pid = 0;
    {
        ChromiumFactory& first = NewFactory(HeadlessOptions());
        auto session = first.Create();
        ASSERT_TRUE(session) << first.Error().toStdString();
        ASSERT_TRUE(OpensAndLoads(*session, Site.Url(QStringLiteral("/"))))
            << session->LastError().toStdString();
        pid = first.LaunchedProcessIds().value(0);
        // The session goes before the factory that made it. Neither may take the browser down with
        // it.
        session.reset();
        DropFactory(first);
    }
    ASSERT_TRUE(IsRunning(pid)) << "the browser and its window outlive the session and the factory";

    ChromiumFactory& second = NewFactory(HeadlessOptions());
    const auto session = second.Create();
    ASSERT_TRUE(session) << second.Error().toStdString();
    // An empty list shows that this factory attached and started nothing. The two pages counted
    // below are the first session's window, still open, and the new one.
    EXPECT_TRUE(second.LaunchedProcessIds().isEmpty());
    EXPECT_TRUE(OpensAndLoads(*session, Site.Url(QStringLiteral("/")))) << session->LastError().toStdString();
    EXPECT_EQ(PageCount(), 2);
}

// While the first Create waits, the event loop can run a second one inside it. Both must end up
// with a session on the same browser, without a second process on the profile.
TEST_F(ChromiumFactoryTest, CreateDuringAStartWaitsForItInsteadOfStartingAnother) {
    Site.AddPage(QStringLiteral("/"), HtmlPage(QStringLiteral("top")));
    ChromiumFactory& factory = Factory();
    std::unique_ptr<BrowserSession> nested;
    // Runs inside the first Create's wait, as a second click would.
    QTimer::singleShot(0, [&] {
        nested = factory.Create();
        // This ASSERT leaves only the lambda, so the test checks nested again after the outer
        // Create.
        ASSERT_TRUE(nested) << factory.Error().toStdString();
        EXPECT_TRUE(OpensAndLoads(*nested, Site.Url(QStringLiteral("/"))))
            << nested->LastError().toStdString();
    });
    const auto outer = factory.Create();
    ASSERT_TRUE(outer) << factory.Error().toStdString();
    ASSERT_TRUE(nested);
    EXPECT_TRUE(OpensAndLoads(*outer, Site.Url(QStringLiteral("/")))) << outer->LastError().toStdString();
    EXPECT_EQ(factory.LaunchedProcessIds().size(), 1);
    EXPECT_EQ(PageCount(), 2);
}

TEST(BrowserLocatorTest, PrefersTheSettingThenTheKnownNamesInOrder) {
    const ScriptFolder onPath({QStringLiteral("google-chrome"), QStringLiteral("chromium-browser"),
                               QStringLiteral("brave-browser")});
    const ScriptFolder elsewhere({QStringLiteral("my-browser")});
    // Declared after the folders, so PATH is restored before they are deleted.
    const ScopedPath path(onPath.Path());
    struct Case {
        QString Setting;
        QString Expected;
    };
    // With no setting, chromium-browser wins although google-chrome and brave-browser are on PATH
    // too. A setting may be a full path or a name to look up on PATH; one that leads nowhere or is
    // blank falls back to the known names.
    const Case cases[] = {
        {QString(), onPath.Path(QStringLiteral("chromium-browser"))},
        {elsewhere.Path(QStringLiteral("my-browser")), elsewhere.Path(QStringLiteral("my-browser"))},
        {QStringLiteral("brave-browser"), onPath.Path(QStringLiteral("brave-browser"))},
        {QStringLiteral("/no/such/browser"), onPath.Path(QStringLiteral("chromium-browser"))},
        {QStringLiteral("  "), onPath.Path(QStringLiteral("chromium-browser"))},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(BrowserLocator::Find(testCase.Setting), testCase.Expected)
            << testCase.Setting.toStdString();
}

// PATH leads to an empty folder and no browser is set, so the search has nothing to find. Create
// must return no session and leave a message for the user in Error().
TEST(ChromiumFactoryFailureTest, NoBrowserGivesNoSessionAndSaysWhy) {
    const ScriptFolder empty({});
    const ScopedPath path(empty.Path());
    QTemporaryDir profile;
    BrowserOptions options;
    options.ProfileFolder = profile.filePath(QStringLiteral("profile"));
    ChromiumFactory factory(options);

    EXPECT_FALSE(factory.Create());
    EXPECT_TRUE(factory.Error().contains(QStringLiteral("Chromium 系のブラウザが見つかりません")))
        << factory.Error().toStdString();
}

TEST(ChromiumFactoryFailureTest, BrowserThatEndsAtOnceFailsWithoutWaitingForTheLimit) {
    // What a second start on a profile that another browser holds does: hand over and end.
    const ScriptFolder browsers({QStringLiteral("chromium")});
    QTemporaryDir profile;
    BrowserOptions options;
    options.BrowserPath = browsers.Path(QStringLiteral("chromium"));
    options.ProfileFolder = profile.filePath(QStringLiteral("profile"));
    options.KeeperProgram = CliTool::ProgramPath();
    // Twice the 15000 ms allowed below, so a factory that sat out its launch limit would fail the
    // test.
    options.LaunchTimeoutMs = 30000;
    ChromiumFactory factory(options);

    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(factory.Create());
    EXPECT_LT(waited.elapsed(), 15000);
    // The message must say that the browser ended, which tells this case from a start that took
    // too long.
    EXPECT_TRUE(factory.Error().contains(QStringLiteral("終了"))) << factory.Error().toStdString();
}
