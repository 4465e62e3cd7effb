#include "ReportSamples.h"

#include "browser/firefox/FirefoxKind.h"
#include "credentials/ServiceLogins.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleCopyLock.h"
#include "support/CliTool.h"
#include "support/FakeSite.h"
#include "support/FileBytes.h"
#include "support/MissingProgram.h"
#include "support/NoKeyring.h"
#include "support/TempProgramFolder.h"
#include "support/TestBrowsers.h"
#include "support/TestData.h"

#include <QDBusConnection>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <set>
#include <sys/wait.h>

using ReportSamples::Query;

namespace {

// Everything an import or a fetch may change but the fetch log.
QString StoreContents(const TempProgramFolder& home) {
    // Sorted by the first column, so that two calls can be compared as strings. The fetch log is
    // left out because failed fetches add a row to it as well.
    auto store = home.OpenStore();
    QStringList parts;
    for (const QString& table :
         {QStringLiteral("TYMMaster"), QStringLiteral("TADMaster"), QStringLiteral("TCategoryMaster"),
          QStringLiteral("TProgramMaster"), QStringLiteral("TActionMaster"), QStringLiteral("TRewardMaster"),
          QStringLiteral("TImportLog")})
        parts.append(Query(*store, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table)));
    return parts.join(QStringLiteral("\n"));
}

// A notification service of the test on a private session bus.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList Received; // "summary|body"
public slots:
    // The parameter types have to give the D-Bus signature susssasa{sv}i that the notification
    // standard sets; with other types Qt would find no slot for the call.
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        Received << summary + u'|' + body;
        // The id for the caller. The standard wants it above zero, and as the list has just grown,
        // the first is 1.
        return static_cast<uint>(Received.size());
    }
};

// The state of a process from /proc, 0 when it is gone; its parent, and its command line.
struct ProcessEntry {
    // Stays 0 when ReadProcess finds no usable stat line, which is how callers tell that the
    // process is gone.
    char State = 0;
    qint64 Parent = 0;
    QByteArray CommandLine;
};

ProcessEntry ReadProcess(const QString& pid) {
    ProcessEntry entry;
    const QByteArray stat = FileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    // The command name stands in parentheses and may hold spaces or parentheses itself, so the
    // fields are counted from the last one. From "42 (a b) S 7" this leaves "S" and "7", the state
    // and the parent.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2)
        return entry;
    entry.State = fields.at(0).at(0);
    entry.Parent = fields.at(1).toLongLong();
    entry.CommandLine = FileBytes(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return entry;
}

} // namespace

// The fetch through perukion-cli, with each kind of browser the program drives: a real headless
// Chromium and a real headless Firefox against the fake A8 site.
class FetchCommandTest : public ::testing::TestWithParam<const BrowserKind*> {
public:
    // The limit for one page, written to the settings as PageTimeoutMs. It stays well below the 90
    // seconds that Fetch gives the whole run.
    static constexpr int LoadLimitMs = 20000;

protected:
    void SetUp() override {
        const std::unique_ptr<TestBrowsers> browsers = MakeTestBrowsers(*GetParam());
        ASSERT_TRUE(browsers);
        const QString missing = browsers->Missing();
        if (!missing.isEmpty())
            PERUKION_SKIP_FOR_MISSING_PROGRAM(missing.toStdString());
        ASSERT_TRUE(Site.IsListening());
        ASSERT_TRUE(Temporary.isValid());
        Arrange();
        Tool.SetEnvironment(QStringLiteral("TMPDIR"), Temporary.path());
        Tool.SetEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString());
    }

    // Whatever browser a run left behind is ended by its process id.
    void TearDown() override {
        // SIGKILL cannot be ignored by a hanging browser. The waitpid collects those that are
        // children of this process; for others it fails at once, and WNOHANG keeps it from
        // blocking.
        for (qint64 pid : BrowsersOfTheRuns()) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);
        }
    }

    // The fake A8 site with a right stored login, its console and its report.
    void Arrange() {
        // Tests call this again to get back to the sound state: opening for writing empties the
        // old settings file, and the password, the login page, the console and the download are
        // set anew. The fetch log keeps its rows.
        QFile ini(Home.File(QStringLiteral("perukion.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Login_a8net]\nPage=%1\n[Browser]\nPageTimeoutMs=%2\nKind=%3\nPath=%4\n")
                      .arg(Site.Url(QStringLiteral("/login")))
                      .arg(LoadLimitMs)
                      .arg(KindSetting(), BrowserPath)
                      .toUtf8());
        ini.close();
        auto store = Home.OpenStore();
        NoKeyring keyring;
        ServiceLogins logins(*store, keyring);
        logins.SeedServiceRows();
        // ServeConsole compares the posted password with this stored one, "right"; with any other
        // value the site answers with the form again.
        logins.StoreEdit(QStringLiteral("a8net"), ServiceLogins::LoginField::ID, QStringLiteral("user01"));
        logins.StoreEdit(QStringLiteral("a8net"), ServiceLogins::LoginField::Password,
                         QStringLiteral("right"));
        // The form posts to /console, where ServeConsole reads the field passwd, so the names here
        // and there have to agree.
        Site.AddPage(
            QStringLiteral("/login"),
            HtmlPage(QStringLiteral("<form method=\"post\" action=\"/console\"><input name=\"login\">"
                                    "<input name=\"passwd\" type=\"password\"></form>")));
        // The text of this link is what the fetch looks for. Tests serve the same address under
        // another text to make the search fail.
        ServeConsole(QStringLiteral("<a href=\"/dl\">速報ダウンロード</a>"));
        Site.AddDownload(QStringLiteral("/dl"), FileBytes(TestDataPath(QStringLiteral("REPORT.CSV"))),
                         QStringLiteral("report.csv"));
    }

    // The page after a right login: the date and the given links; a wrong one gets the form back.
    void ServeConsole(const QString& links) {
        // The links are captured by value because the handler is called long after this function
        // has returned.
        Site.AddFormTarget(QStringLiteral("/console"), [links](const FakeSite::Post& post) {
            if (post.Value(QStringLiteral("passwd")) != QStringLiteral("right"))
                return HtmlPage(QStringLiteral("<form><input name=\"login\"><input name=\"passwd\"></form>"
                                               "パスワードが違います"));
            // This date ends up as the ReportDate of the fetch log. A run that fails after reading
            // this page still logs it, while one that never gets here logs none.
            return HtmlPage(QStringLiteral("<div>レポート最終更新日：2005/01/17 05:00</div>") + links);
        });
    }

    // The browser kind as perukion.ini's [Browser] Kind names it.
    QString KindSetting() const { return GetParam()->Name; }

    // Runs the tool to its end, for at most 90 seconds. The site has to answer during that time,
    // hence RunServing and not RunCli.
    ToolRun Fetch() {
        return Tool.RunServing({QStringLiteral("--home"), Home.Path(), QStringLiteral("fetch")}, 90000);
    }

    // One string for each fetch, oldest first, such as "imported|2005/01/17"; a missing date reads
    // "<null>". Skipping empty parts makes an empty log an empty list and not a list of one empty
    // string.
    QStringList FetchLogRows() {
        auto store = Home.OpenStore();
        return Query(*store, QStringLiteral("SELECT Outcome, ReportDate FROM TFetchLog ORDER BY FetchID"))
            .split(u';', Qt::SkipEmptyParts);
    }

    // The browsers of the test's fetches that still run: the ones on the fetch's profiles (the
    // Chromium one beside the program's, Firefox's in the temporary folder) and their helpers.
    QList<qint64> BrowsersOfTheRuns() const {
        // Both paths lie in folders of this test, so a browser that someone has open on the same
        // machine does not match. Firefox's folder has a varying end, so only its beginning is
        // compared.
        const QByteArray chromiumProfile = FetchProfile().toUtf8();
        const QByteArray firefoxProfile =
            QDir(Temporary.path()).filePath(QStringLiteral("perukion-fetch-")).toUtf8();
        // All processes are read once, and both passes below work on that one picture.
        std::map<qint64, ProcessEntry> running;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool numeric = false;
            const qint64 pid = entry.toLongLong(&numeric);
            if (!numeric)
                continue;
            ProcessEntry process = ReadProcess(entry);
            // State 0 is a process that went away between the listing and the reading. A zombie
            // has ended and only waits for its parent to collect it; counting it would make
            // NoBrowserLeft wait for nothing.
            if (process.State != 0 && process.State != 'Z')
                running.emplace(pid, std::move(process));
        }
        std::set<qint64> browsers;
        for (const auto& [pid, process] : running) {
            if (process.CommandLine.contains(chromiumProfile) || process.CommandLine.contains(firefoxProfile))
                browsers.insert(pid);
        }
        // Firefox's content processes name their parent instead of the profile.
        for (const auto& [pid, process] : running) {
            // The loop runs over a copy because the set grows inside it. The processes come in
            // rising order of their ids, so helpers of helpers are found as well: with browser
            // 100, its child 120 and 120's child 130, 120 is already in the set when 130 is looked
            // at.
            for (qint64 parent : std::set<qint64>(browsers)) {
                // The kernel separates arguments with NUL bytes. Matching them on both sides of
                // the number keeps parent 12 from matching 123.
                if (process.Parent == parent ||
                    process.CommandLine.contains(QByteArray("-parentPid", 10) + '\0' +
                                                 QByteArray::number(parent) + '\0'))
                    browsers.insert(pid);
            }
        }
        return QList<qint64>(browsers.begin(), browsers.end());
    }

    // Waits a while for the browsers of the test's fetches to go: a helper ends soon after its
    // browser was killed, not at once.
    bool NoBrowserLeft() const {
        // Sleeps at most 300 times 50 ms, and a last look decides. No events are handled
        // meanwhile, so this is for after the tool has ended, when the site has nothing left to
        // answer.
        for (int waited = 0; waited < 15000 && !BrowsersOfTheRuns().isEmpty(); waited += 50)
            QThread::msleep(50);
        return BrowsersOfTheRuns().isEmpty();
    }

    // The browser that the fetch started (its child), 0 while there is none.
    static qint64 BrowserOf(qint64 fetchPid) {
        // Looks at direct children only, not at helpers further down. An entry that is not a
        // number or has gone keeps parent 0, which no fetch has as its id.
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool numeric = false;
            const qint64 pid = entry.toLongLong(&numeric);
            const ProcessEntry process = numeric ? ReadProcess(entry) : ProcessEntry();
            if (process.Parent == fetchPid && process.State != 'Z')
                return pid;
        }
        return 0;
    }

    // Starts a fetch and returns once it has asked the site for the page (the login page unless
    // told), or has ended.
    QProcess& StartFetchUntilTheLoginPage(const QString& path = QStringLiteral("/login")) {
        const int asked = Site.RequestCount(path);
        QProcess& process = Tool.Start({QStringLiteral("--home"), Home.Path(), QStringLiteral("fetch")});
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (Site.RequestCount(path) > asked || process.state() == QProcess::NotRunning)
                loop.quit();
        });
        poll.start(20);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        return process;
    }

    // Waits for the fetch to end by itself; false when it has not ended after a while.
    static bool WaitForEnd(QProcess& process) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        // A process that has already ended sends no further finished signal, and the loop would
        // then run its full 30 seconds.
        if (process.state() != QProcess::NotRunning)
            loop.exec();
        return process.state() == QProcess::NotRunning;
    }

    QString FetchProfile() const { return Home.File(QStringLiteral("browser-profile-fetch")); }
    // The fetch's private folders left in the temporary folder (the browser keeps files of its own there).
    QStringList FetchFolders() const {
        return QDir(Temporary.path())
            .entryList({QStringLiteral("perukion-fetch-*")}, QDir::AllEntries | QDir::Hidden);
    }

    // Members are destroyed from the last to the first, so Tool goes while the folders and the
    // site it works with still exist.
    FakeSite Site;
    QString BrowserPath; // empty: the program's choice of the kind
    TempProgramFolder Home;
    QTemporaryDir Temporary;
    CliTool Tool;
};

// Each test below runs once for every kind that AllBrowsers gives.
INSTANTIATE_TEST_SUITE_P(Flows, FetchCommandTest, AllBrowsers(), BrowserName);

TEST_P(FetchCommandTest, ImportsTheServedReportOnceAndTellsTheDesktop) {
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    FakeNotifications notifications;
    {
        QDBusConnection connection =
            QDBusConnection::connectToBus(address, QStringLiteral("fake-notifications"));
        ASSERT_TRUE(connection.isConnected());
        ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.Notifications")));
        ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                              &notifications, QDBusConnection::ExportAllSlots));
    }
    Tool.SetEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    // The day before, the report said p0002 was 契約中; the served report says 提携解除.
    const auto dayBefore = [](const TempProgramFolder& home) {
        auto store = home.OpenStore();
        store->Run(QStringLiteral("INSERT INTO TReportDateMaster VALUES ('2005/01/16')"));
        store->Run(
            QStringLiteral("INSERT INTO TProgramReportMaster VALUES ('p0002', '2005/03/31', '2005/01/16', "
                           "'契約中', NULL, '2005/01/16', 1, NULL)"));
    };
    dayBefore(Home);

    const ToolRun first = Fetch();
    EXPECT_EQ(first.ExitCode, 0) << first.Err.toStdString();
    EXPECT_EQ(first.Out, QStringLiteral("速報を取り込みました（2005/01/17）。\n"));
    EXPECT_EQ(FileBytes(ProgramFolder::ReportCopyPath(Home.Path())),
              FileBytes(TestDataPath(QStringLiteral("REPORT.CSV"))));
    EXPECT_TRUE(NoBrowserLeft());
    EXPECT_TRUE(FetchFolders().isEmpty());

    // The same as importing the file with the tool's import.
    TempProgramFolder byHand;
    dayBefore(byHand);
    ASSERT_EQ(
        RunCli({QStringLiteral("--home"), byHand.Path(), QStringLiteral("import"), QStringLiteral("--date"),
                QStringLiteral("2005/01/17"), TestDataPath(QStringLiteral("REPORT.CSV"))})
            .ExitCode,
        0);
    // The fetch and the tool's import leave the same store, undo record and all.
    EXPECT_EQ(ReportSamples::ImportedStore(*Home.OpenStore()),
              ReportSamples::ImportedStore(*byHand.OpenStore()));
    {
        auto store = Home.OpenStore();
        EXPECT_EQ(Query(*store, QStringLiteral("SELECT ReportDate, FileName, Source FROM TImportLog")),
                  QStringLiteral("2005/01/17|report.csv|fetch"));
    }

    const QString imported = StoreContents(Home);
    const ToolRun second = Fetch();
    EXPECT_EQ(second.ExitCode, 0) << second.Err.toStdString();
    EXPECT_TRUE(second.Out.startsWith(QStringLiteral("新しい速報はありません"))) << second.Out.toStdString();
    EXPECT_EQ(StoreContents(Home), imported);

    // A failure is told too, with the way to do it by hand.
    ServeConsole(QStringLiteral("<a href=\"/dl\">CSVダウンロード</a>"));
    EXPECT_EQ(Fetch().ExitCode, 2);

    EXPECT_EQ(FetchLogRows(),
              (QStringList{QStringLiteral("imported|2005/01/17"), QStringLiteral("nothing-new|2005/01/17"),
                           QStringLiteral("failed|2005/01/17")}));
    ASSERT_EQ(notifications.Received.size(), 2) << notifications.Received.join(u'\n').toStdString();
    EXPECT_EQ(
        notifications.Received.at(0),
        QStringLiteral(
            "速報を取り込みました（2005/01/17）|2005年01月の確定報酬: 1,234円（前回の取込みから +1,234円）\n"
            "終了・変更のお知らせ: 1件"));
    EXPECT_TRUE(notifications.Received.at(1).startsWith(QStringLiteral("速報を取り込めませんでした|")));
    EXPECT_TRUE(notifications.Received.at(1).contains(QStringLiteral("[A8] DownloadLink")));
    EXPECT_TRUE(notifications.Received.at(1).endsWith(QStringLiteral("手で読み込むこともできます。")));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    bus.terminate();
    bus.waitForFinished(5000);
}

TEST_P(FetchCommandTest, SaysWhyWhenItCannotLogInOrFetch) {
    // Each case changes one thing in the state that Arrange sets up.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int exitCode;
        QString message;
    };
    // Exit code 2 stands where the fetch got no file, and 1 where a file came but was refused as a
    // report.
    const Case cases[] = {
        {"a wrong stored password",
         [this] {
             // Only the stored password changes. The site still wants "right", so the login form
             // comes back.
             auto store = Home.OpenStore();
             NoKeyring keyring;
             ServiceLogins(*store, keyring)
                 .StoreEdit(QStringLiteral("a8net"), ServiceLogins::LoginField::Password,
                            QStringLiteral("wrong"));
         },
         2, QStringLiteral("ID・パスワードを確認下さい。")},
        {"a console page without the link",
         [this] { ServeConsole(QStringLiteral("<a href=\"/dl\">ダウンロード</a>")); }, 2,
         QStringLiteral("[A8] DownloadLink")},
        {"a download that is not a report",
         [this] {
             Site.AddDownload(QStringLiteral("/dl"), "<html>maintenance</html>", QStringLiteral("dl.html"));
         },
         1, QStringLiteral("csvファイルをドロップしてください。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the case before changed, such as the wrong password.
        Arrange();
        const QString before = StoreContents(Home);
        // Arrange does not clear the fetch log, so each case is held against the count before it:
        // one more row, whatever the earlier cases left.
        const qsizetype logged = FetchLogRows().size();
        c.arrange();
        const ToolRun run = Fetch();
        EXPECT_EQ(run.ExitCode, c.exitCode) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(c.message)) << run.Err.toStdString();
        EXPECT_TRUE(FetchFolders().isEmpty());
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_EQ(StoreContents(Home), before);
        EXPECT_EQ(FetchLogRows().size(), logged + 1);
        EXPECT_TRUE(NoBrowserLeft());
    }
}

// The daily fetch logs in as the window does: a page that would send the login elsewhere gets
// nothing and the run fails saying which site; a login answered by a 302 to the service's console
// on a listed host of its own is fetched from there.
TEST_P(FetchCommandTest, TheLoginGoesToNoOtherSiteAndAListedConsoleStillServes) {
    FakeSite other;
    ASSERT_TRUE(other.IsListening());
    const QString otherOrigin = QStringLiteral("http://127.0.0.1:%1").arg(other.Port());
    const QString away = other.Url(QStringLiteral("/take"));
    const QString fields = QStringLiteral("<input name=\"login\"><input name=\"passwd\" type=\"password\">");
    for (const auto& [what, page] :
         {std::pair{"a form whose action is another site",
                    QStringLiteral("<form method=\"post\" action=\"%1\">%2</form>").arg(away, fields)},
          std::pair{
              "a script that sends the filled password",
              QStringLiteral("<form method=\"post\" action=\"/console\">%1</form><script>"
                             "document.getElementsByName('passwd')[0].addEventListener('change', event =>"
                             " fetch('%2?' + event.target.value, {mode: 'no-cors'}));</script>")
                  .arg(fields, away)}}) {
        SCOPED_TRACE(what);
        Site.AddPage(QStringLiteral("/login"), HtmlPage(page));
        // The answer to the login comes slowly, so that what the page sent meanwhile is seen.
        Site.AddNeverLoadingPage(QStringLiteral("/console"),
                                 HtmlPage(QStringLiteral("<p>お待ちください</p>")));
        const ToolRun run = Fetch();
        EXPECT_EQ(run.ExitCode, 2) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QStringLiteral("設定されていないサイト（%1）").arg(otherOrigin)))
            << run.Err.toStdString();
        EXPECT_TRUE(NoBrowserLeft());
    }
    EXPECT_EQ(other.TotalRequests(), 0);

    FakeSite console;
    ASSERT_TRUE(console.IsListening());
    console.AddFormTarget(QStringLiteral("/report"),
                          HtmlPage(QStringLiteral("<div>レポート最終更新日：2005/01/17 05:00</div>"
                                                  "<a href=\"/dl\">速報ダウンロード</a>")));
    console.AddDownload(QStringLiteral("/dl"), FileBytes(TestDataPath(QStringLiteral("REPORT.CSV"))),
                        QStringLiteral("report.csv"));
    Arrange();
    QFile ini(Home.File(QStringLiteral("perukion.ini")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write(QStringLiteral("[A8]\nReportOrigins=%1\n").arg(console.Url(QString())).toUtf8());
    ini.close();
    Site.AddPage(QStringLiteral("/login"),
                 HtmlPage(QStringLiteral("<form method=\"post\" action=\"/signin\">%1</form>").arg(fields)));
    Site.AddRedirect(QStringLiteral("/signin"), console.Url(QStringLiteral("/report")));
    const ToolRun run = Fetch();
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QStringLiteral("速報を取り込みました（2005/01/17）。\n"));
}

TEST_P(FetchCommandTest, NeverRunsBesideTheProgramAndEndsItsBrowserOnSigterm) {
    {
        // The test holds the program folder's lock itself, as a running program would. The block
        // ends before the second half, which needs a fetch that gets through.
        SingleCopyLock program(Home.Path());
        ASSERT_TRUE(program.TryAcquire());
        const ToolRun refused = Fetch();
        EXPECT_EQ(refused.ExitCode, 1);
        EXPECT_TRUE(refused.Err.contains(QStringLiteral("起動中"))) << refused.Err.toStdString();
        // The refusal comes before the site is asked for anything.
        EXPECT_EQ(Site.RequestCount(QStringLiteral("/login")), 0);
    }
    // A refused run is not logged, so the single row expected at the end is that of the ended
    // fetch.
    EXPECT_TRUE(FetchLogRows().isEmpty());

    // The login page never finishes: the run is ended while it waits.
    Site.AddNeverLoadingPage(QStringLiteral("/login"),
                             HtmlPage(QStringLiteral("<p>しばらくお待ちください</p>")));
    QProcess& process = StartFetchUntilTheLoginPage();
    // Tells a fetch that is now waiting for the page from one that ended early or never asked.
    ASSERT_EQ(Site.RequestCount(QStringLiteral("/login")), 1);
    // Shows that the search does find this browser; otherwise the check for none left would prove
    // nothing.
    EXPECT_FALSE(BrowsersOfTheRuns().isEmpty());
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(WaitForEnd(process)) << process.readAllStandardError().toStdString();
    // An exit code of its own, where a process that SIGTERM simply killed would have none: the
    // tool ends in order, and so gets to clean up and log.
    EXPECT_EQ(process.exitCode(), 2) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(NoBrowserLeft());
    EXPECT_TRUE(FetchFolders().isEmpty());
    // No date, as the console page was never reached.
    EXPECT_EQ(FetchLogRows(), QStringList{QStringLiteral("failed|<null>")});
}

// A second signal ends the run at once, and a run killed outright cleans up nothing itself: the
// temporary folders (one holds the login's cookies) go all the same, the latter by the next run.
TEST_P(FetchCommandTest, NoTemporaryFolderOutlivesASecondSignalOrAKill) {
    Site.AddNeverLoadingPage(QStringLiteral("/login"),
                             HtmlPage(QStringLiteral("<p>しばらくお待ちください</p>")));
    {
        QProcess& process = StartFetchUntilTheLoginPage();
        ASSERT_FALSE(FetchFolders().isEmpty());
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        ASSERT_TRUE(WaitForEnd(process));
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_TRUE(FetchFolders().isEmpty()) << FetchFolders().join(u' ').toStdString();
        EXPECT_TRUE(NoBrowserLeft());
    }
    {
        QProcess& process = StartFetchUntilTheLoginPage();
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        ASSERT_TRUE(WaitForEnd(process));
        for (qint64 pid : BrowsersOfTheRuns())
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        EXPECT_TRUE(NoBrowserLeft());
        EXPECT_FALSE(FetchFolders().isEmpty());
    }
    Arrange();
    const ToolRun next = Fetch();
    EXPECT_EQ(next.ExitCode, 0) << next.Err.toStdString();
    EXPECT_TRUE(FetchFolders().isEmpty()) << FetchFolders().join(u' ').toStdString();
}

// A fetch killed outright once the password has gone into the page and out to the site: after the
// next run no folder of it is left, and no file of the program's or the temporary folder holds the
// password in any form a browser writes text in.
TEST_P(FetchCommandTest, AFetchKilledDuringTheLoginLeavesNothingOfThePasswordAfterTheNextRun) {
    const QString password = QStringLiteral("kill-9-ぱすわーど-7Qz");
    {
        auto store = Home.OpenStore();
        NoKeyring keyring;
        ServiceLogins(*store, keyring)
            .StoreEdit(QStringLiteral("a8net"), ServiceLogins::LoginField::Password, password);
    }
    // The login's answer never comes: the run is killed while it waits with the password filled.
    Site.AddNeverLoadingPage(QStringLiteral("/console"), HtmlPage(QStringLiteral("<p>お待ちください</p>")));
    QProcess& process = StartFetchUntilTheLoginPage(QStringLiteral("/console"));
    ASSERT_EQ(Site.RequestCount(QStringLiteral("/console")), 1);
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    ASSERT_TRUE(WaitForEnd(process));
    for (qint64 pid : BrowsersOfTheRuns())
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(NoBrowserLeft());

    Arrange();
    const ToolRun next = Fetch();
    EXPECT_EQ(next.ExitCode, 0) << next.Err.toStdString();
    EXPECT_TRUE(FetchFolders().isEmpty()) << FetchFolders().join(u' ').toStdString();
    const QList<QByteArray> forms{
        password.toUtf8(), QByteArray(reinterpret_cast<const char*>(password.utf16()), password.size() * 2),
        QUrl::toPercentEncoding(password)};
    for (const QString& folder : {Home.Path(), Temporary.path()}) {
        QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            for (const QByteArray& form : forms)
                EXPECT_FALSE(bytes.contains(form)) << path.toStdString();
        }
    }
}

TEST_P(FetchCommandTest, ABrowserKilledMidwayIsAFailedFetchAndLeavesNothing) {
    const QString before = StoreContents(Home);
    Site.AddNeverLoadingPage(QStringLiteral("/login"),
                             HtmlPage(QStringLiteral("<p>しばらくお待ちください</p>")));
    QProcess& process = StartFetchUntilTheLoginPage();
    ASSERT_EQ(Site.RequestCount(QStringLiteral("/login")), 1);
    const qint64 browser = BrowserOf(process.processId());
    ASSERT_NE(browser, 0);
    // Makes sure that the child about to be killed is the browser and not some other helper of the
    // tool.
    EXPECT_TRUE(ReadProcess(QString::number(browser)).CommandLine.contains(KindSetting().toUtf8()));
    ::kill(static_cast<pid_t>(browser), SIGKILL);
    ASSERT_TRUE(WaitForEnd(process));
    // Reading takes the text out of the process's buffer, so it is read once and kept for both
    // checks.
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 2) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("ブラウザが終了したため"))) << err.toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(NoBrowserLeft());
    EXPECT_TRUE(FetchFolders().isEmpty());
    // The browser died before any report was served, so the store has to be as before, import log
    // included.
    EXPECT_EQ(StoreContents(Home), before);
    EXPECT_EQ(FetchLogRows(), QStringList{QStringLiteral("failed|<null>")});
}

// A Firefox whose WebDriver BiDi has no download behaviour yet (a stand-in that answers
// "unknown command"): the fetch ends before the login, so no password reaches any page.
class FetchWithOlderFirefoxTest : public FetchCommandTest {};

INSTANTIATE_TEST_SUITE_P(Stand_in, FetchWithOlderFirefoxTest, ::testing::Values(&FirefoxKind()), BrowserName);

TEST_P(FetchWithOlderFirefoxTest, IsRefusedBeforeTheLogin) {
    QTemporaryDir programs;
    BrowserPath = programs.filePath(QStringLiteral("firefox"));
    // Run where it lies, beside the stand-ins' shared module.
    QFile script(BrowserPath);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec python3 " + QFile::encodeName(QStringLiteral(OLDER_FIREFOX)) + " \"$@\"\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    Arrange();
    const QString before = StoreContents(Home);
    const ToolRun run = Fetch();
    EXPECT_EQ(run.ExitCode, 2) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("ログインせずに終わりました"))) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("[Browser] Path"))) << run.Err.toStdString();
    EXPECT_EQ(Site.RequestCount(QStringLiteral("/login")), 0);
    EXPECT_EQ(StoreContents(Home), before);
    EXPECT_EQ(FetchLogRows(), QStringList{QStringLiteral("failed|<null>")});
    EXPECT_TRUE(FetchFolders().isEmpty());
    EXPECT_TRUE(NoBrowserLeft());
}

// A Firefox whose session another program on the machine takes each time: the fetch starts it
// three times, then says that another program took the port, and logs in nowhere.
TEST_P(FetchWithOlderFirefoxTest, AFirefoxWhoseSessionIsTakenIsTriedThriceThenTold) {
    QTemporaryDir programs;
    BrowserPath = programs.filePath(QStringLiteral("firefox"));
    QFile script(BrowserPath);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec python3 " + QFile::encodeName(QStringLiteral(FAKE_FIREFOX)) + " \"$@\"\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    Arrange();
    const ToolRun run = Fetch();
    EXPECT_EQ(run.ExitCode, 2) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("ほかのプログラム"))) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("3回"))) << run.Err.toStdString();
    EXPECT_EQ(Site.RequestCount(QStringLiteral("/login")), 0);
    EXPECT_TRUE(FetchFolders().isEmpty());
    EXPECT_TRUE(NoBrowserLeft());
}

#include "FetchCommandTest.moc"
#include "support/TestData.h"
