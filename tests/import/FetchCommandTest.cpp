#include "ReportSamples.h"

#include "credentials/ServiceLogins.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleCopyLock.h"
#include "support/ChromiumTestFixture.h"
#include "support/CliTool.h"
#include "support/NoKeyring.h"
#include "support/TempProgramFolder.h"

#include <QDBusConnection>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <csignal>

using ReportSamples::Query;

namespace {

QString Page(const QString& body) {
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"></head><body>%1</body></html>")
        .arg(body);
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Fixture(const QString& name) {
    return QStringLiteral(PERUKION_TEST_DATA "/") + name;
}

// Everything an import or a fetch may change but the fetch log.
QString StoreContents(const TempProgramFolder& home) {
    auto store = home.OpenStore();
    QStringList parts;
    for (const QString& table :
         {QStringLiteral("TYMMaster"), QStringLiteral("TADMaster"), QStringLiteral("TCategoryMaster"),
          QStringLiteral("TProgramMaster"), QStringLiteral("TActionMaster"), QStringLiteral("TRewardMaster"),
          QStringLiteral("TImportLog")})
        parts.append(Query(*store, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table)));
    return parts.join(QStringLiteral("\n"));
}

// The imported rows alone, without the log's times and origin.
QString ImportedRows(const TempProgramFolder& home) {
    auto store = home.OpenStore();
    QStringList parts;
    for (const QString& table :
         {QStringLiteral("TYMMaster"), QStringLiteral("TADMaster"), QStringLiteral("TCategoryMaster"),
          QStringLiteral("TProgramMaster"), QStringLiteral("TActionMaster"), QStringLiteral("TRewardMaster")})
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
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        Received << summary + u'|' + body;
        return static_cast<uint>(Received.size());
    }
};

} // namespace

class FetchCommandTest : public ChromiumTest {
protected:
    void SetUp() override {
        ChromiumTest::SetUp();
        if (IsSkipped())
            return;
        Arrange();
        Tool.SetEnvironment(QStringLiteral("TMPDIR"), Temporary.path());
        Tool.SetEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString());
    }

    // The fake A8 site with a right stored login, its console and its report.
    void Arrange() {
        QFile ini(Home.File(QStringLiteral("perukion.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Login_a8net]\nPage=%1\n[Browser]\nPageTimeoutMs=%2\n")
                      .arg(Site.Url(QStringLiteral("/login")))
                      .arg(LoadLimitMs)
                      .toUtf8());
        ini.close();
        auto store = Home.OpenStore();
        NoKeyring keyring;
        ServiceLogins logins(*store, keyring);
        logins.SeedServiceRows();
        logins.StoreEdit(QStringLiteral("a8net"), ServiceLogins::LoginField::ID, QStringLiteral("user01"));
        logins.StoreEdit(QStringLiteral("a8net"), ServiceLogins::LoginField::Password,
                         QStringLiteral("right"));
        Site.AddPage(QStringLiteral("/login"),
                     Page(QStringLiteral("<form method=\"post\" action=\"/console\"><input name=\"login\">"
                                         "<input name=\"passwd\" type=\"password\"></form>")));
        ServeConsole(QStringLiteral("<a href=\"/dl\">速報ダウンロード</a>"));
        Site.AddDownload(QStringLiteral("/dl"), Bytes(Fixture(QStringLiteral("REPORT.CSV"))),
                         QStringLiteral("report.csv"));
    }

    // The page after a right login: the date and the given links; a wrong one gets the form back.
    void ServeConsole(const QString& links) {
        Site.AddFormTarget(QStringLiteral("/console"), [this, links](const FakeSite::Post& post) {
            if (post.Value(QStringLiteral("passwd")) != QStringLiteral("right"))
                return Page(QStringLiteral("<form><input name=\"login\"><input name=\"passwd\"></form>"
                                           "パスワードが違います"));
            return Page(QStringLiteral("<div>レポート最終更新日：2005/01/17 05:00</div>") + links);
        });
    }

    ToolRun Fetch() {
        return Tool.RunServing({QStringLiteral("--home"), Home.Path(), QStringLiteral("fetch")}, 90000);
    }

    QStringList FetchLogRows() {
        auto store = Home.OpenStore();
        return Query(*store, QStringLiteral("SELECT Outcome, ReportDate FROM TFetchLog ORDER BY FetchID"))
            .split(u';', Qt::SkipEmptyParts);
    }

    // Browsers on the fetch's own profile that still run.
    static int BrowsersOn(const QString& profile) {
        int count = 0;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool numeric = false;
            entry.toInt(&numeric);
            if (!numeric)
                continue;
            const QByteArray commandLine = Bytes(QStringLiteral("/proc/%1/cmdline").arg(entry));
            if (commandLine.contains(profile.toUtf8()))
                ++count;
        }
        return count;
    }

    QString FetchProfile() const { return Home.File(QStringLiteral("browser-profile-fetch")); }
    // The fetch's private folders left in the temporary folder (the browser keeps files of its own there).
    QStringList FetchFolders() const {
        return QDir(Temporary.path())
            .entryList({QStringLiteral("perukion-fetch-*")}, QDir::AllEntries | QDir::Hidden);
    }

    TempProgramFolder Home;
    QTemporaryDir Temporary;
    CliTool Tool;
};

TEST_F(FetchCommandTest, ImportsTheServedReportOnceAndTellsTheDesktop) {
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

    const ToolRun first = Fetch();
    EXPECT_EQ(first.ExitCode, 0) << first.Err.toStdString();
    EXPECT_EQ(first.Out, QStringLiteral("速報を取り込みました（2005/01/17）。\n"));
    EXPECT_EQ(Bytes(ProgramFolder::ReportCopyPath(Home.Path())),
              Bytes(Fixture(QStringLiteral("REPORT.CSV"))));
    EXPECT_EQ(BrowsersOn(FetchProfile()), 0);
    EXPECT_TRUE(FetchFolders().isEmpty());

    // The same as importing the file with the tool's import.
    TempProgramFolder byHand;
    ASSERT_EQ(
        RunCli({QStringLiteral("--home"), byHand.Path(), QStringLiteral("import"), QStringLiteral("--date"),
                QStringLiteral("2005/01/17"), Fixture(QStringLiteral("REPORT.CSV"))})
            .ExitCode,
        0);
    EXPECT_EQ(ImportedRows(Home), ImportedRows(byHand));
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
            "速報を取り込みました（2005/01/17）|2005年01月の確定報酬: 1,234円（前回の取込みから +1,234円）"));
    EXPECT_TRUE(notifications.Received.at(1).startsWith(QStringLiteral("速報を取り込めませんでした|")));
    EXPECT_TRUE(notifications.Received.at(1).contains(QStringLiteral("[A8] DownloadLink")));
    EXPECT_TRUE(notifications.Received.at(1).endsWith(QStringLiteral("手で読み込むこともできます。")));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    bus.terminate();
    bus.waitForFinished(5000);
}

TEST_F(FetchCommandTest, SaysWhyWhenItCannotLogInOrFetch) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int exitCode;
        QString message;
    };
    const Case cases[] = {
        {"a wrong stored password",
         [this] {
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
        Arrange();
        const QString before = StoreContents(Home);
        const qsizetype logged = FetchLogRows().size();
        c.arrange();
        const ToolRun run = Fetch();
        EXPECT_EQ(run.ExitCode, c.exitCode) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(c.message)) << run.Err.toStdString();
        EXPECT_TRUE(FetchFolders().isEmpty());
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_EQ(StoreContents(Home), before);
        EXPECT_EQ(FetchLogRows().size(), logged + 1);
        EXPECT_EQ(BrowsersOn(FetchProfile()), 0);
    }
}

TEST_F(FetchCommandTest, NeverRunsBesideTheProgramAndEndsItsBrowserOnSigterm) {
    {
        SingleCopyLock program(Home.Path());
        ASSERT_TRUE(program.TryAcquire());
        const ToolRun refused = Fetch();
        EXPECT_EQ(refused.ExitCode, 1);
        EXPECT_TRUE(refused.Err.contains(QStringLiteral("起動中"))) << refused.Err.toStdString();
        EXPECT_EQ(Site.RequestCount(QStringLiteral("/login")), 0);
    }
    EXPECT_TRUE(FetchLogRows().isEmpty());

    // The login page never finishes: the run is ended while it waits.
    Site.AddNeverLoadingPage(QStringLiteral("/login"), Page(QStringLiteral("<p>しばらくお待ちください</p>")));
    QProcess& process = Tool.Start({QStringLiteral("--home"), Home.Path(), QStringLiteral("fetch")});
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (Site.RequestCount(QStringLiteral("/login")) > 0 || process.state() == QProcess::NotRunning)
            loop.quit();
    });
    poll.start(20);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(60000);
    loop.exec();
    limit.stop();
    poll.stop();
    ASSERT_EQ(Site.RequestCount(QStringLiteral("/login")), 1);
    EXPECT_GT(BrowsersOn(FetchProfile()), 0);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(30000);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    ASSERT_EQ(process.state(), QProcess::NotRunning) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitCode(), 2) << process.readAllStandardError().toStdString();
    EXPECT_EQ(BrowsersOn(FetchProfile()), 0);
    EXPECT_EQ(FetchLogRows(), QStringList{QStringLiteral("failed|<null>")});
}

#include "FetchCommandTest.moc"
