/*
 * Starts real browsers, keepers and helper programs, and checks who can reach a browser, which
 * process outlives which, and what a later run finds. The results are read from outside the code
 * under test: windows and field values over DevTools, processes and listening ports from /proc.
 * XDG_RUNTIME_DIR is shared state: it helps to decide where a profile's socket lies, so a test and
 * the runs it starts must see the same value to meet at one keeper. Where a test kills a process,
 * it waits for the end before it looks at what is left.
 */
#include "support/ChromiumTestFixture.h"
#include "support/CliTool.h"
#include "support/Eventually.h"
#include "support/OtherAccount.h"

#include "browser/chromium/BrowserLocator.h"
#include "browser/chromium/ChromiumPipeLaunch.h"
#include "browser/chromium/DevToolsConnection.h"
#include "browser/keeper/KeeperClient.h"
#include "browser/launch/BrowserTempFolder.h"
#include "support/TestBrowsers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QThread>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets an environment variable for one test; an empty value unsets it.
class ScopedVariable {
public:
    // The old value is read in the initialiser list, before the body changes the variable; read
    // any later, it would be the test's own value that the destructor puts back.
    ScopedVariable(const char* name, const QString& value)
        : Name(name), Saved(qgetenv(name)), Had(qEnvironmentVariableIsSet(name)) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~ScopedVariable() {
        if (Had)
            qputenv(Name, Saved);
        else
            qunsetenv(Name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* Name;
    QByteArray Saved;
    // Tells an unset variable from an empty one, since qgetenv gives an empty array for both and
    // the destructor must restore the right one of the two.
    bool Had;
};

struct Target {
    QString Id;
    QString Url;
};

// Lists the open windows and tabs of the browser. A reply without "targetInfos" gives an empty
// list, so callers assert the size before they index.
std::vector<Target> PageTargets(DevToolsConnection& connection) {
    std::vector<Target> pages;
    const DevToolsReply reply = connection.Call(QStringLiteral("Target.getTargets"), {}, QString(), 3000);
    for (const QJsonValue& value : reply.Result.value(QStringLiteral("targetInfos")).toArray()) {
        const QJsonObject target = value.toObject();
        // The browser also reports targets such as workers and embedded frames; counting those
        // would upset the tests that expect an exact number of windows.
        if (target.value(QStringLiteral("type")).toString() == u"page")
            pages.push_back({target.value(QStringLiteral("targetId")).toString(),
                             target.value(QStringLiteral("url")).toString()});
    }
    return pages;
}

// The value of a field of a window, read through a session of our own.
QString FieldValue(DevToolsConnection& connection, const QString& targetId, const QString& name) {
    // With "flatten" the new session shares this connection: the later call just carries the
    // session id instead of being wrapped in another message.
    const DevToolsReply attached = connection.Call(
        QStringLiteral("Target.attachToTarget"),
        {{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}}, QString(), 3000);
    const QString session = attached.Result.value(QStringLiteral("sessionId")).toString();
    // The name is pasted into the script as it is, so it must hold no quote or backslash. The
    // first element of that name is read; if there is none the script throws, and the missing
    // string value comes back as an empty QString.
    const DevToolsReply value =
        connection.Call(QStringLiteral("Runtime.evaluate"),
                        {{QStringLiteral("expression"),
                          QStringLiteral("document.getElementsByName('%1')[0].value").arg(name)},
                         {QStringLiteral("returnByValue"), true}},
                        session, 3000);
    // Sent at browser level, with no session id, once the value is in hand. Without it each
    // reading of a field would leave one more session attached to the window.
    connection.Post(QStringLiteral("Target.detachFromTarget"), {{QStringLiteral("sessionId"), session}},
                    QString(), false);
    return value.Result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toString();
}

// Gives 0 for a process that has ended since its number was listed, which is normal while /proc is
// being walked; 0 then matches no process of the tree.
qint64 ParentOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The second field is the program's name in brackets and may itself hold spaces and brackets,
    // so counting starts after the last ')'. From "42 (a b) S 7 42" this leaves "S 7 42", whose
    // second word, 7, is the parent.
    return line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

// The process and all its descendants.
QSet<qint64> ProcessTree(qint64 root) {
    // The parents are read once, up front, so that the repeated passes below all work on the same
    // picture of the processes.
    QHash<qint64, qint64> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (isNumber)
            parents.insert(pid, ParentOf(pid));
    }
    QSet<qint64> tree{root};
    // The hash has no useful order, so a child may be met before its parent is known to belong.
    // With 10 the parent of 20 and 20 of 30, a pass that meets 30 first adds only 20; the next
    // adds 30, and one more that adds nothing ends the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = parents.constBegin(); it != parents.constEnd(); ++it) {
            if (!tree.contains(it.key()) && tree.contains(it.value())) {
                tree.insert(it.key());
                grew = true;
            }
        }
    }
    return tree;
}

// TCP ports on which the process or one of its descendants listens, from /proc (as root: for
// every process).
QSet<int> ListeningPorts(qint64 root) {
    // Joins two views by socket inode: the descriptors of the processes say which sockets are
    // theirs, and the kernel's tables say which sockets listen and on which port.
    QSet<QString> sockets;
    for (qint64 pid : ProcessTree(root)) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        // QDir::System is needed because the link of a socket points to no real file, and QDir
        // leaves such entries out without it.
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            // Qt turns the link's text into an absolute path, hence the search for "socket:["
            // anywhere in it. From "/proc/7/fd/socket:[12345]" the part after '[' is "12345]", and
            // dropping the last character leaves the inode 12345.
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            if (target.contains(QStringLiteral("socket:[")))
                sockets.insert(target.section(u'[', 1).chopped(1));
        }
    }
    // A set, so that a port listened on over both IPv4 and IPv6 counts once.
    QSet<int> ports;
    for (const QString& table : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // The columns are padded with spaces, which simplified() reduces to one before the
            // split. The size check keeps the empty last line from being indexed, and the heading
            // fails the state check. The port is hexadecimal after the colon: "0100007F:1F90"
            // gives 8080.
            const QStringList fields = QString::fromLatin1(line).simplified().split(u' ');
            // local address, remote address, state (0A: listening), ..., inode
            if (fields.size() > 9 && fields.at(3) == u"0A" && sockets.contains(fields.at(9)))
                ports.insert(fields.at(1).section(u':', 1).toInt(nullptr, 16));
        }
    }
    return ports;
}

// A browser as an earlier version started it: a DevTools port on 127.0.0.1, no keeper.
class PortBrowser {
public:
    PortBrowser(const QString& profile, const QStringList& extraArguments) : Profile(profile) {
        QDir().mkpath(profile);
        // A file left by an earlier browser would make Port() answer at once with a port that is
        // no longer right.
        QFile::remove(PortFile());
        Process.setProgram(BrowserLocator::Find(QString()));
        // Port 0 lets the browser choose a free port, which it then writes to the file that Port()
        // reads; a fixed number could clash with another program.
        QStringList arguments{QStringLiteral("--user-data-dir=") + profile,
                              QStringLiteral("--remote-debugging-port=0"), QStringLiteral("--no-first-run")};
        // Chromium refuses to start as root with its sandbox on, and some of these tests need
        // root.
        if (::geteuid() == 0)
            arguments << QStringLiteral("--no-sandbox");
        Process.setArguments(arguments + extraArguments + QStringList{QStringLiteral("about:blank")});
        Process.setStandardOutputFile(QProcess::nullDevice());
        Process.setStandardErrorFile(QProcess::nullDevice());
        // Killed by the test: what it leaves in its temporary folder goes with the test's profile.
        QDir(profile).mkpath(BrowserTempFolder::Name());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The folder is made under the profile but passed by name alone, so a relative name leads
        // there only because the working directory is set to the profile below.
        environment.insert(QStringLiteral("TMPDIR"), BrowserTempFolder::Name());
        Process.setProcessEnvironment(environment);
        Process.setWorkingDirectory(profile);
        // A group of its own, so that it and its helpers end together.
        Process.setChildProcessModifier([] { ::setpgid(0, 0); });
        Process.start();
        Process.waitForStarted();
        // The process has started long before its port is open. A time-out is not reported here:
        // Port() then stays 0, which the tests assert against.
        Eventually([this] { return Port() > 0; }, 15000);
    }
    ~PortBrowser() { Kill(); }
    // The port is the first line of the file. A file that is missing or still empty gives 0, so
    // this can be polled while the browser starts.
    int Port() const {
        QFile file(PortFile());
        return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toInt() : 0;
    }
    qint64 Pid() const { return Process.processId(); }
    // Ends the whole group through the negative process id, which works because the child made
    // itself the leader of a group with its own number. SIGKILL leaves the browser no chance to
    // remove its port file.
    void Kill() {
        // Also a guard: an ended process has the id 0, and kill with 0 would strike the test's own
        // process group. It lets the destructor follow an explicit Kill().
        if (Process.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(-Process.processId()), SIGKILL);
        // Waits until the browser is gone, so that its port can be taken again by the caller.
        Process.waitForFinished(5000);
    }

private:
    QString PortFile() const { return Profile + QStringLiteral("/DevToolsActivePort"); }
    QString Profile;
    QProcess Process;
};

} // namespace

using KeeperTest = ChromiumTest;

TEST_F(KeeperTest, ARunEndsWithItsWindowOpenAndTheNextRunReattachesAndFills) {
    Site.AddPage(QStringLiteral("/login"), HtmlPage(QStringLiteral("<input name=\"login\">")));
    // QTemporaryDir makes a folder that only its owner can enter, as a runtime folder must be for
    // the socket to go there.
    QTemporaryDir runtime;
    // The program's usual place for the socket, for the test process and both runs.
    const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime.path());
    const BrowserOptions options = HeadlessOptions();
    // Run while this process serves the site: the run's browser loads its pages from it.
    auto run = [&](const QString& value, const QString& runtimeFolder) {
        CliTool tool(QStringLiteral(BROWSER_RUN));
        tool.SetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        QProcess& process =
            tool.Start(QStringList{options.KeeperProgram, options.ProfileFolder,
                                   Site.Url(QStringLiteral("/login")), QStringLiteral("login"), value} +
                       options.ExtraArguments);
        ToolRun result;
        result.Finished = Eventually([&] { return process.state() == QProcess::NotRunning; }, 40000);
        // A run that timed out or crashed becomes -1, so comparing with 0 or 1 is enough for the
        // callers and neither case passes for a normal exit.
        result.ExitCode =
            result.Finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.Out = QString::fromUtf8(process.readAllStandardOutput());
        result.Err = QString::fromUtf8(process.readAllStandardError());
        return result;
    };

    const ToolRun first = run(QStringLiteral("first"), runtime.path());
    ASSERT_EQ(first.ExitCode, 0) << first.Err.toStdString();
    // launched=1 says that this run started the browser rather than finding one; the process ids
    // can be had only from its output, as the run is a separate program.
    const QRegularExpressionMatch started =
        QRegularExpression(QStringLiteral("launched=1 keeper=(\\d+) browser=(\\d+)")).match(first.Out);
    ASSERT_TRUE(started.hasMatch()) << first.Out.toStdString();
    const qint64 keeper = started.captured(1).toLongLong();
    const qint64 browser = started.captured(2).toLongLong();
    // Both processes are meant to outlive the run, so the fixture is told of them before a later
    // assertion can leave the test.
    WillEnd(keeper);
    WillEnd(browser);
    // Worked out afresh from the same profile and variable as in the run, which is how two
    // separate processes arrive at one socket.
    const Expected<KeeperEndpoint> endpoint = KeeperEndpoint::ForProfile(options.ProfileFolder);
    ASSERT_TRUE(endpoint);
    EXPECT_EQ(endpoint->Folder, runtime.path());
    // Qt gives each class of user one hexadecimal digit, with group and others in the last two, so
    // 0x0077 covers every right of anyone but the owner.
    EXPECT_EQ(QFileInfo(endpoint->SocketPath).permissions() & 0x0077, 0) << "only the owner may connect";

    // The run has ended; its browser and window stay, with what the run filled in.
    ASSERT_TRUE(IsRunning(keeper));
    ASSERT_TRUE(IsRunning(browser));
    {
        // Confined to a block so that this connection is closed before the second run looks for
        // the keeper.
        const auto connection = Connect();
        ASSERT_TRUE(connection);
        const std::vector<Target> pages = PageTargets(*connection);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].Url, Site.Url(QStringLiteral("/login")));
        EXPECT_EQ(FieldValue(*connection, pages[0].Id, QStringLiteral("login")), QStringLiteral("first"));
    }

    const ToolRun second = run(QStringLiteral("second"), runtime.path());
    ASSERT_EQ(second.ExitCode, 0) << second.Err.toStdString();
    EXPECT_TRUE(second.Out.startsWith(QStringLiteral("launched=0 "))) << second.Out.toStdString();
    const auto connection = Connect();
    ASSERT_TRUE(connection);
    const std::vector<Target> pages = PageTargets(*connection);
    // The second run opened a window of its own and left the first one alone.
    ASSERT_EQ(pages.size(), 2u);
    QStringList values;
    for (const Target& page : pages)
        values << FieldValue(*connection, page.Id, QStringLiteral("login"));
    // The browser promises no order for its targets, so the values are sorted before they are
    // compared.
    values.sort();
    EXPECT_EQ(values, QStringList({QStringLiteral("first"), QStringLiteral("second")}));

    // A run from a login without the variable cannot reach that keeper, and says so without
    // calling the program's own browser one that other programs could drive.
    const ToolRun elsewhere = run(QStringLiteral("third"), QString());
    EXPECT_EQ(elsewhere.ExitCode, 1) << elsewhere.Err.toStdString();
    EXPECT_TRUE(elsewhere.Err.contains(QStringLiteral("別のログインで起動したペルキオン")))
        << elsewhere.Err.toStdString();
    EXPECT_FALSE(elsewhere.Err.contains(QStringLiteral("他のプログラム"))) << elsewhere.Err.toStdString();
}

// Ends one of the two processes in each of three ways and expects the other to follow, then starts
// again on the same profile to show that the remains do no harm.
TEST_F(KeeperTest, TheKeeperEndsWithItsBrowserAndABrowserEndsWithItsKeeper) {
    Site.AddPage(QStringLiteral("/"), HtmlPage(QStringLiteral("top")));
    enum class Ending { BrowserClosed, BrowserKilled, KeeperKilled };
    const struct {
        const char* Label;
        Ending How;
    } cases[] = {{"the browser closed", Ending::BrowserClosed},
                 {"the browser killed", Ending::BrowserKilled},
                 {"the keeper killed", Ending::KeeperKilled}};
    int profileNumber = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.Label);
        // A new profile for each case, so that what one ending leaves behind cannot affect the
        // next.
        const QString profile = QStringLiteral("ending%1").arg(++profileNumber);
        ChromiumFactory& factory = NewFactory(HeadlessOptions(profile));
        auto session = factory.Create();
        ASSERT_TRUE(session) << factory.Error().toStdString();
        ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/"))) && ContentLoaded(*session));
        const qint64 keeper = factory.KeeperProcessIds().value(0);
        const qint64 browser = factory.LaunchedProcessIds().value(0);
        const QString socket = KeeperEndpoint::ForProfile(ProfileFolder(profile))->SocketPath;
        ASSERT_TRUE(QFileInfo::exists(socket));

        switch (testCase.How) {
        case Ending::BrowserClosed: {
            const auto connection = Connect(profile);
            ASSERT_TRUE(connection);
            // Posted without waiting for a reply: what counts is the end of the processes, which
            // is awaited below.
            connection->Post(QStringLiteral("Browser.close"));
            break;
        }
        case Ending::BrowserKilled:
            ::kill(static_cast<pid_t>(browser), SIGKILL);
            break;
        case Ending::KeeperKilled:
            ::kill(static_cast<pid_t>(keeper), SIGKILL);
            break;
        }
        EXPECT_TRUE(Eventually([&] { return !IsRunning(keeper) && !IsRunning(browser); }))
            << "keeper running: " << IsRunning(keeper) << ", browser running: " << IsRunning(browser);
        EXPECT_FALSE(session->CountByName(QStringLiteral("x")));
        // A keeper ended by SIGKILL runs no more code, so its socket file may stay; only the other
        // two endings can demand its removal.
        if (testCase.How != Ending::KeeperKilled) {
            EXPECT_FALSE(QFileInfo::exists(socket)) << "a keeper without its browser removes its socket";
        }

        // Whatever is left behind, the next session starts a browser of its own.
        const auto next = factory.Create();
        ASSERT_TRUE(next) << factory.Error().toStdString();
        // The factory's list keeps the ended browser too: one entry from the first session and one
        // from this. A size of 1 would mean that no new browser was started.
        EXPECT_EQ(factory.LaunchedProcessIds().size(), 2);
        EXPECT_TRUE(next->OpenWindow(Site.Url(QStringLiteral("/"))) && ContentLoaded(*next))
            << next->LastError().toStdString();
        EXPECT_EQ(next->PageText(), QStringLiteral("top"));
    }
}

// Stages the danger of a stale port file: the browser is killed so that the file stays, then a
// plain TCP server takes over its port. A session that trusted the file would show up as a
// connection.
TEST_F(KeeperTest, ADevToolsActivePortLeftByAKilledBrowserIsNeverUsed) {
    Site.AddPage(QStringLiteral("/login"), HtmlPage(QStringLiteral("<input name=\"login\">")));
    PortBrowser old(ProfileFolder(), HeadlessOptions().ExtraArguments);
    const int port = old.Port();
    ASSERT_GT(port, 0);
    old.Kill();
    // Someone else now listens where the file says the browser is.
    QTcpServer impostor;
    ASSERT_TRUE(impostor.listen(QHostAddress::LocalHost, static_cast<quint16>(port)));
    int connections = 0;
    QObject::connect(&impostor, &QTcpServer::newConnection, [&] { ++connections; });

    const auto session = Factory().Create();
    ASSERT_TRUE(session) << Factory().Error().toStdString();
    ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/login"))) && ContentLoaded(*session));
    ASSERT_TRUE(session->SetValueByName(QStringLiteral("login"), QStringLiteral("secret")));
    // New connections are signalled through the event loop, so it gets a turn before the counter
    // is judged.
    QCoreApplication::processEvents();
    EXPECT_EQ(connections, 0);
    EXPECT_FALSE(impostor.hasPendingConnections());
    EXPECT_EQ(Factory().LaunchedProcessIds().size(), 1);
}

// The error must name the process that holds the profile, and both process lists must stay empty:
// the refusal comes without anything having been started.
TEST_F(KeeperTest, ABrowserOpenOnTheProfileWithoutAKeeperIsReportedAndNotDriven) {
    PortBrowser old(ProfileFolder(), HeadlessOptions().ExtraArguments);
    ASSERT_GT(old.Port(), 0);

    EXPECT_FALSE(Factory().Create());
    EXPECT_EQ(Factory().Error(), ChromiumFactory::ProfileInUseMessage(ProfileFolder(), old.Pid()));
    EXPECT_TRUE(Factory().LaunchedProcessIds().isEmpty());
    EXPECT_TRUE(Factory().KeeperProcessIds().isEmpty());
    EXPECT_TRUE(Factory().Error().contains(QStringLiteral("閉じてから"))) << "the message says what to do";
}

TEST_F(KeeperTest, AnotherUserReachesNeitherTheBrowserNorTheKeeper) {
    REQUIRE_OTHER_ACCOUNT();
    Site.AddPage(QStringLiteral("/login"), HtmlPage(QStringLiteral("<input name=\"login\">")));
    const NobodysProbe probe(QStringLiteral(KEEPER_PROBE));
    auto session = Factory().Create();
    ASSERT_TRUE(session) << Factory().Error().toStdString();
    ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/login"))) && ContentLoaded(*session));
    ASSERT_TRUE(session->SetValueByName(QStringLiteral("login"), QStringLiteral("secret")));
    const qint64 keeper = Factory().KeeperProcessIds().value(0);
    const KeeperEndpoint endpoint = *KeeperEndpoint::ForProfile(ProfileFolder());

    // During the run and after it: no port, and no way through the socket.
    for (const char* when : {"during the run", "after the run"}) {
        SCOPED_TRACE(when);
        // Starting from the keeper covers the browser as well, since ListeningPorts looks at all
        // descendants.
        EXPECT_TRUE(ListeningPorts(keeper).isEmpty());
        EXPECT_TRUE(OtherAccount::RunAsNobody({probe.Path(), QStringLiteral("connect"), endpoint.SocketPath})
                        .startsWith("refused"));
        {
            // Even with every folder and the socket opened to all, the keeper greets no other user.
            const OpenedPath opened(endpoint.SocketPath);
            // "closed 0" means that the connection was made but ended without a byte. "refused"
            // would mean that the file rights still stood in the way, and "open 0" that the keeper
            // left the stranger waiting for three seconds.
            EXPECT_EQ(
                OtherAccount::RunAsNobody({probe.Path(), QStringLiteral("connect"), endpoint.SocketPath}),
                QStringLiteral("closed 0"));
        }
        // The probe's command asks for a new window, so a single one that got through would make
        // the count 2.
        EXPECT_EQ(PageCount(), 1) << "another user's command reached the browser";
        // The first pass ends the run here, so the second makes the same checks against a keeper
        // that has outlived it.
        session.reset();
        DropFactory(Factory());
        ASSERT_TRUE(IsRunning(keeper));
    }

    // A socket another user put there gets nothing from the program either.
    QTemporaryDir mine;
    const QString nobodysSocket = probe.Folder() + QStringLiteral("/s.sock");
    QProcess listener;
    listener.start(QStringLiteral("runuser"),
                   OtherAccount::AsNobody({probe.Path(), QStringLiteral("listen"), nobodysSocket}));
    // The probe prints its line after it has begun to listen, so the connection below cannot come
    // too early.
    ASSERT_TRUE(listener.waitForReadyRead(10000));
    // The folder named here is this user's own and private, so the refusal has to come from the
    // socket's owner and not from the folder. The probe sends a greeting like a keeper's, so the
    // greeting alone must not be enough.
    const KeeperEndpoint planted{mine.path(), nobodysSocket, QString()};
    const Expected<KeeperLink, KeeperUnreached> link = KeeperClient::Connect(planted, 3000);
    ASSERT_FALSE(link);
    EXPECT_EQ(link.Why(), KeeperUnreached::Refused);
    EXPECT_TRUE(link.Message().contains(QStringLiteral("別のユーザー"))) << link.Message().toStdString();
    // The end of its input is the probe's signal to leave its loop and delete its socket.
    listener.closeWriteChannel();
    listener.waitForFinished(5000);
}

// The counterpart to the kept browser: here the test itself holds the pipe, and closing it is all
// that is done to end the browser.
TEST_F(KeeperTest, APipeLaunchWithoutAKeeperEndsWithItsHolder) {
    auto started =
        ChromiumPipeLaunch::Start(BrowserLocator::Find(QString()),
                                  ChromiumPipeLaunch::Arguments(ProfileFolder(QStringLiteral("direct")),
                                                                HeadlessOptions().ExtraArguments),
                                  ProfileFolder(QStringLiteral("direct")));
    ASSERT_TRUE(started) << started.Message().toStdString();
    auto launch = started.Take();
    const qint64 pid = launch->ProcessId();
    WillEnd(pid);
    {
        DevToolsConnection connection(launch->TakeChannel());
        // The first call also waits for the browser to come up, hence a longer limit than for the
        // calls to a running one.
        const DevToolsReply version =
            connection.Call(QStringLiteral("Browser.getVersion"), {}, QString(), 15000);
        ASSERT_TRUE(version.Ok) << version.Message.toStdString();
        EXPECT_TRUE(version.Result.value(QStringLiteral("product")).toString().contains(u'/'));
        // Judged only as root, who can read the descriptors of every process; for other users the
        // check passes whatever the list holds.
        EXPECT_TRUE(ListeningPorts(pid).isEmpty() || ::geteuid() != 0);
    }
    // The pipe closed with the connection: the browser ends by itself.
    EXPECT_TRUE(Eventually([&] {
        QCoreApplication::processEvents();
        return launch->HasEnded();
    }));
    launch.reset();
    EXPECT_FALSE(IsRunning(pid));
    // A browser writes this file when it opens a port, so its absence shows that the pipe was the
    // one way in.
    EXPECT_FALSE(
        QFileInfo::exists(ProfileFolder(QStringLiteral("direct")) + QStringLiteral("/DevToolsActivePort")));
}

TEST(KeeperEndpointTest, TheSocketGoesToAPrivateRuntimeFolderOrTheProfilesOwn) {
    QTemporaryDir root;
    const QString profile = root.filePath(QStringLiteral("profile"));
    const QString privateRuntime = root.filePath(QStringLiteral("private"));
    const QString sharedRuntime = root.filePath(QStringLiteral("shared"));
    QDir().mkpath(privateRuntime);
    QDir().mkpath(sharedRuntime);
    ::chmod(QFile::encodeName(privateRuntime).constData(), 0700);
    ::chmod(QFile::encodeName(sharedRuntime).constData(), 0755);
    const QString own = profile + QStringLiteral("/keeper");
    // The runtime folder is taken only if it is set, absolute, present and closed to others; in
    // the other cases the socket goes to the profile's own folder. Mode 0755 is enough to rule a
    // folder out. The empty value stands for an unset variable.
    const struct {
        QString Runtime;
        QString Folder;
    } cases[] = {{QString(), own},
                 {privateRuntime, privateRuntime},
                 {sharedRuntime, own},
                 {QStringLiteral("relative/run"), own},
                 {root.filePath(QStringLiteral("missing")), own}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.Runtime.toStdString());
        const ScopedVariable runtime("XDG_RUNTIME_DIR", testCase.Runtime);
        const Expected<KeeperEndpoint> endpoint = KeeperEndpoint::ForProfile(profile);
        ASSERT_TRUE(endpoint) << endpoint.Message().toStdString();
        EXPECT_EQ(endpoint->Folder, testCase.Folder);
        EXPECT_EQ(QFileInfo(endpoint->SocketPath).path(), testCase.Folder);
        // The same profile written with a slash at the end must give the same socket name, or two
        // runs would each look for a different keeper.
        EXPECT_EQ(QFileInfo(endpoint->SocketPath).fileName(),
                  QFileInfo(KeeperEndpoint::ForProfile(profile + QStringLiteral("/"))->SocketPath).fileName())
            << "one name for one profile";
    }
    // Holds to the end of the test, so that the endpoints below lie under the temporary root and
    // not in the real runtime folder of whoever runs it.
    const ScopedVariable noRuntime("XDG_RUNTIME_DIR", QString());
    EXPECT_NE(KeeperEndpoint::ForProfile(profile)->SocketPath,
              KeeperEndpoint::ForProfile(root.filePath(QStringLiteral("other")))->SocketPath);

    // A profile so deep that no socket path fits says what to do.
    const QString deep = root.filePath(QString(100, u'd'));
    const Expected<KeeperEndpoint> tooDeep = KeeperEndpoint::ForProfile(deep);
    EXPECT_FALSE(tooDeep);
    EXPECT_TRUE(tooDeep.Message().contains(QStringLiteral("XDG_RUNTIME_DIR")))
        << tooDeep.Message().toStdString();

    // The program finds nothing where no keeper ever ran, and refuses a folder others can enter.
    const KeeperEndpoint endpoint = *KeeperEndpoint::ForProfile(profile);
    const Expected<KeeperLink, KeeperUnreached> none = KeeperClient::Connect(endpoint, 1000);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.Why(), KeeperUnreached::NoKeeper);
    ASSERT_TRUE(QDir().mkpath(endpoint.Folder));
    ::chmod(QFile::encodeName(endpoint.Folder).constData(), 0755);
    // There is still no socket, yet the answer changes from NoKeeper to Refused: an open folder is
    // turned down before the question whether a keeper is there.
    const Expected<KeeperLink, KeeperUnreached> refused = KeeperClient::Connect(endpoint, 1000);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Why(), KeeperUnreached::Refused);
    EXPECT_TRUE(refused.Message().contains(endpoint.Folder)) << refused.Message().toStdString();
}

// A run killed while its window's login is guarded: its guarded window closes before its guard
// goes, so the page that keeps sending the filled value elsewhere gets nothing out, and the kept
// browser loads pages as ever, in a window of the next run and in a window that window's page opens
// (a guard that outlived its run would hold every new window, or every request, for good).
using KilledGuardTest = BrowserTest;

TEST_P(KilledGuardTest, ARunKilledWhileGuardingLeavesTheBrowserLoadingPagesAsEver) {
    // A second server on a port of its own, and so another origin than the page with the login.
    FakeSite other;
    ASSERT_TRUE(other.IsListening());
    other.AddPage(QStringLiteral("/page"), HtmlPage(QStringLiteral("<input name=\"here\">")));
    other.AddPage(QStringLiteral("/opener"),
                  HtmlPage(QStringLiteral("<script>window.open('/page')</script>")));
    // From the fill on, the page sends the value to the other site again and again.
    Site.AddPage(QStringLiteral("/login"),
                 HtmlPage(QStringLiteral("<input name=\"login\"><script>const f = document.getElementsByName("
                                         "'login')[0]; f.addEventListener('change', () => setInterval(() => "
                                         "fetch('%1?v=' + f.value, {mode: 'no-cors'}), 20));</script>")
                              .arg(other.Url(QStringLiteral("/held")))));
    QTemporaryDir runtime;
    // One keeper for the run and for this process.
    const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime.path());
    const BrowserOptions options = Browsers->HeadlessOptions();
    CliTool tool(QStringLiteral(BROWSER_RUN));
    tool.SetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QStringList arguments{QStringLiteral("--guard"), options.KeeperProgram,
                          options.ProfileFolder,     Site.Url(QStringLiteral("/login")),
                          QStringLiteral("login"),   QStringLiteral("secret")};
    // Put before "--guard", ahead of the arguments that are told apart by their position.
    if (GetParam()->Name == u"firefox")
        arguments.prepend(QStringLiteral("--firefox=") + options.BrowserPath);
    QProcess& run = tool.Start(arguments + options.ExtraArguments);
    QByteArray said;
    ASSERT_TRUE(Eventually(
        [&] {
            // Output comes in pieces and reading takes it out of the process, so it is gathered:
            // "guard" and "ing" in two readings would match in neither alone.
            said += run.readAllStandardOutput();
            // A run that ends early stops the wait too, and the next assertion then shows its
            // output instead of a time-out.
            return said.contains("guarding") || run.state() == QProcess::NotRunning;
        },
        60000));
    // Proves that the page did try to send the value and was held back. Without this, the zero
    // requests counted later could just mean that it never tried.
    ASSERT_TRUE(said.contains("guarding blocked=http://127.0.0.1:" + QByteArray::number(other.Port())))
        << said.toStdString() << run.readAllStandardError().toStdString();
    // The keeper and its browser outlive the run: ended with the test.
    struct EndAtTheEnd {
        QList<pid_t> Pids;
        ~EndAtTheEnd() {
            for (pid_t pid : Pids)
                ::kill(pid, SIGKILL);
        }
    } started;
    // Takes the number after either word, so "keeper=12 browser=34" gives 12 and then 34.
    auto matches =
        QRegularExpression(QStringLiteral("(?:keeper|browser)=(\\d+)")).globalMatch(QString::fromUtf8(said));
    while (matches.hasNext())
        started.Pids << static_cast<pid_t>(matches.next().captured(1).toLongLong());
    ::kill(static_cast<pid_t>(run.processId()), SIGKILL);
    ASSERT_TRUE(Eventually([&] { return run.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(other.TotalRequests(), 0);

    // This process has the same runtime folder and profile as the killed run, so it looks for the
    // keeper at the same socket.
    const auto next = Factory().Create();
    ASSERT_TRUE(next) << Factory().Error().toStdString();
    ASSERT_TRUE(next->OpenWindow(other.Url(QStringLiteral("/opener"))));
    const std::optional<PageSeen> seen = next->WaitForPage({}, LoadLimitMs);
    EXPECT_TRUE(seen && seen->Found) << next->LastError().toStdString();
    // The opener page asks for this address only through window.open, so one request shows that
    // the window opened by a page loads too.
    EXPECT_TRUE(Eventually([&] { return other.RequestCount(QStringLiteral("/page")) == 1; }, LoadLimitMs));
    // Checked last on purpose: a surviving page would have tried every 20 ms while the new windows
    // were loading.
    EXPECT_EQ(other.RequestCount(QStringLiteral("/held")), 0) << "the killed run's page sent nothing out";
}

// Repeats the test for each browser that AllBrowsers() gives, with BrowserName supplying the last
// part of the test's name.
INSTANTIATE_TEST_SUITE_P(, KilledGuardTest, AllBrowsers(), BrowserName);
