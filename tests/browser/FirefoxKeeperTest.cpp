#include "support/ChromiumTestFixture.h"
#include "support/CliTool.h"
#include "support/Eventually.h"
#include "support/FirefoxTestFixture.h"
#include "support/OtherAccount.h"

#include "browser/firefox/FirefoxKind.h"
#include "browser/firefox/FirefoxLaunch.h"
#include "browser/firefox/FirefoxSession.h"
#include "browser/keeper/KeeperAttach.h"
#include "support/TestBrowsers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <csignal>
#include <unistd.h>

namespace {

// A login field whose page tells the site what the field holds, for as long as its window is open.
QString ReportingPage() {
    // The script fetches every 100 ms with the field's value as the last path segment, so a field
    // holding "first" shows up as requests for /holds/first. Encoding keeps a value with a slash
    // or space in that one segment.
    return HtmlPage(
        QStringLiteral("<input name=\"login\"><script>setInterval(() => fetch('/holds/' + "
                       "encodeURIComponent(document.getElementsByName('login')[0].value)), 100);</script>"));
}

// Reads the state letter from /proc. A process that has exited but has not been reaped still has
// an entry there with state Z, and it counts as ended; otherwise waiting for a killed process
// could time out on a zombie.
bool IsRunning(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // An id of 0, which is what a failed number conversion yields, counts as not running.
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The command name stands in parentheses and may itself contain spaces or parentheses, so the
    // search is for the last one. In "42 (Web Content) S 1", skipping two characters from the last
    // ")" lands on "S".
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

QString SocketOf(const QString& profile) {
    return KeeperEndpoint::ForProfile(profile)->SocketPath;
}

// A client of the keeper of the test's own, as another session of the program would be.
std::unique_ptr<BidiConnection> KeeperClientOn(const QString& profile) {
    KeeperAttach::Target target;
    target.Kind = &FirefoxKind();
    target.ProfileFolder = profile;
    Expected<KeeperLink> link = KeeperAttach::Reach(target);
    if (!link)
        return nullptr;
    return std::make_unique<BidiConnection>(std::move(link->Channel));
}

} // namespace

using FirefoxKeeperTest = FirefoxTest;

TEST_F(FirefoxKeeperTest, ARunEndsWithItsWindowOpenAndTheNextRunDrivesTheSameFirefox) {
    Site.AddPage(QStringLiteral("/login"), ReportingPage());
    const BrowserOptions options = HeadlessOptions();
    const auto run = [&](const QString& value) {
        CliTool tool(QStringLiteral(BROWSER_RUN));
        // Where this process looks for the keeper's socket, too.
        tool.SetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
        return tool.RunServing(QStringList{QStringLiteral("--firefox=") + options.BrowserPath,
                                           options.KeeperProgram, options.ProfileFolder,
                                           Site.Url(QStringLiteral("/login")), QStringLiteral("login"),
                                           value} +
                                   options.ExtraArguments,
                               120000);
    };
    // The window's page goes on reporting what the run left in its field.
    const auto stillShows = [this](const QString& value) {
        const QString path = QStringLiteral("/holds/") + value;
        const int before = Site.RequestCount(path);
        return Eventually([&] { return Site.RequestCount(path) > before + 2; });
    };

    const ToolRun first = run(QStringLiteral("first"));
    ASSERT_EQ(first.ExitCode, 0) << first.Err.toStdString();
    const QRegularExpressionMatch started =
        QRegularExpression(QStringLiteral("launched=1 keeper=(\\d+) browser=(\\d+)")).match(first.Out);
    ASSERT_TRUE(started.hasMatch()) << first.Out.toStdString();
    const qint64 keeper = started.captured(1).toLongLong();
    const qint64 firefox = started.captured(2).toLongLong();
    WillEnd(keeper);
    WillEnd(firefox);
    EXPECT_TRUE(IsRunning(keeper));
    EXPECT_TRUE(stillShows(QStringLiteral("first"))) << "the window stays open after the run";

    const ToolRun second = run(QStringLiteral("second"));
    ASSERT_EQ(second.ExitCode, 0) << second.Err.toStdString();
    EXPECT_TRUE(second.Out.startsWith(QStringLiteral("launched=0 "))) << second.Out.toStdString();
    EXPECT_EQ(FirefoxKind().ProfileHolder(options.ProfileFolder), firefox) << "the same Firefox";
    EXPECT_TRUE(stillShows(QStringLiteral("second")));
    EXPECT_TRUE(stillShows(QStringLiteral("first")));
}

// A stand-in Firefox whose session another program takes first, or whose port another program
// answers: each is killed by its process id and started again, three times in all, and nothing
// but session.new goes to the one that refused it; the third refusal is said as another program
// having taken the port. One that gives the session on a later try is used.
TEST_F(FirefoxKeeperTest, AFirefoxWhosePortAnotherProgramTookIsStartedAgainThriceThenTold) {
    QTemporaryDir programs;
    const QString wrapper = programs.filePath(QStringLiteral("firefox"));
    QFile script(wrapper);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec python3 " + QFile::encodeName(QStringLiteral(FAKE_FIREFOX)) + " \"$@\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    struct Case {
        const char* What;    // also the profile's name
        const char* Refuse;  // FAKE_FIREFOX_REFUSE; null: every session.new
        const char* Foreign; // FAKE_FIREFOX_FOREIGN
        bool Driven;
        int SessionsAsked;
    };
    const Case cases[] = {
        {"taken", nullptr, nullptr, false, 3},
        {"taken-twice", "2", nullptr, true, 3},
        {"foreign", nullptr, "1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        for (const auto& [name, value] :
             {std::pair{"FAKE_FIREFOX_REFUSE", c.Refuse}, std::pair{"FAKE_FIREFOX_FOREIGN", c.Foreign}}) {
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
        BrowserOptions options = HeadlessOptions(QString::fromLatin1(c.What));
        options.BrowserPath = wrapper;
        options.LaunchTimeoutMs = 20000;
        FirefoxFactory& factory = NewFactory(options);
        const std::unique_ptr<BrowserSession> session = factory.Create();
        EXPECT_EQ(session != nullptr, c.Driven) << factory.Error().toStdString();
        const QString profile = ProfileFolder(QString::fromLatin1(c.What));
        QFile pidFile(profile + QStringLiteral("/fake-firefox.pid"));
        ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly)) << factory.Error().toStdString();
        const qint64 pid = pidFile.readAll().toLongLong();
        WillEnd(pid);
        if (!c.Driven) {
            EXPECT_TRUE(factory.Error().contains(
                c.Foreign ? QStringLiteral("ペルキオンの起動した Firefox ではありません")
                          : QStringLiteral("ほかのプログラム")))
                << factory.Error().toStdString();
            if (!c.Foreign) {
                // The keeper's report is one line; the message's second line must come through it.
                EXPECT_TRUE(
                    factory.Error().endsWith(QStringLiteral("。\r\nIDとパスワードは送っていません。")))
                    << factory.Error().toStdString();
            }
            EXPECT_TRUE(Eventually([&] { return !IsRunning(pid); })) << "ended by its process id";
            EXPECT_FALSE(QFileInfo::exists(SocketOf(profile))) << "no keeper offers it";
        }
        QStringList methods;
        for (const QString& file : {profile + QStringLiteral("/fake-firefox.received"),
                                    profile + QStringLiteral("/foreign/fake-firefox.received")}) {
            QFile received(file);
            if (received.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : received.readAll().trimmed().split('\n'))
                    methods
                        << QJsonDocument::fromJson(line).object().value(QStringLiteral("method")).toString();
            }
        }
        EXPECT_EQ(methods.count(QStringLiteral("session.new")), c.SessionsAsked)
            << methods.join(u' ').toStdString();
        if (!c.Driven) {
            EXPECT_EQ(methods.size(), c.SessionsAsked) << "nothing after a refused session.new";
        }
    }
    qunsetenv("FAKE_FIREFOX_REFUSE");
    qunsetenv("FAKE_FIREFOX_FOREIGN");
}

TEST_F(FirefoxKeeperTest, EachClientSeesAndDrivesOnlyItsOwnWindows) {
    Site.AddPage(QStringLiteral("/login"), HtmlPage(QStringLiteral("<input name=\"login\">")));
    Site.AddPage(QStringLiteral("/other"), HtmlPage(QStringLiteral("<input name=\"other\">")));
    const auto session = OpenLoaded(QStringLiteral("/login"));
    ASSERT_TRUE(session);
    const QString theirs = dynamic_cast<FirefoxSession&>(*session).Context();
    ASSERT_FALSE(theirs.isEmpty());

    const auto client = KeeperClientOn(ProfileFolder());
    ASSERT_TRUE(client);
    QSet<QString> eventContexts;
    QStringList realmsCreated;
    QObject::connect(client.get(), &BidiConnection::EventArrived,
                     [&](const QString& method, const QJsonObject& params) {
                         if (params.contains(QStringLiteral("context")))
                             eventContexts.insert(params.value(QStringLiteral("context")).toString());
                         if (method == QLatin1String("script.realmCreated"))
                             realmsCreated << params.value(QStringLiteral("context")).toString();
                     });
    const auto call = [&](const QString& method, const QJsonObject& params) {
        return client->Call(method, params, 10000);
    };
    ASSERT_TRUE(call(QStringLiteral("session.subscribe"),
                     {{QStringLiteral("events"),
                       QJsonArray{QStringLiteral("browsingContext"), QStringLiteral("script")}}})
                    .Ok);
    EXPECT_TRUE(call(QStringLiteral("browsingContext.getTree"), {})
                    .Result.value(QStringLiteral("contexts"))
                    .toArray()
                    .isEmpty())
        << "another session's window is not shown";

    const QJsonObject theirTarget{{QStringLiteral("context"), theirs}};
    const struct {
        const char* Method;
        QJsonObject Params;
        const char* Code;
    } refused[] = {
        {"session.new", {{QStringLiteral("capabilities"), QJsonObject()}}, "session not created"},
        {"session.end", {}, "unsupported operation"},
        {"browser.close", {}, "unsupported operation"},
        {"browsingContext.navigate",
         {{QStringLiteral("context"), theirs}, {QStringLiteral("url"), Site.Url(QStringLiteral("/other"))}},
         "no such frame"},
        {"browsingContext.close", {{QStringLiteral("context"), theirs}}, "no such frame"},
        {"script.callFunction",
         {{QStringLiteral("functionDeclaration"), QStringLiteral("() => document.title")},
          {QStringLiteral("awaitPromise"), false},
          {QStringLiteral("target"), theirTarget}},
         "no such frame"},
        {"script.evaluate",
         {{QStringLiteral("expression"), QStringLiteral("1")},
          {QStringLiteral("awaitPromise"), false},
          {QStringLiteral("target"), QJsonObject{{QStringLiteral("realm"), QStringLiteral("unknown")}}}},
         "no such frame"},
        // An intercept holds the client's own windows only.
        {"network.addIntercept",
         {{QStringLiteral("phases"), QJsonArray{QStringLiteral("beforeRequestSent")}},
          {QStringLiteral("contexts"), QJsonArray{theirs}}},
         "no such frame"},
        {"network.continueRequest", {{QStringLiteral("request"), QStringLiteral("12")}}, "no such request"},
        {"storage.getCookies", {}, "unsupported operation"},
        {"session.subscribe",
         {{QStringLiteral("events"), QJsonArray{QStringLiteral("network.responseCompleted")}}},
         "invalid argument"},
    };
    for (const auto& testCase : refused) {
        SCOPED_TRACE(testCase.Method);
        const BidiReply reply = call(QString::fromLatin1(testCase.Method), testCase.Params);
        EXPECT_FALSE(reply.Ok);
        EXPECT_EQ(reply.Code, QString::fromLatin1(testCase.Code));
    }

    // One for every window holds the client's own windows alone: the other session's go on.
    const BidiReply intercept =
        call(QStringLiteral("network.addIntercept"),
             {{QStringLiteral("phases"), QJsonArray{QStringLiteral("beforeRequestSent")}}});
    ASSERT_TRUE(intercept.Ok) << intercept.Message.toStdString();
    ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/other"))));
    const std::optional<PageSeen> seen = session->WaitForPage({{QStringLiteral("other")}, {}}, LoadLimitMs);
    EXPECT_TRUE(seen && seen->Found) << session->LastError().toStdString();
    ASSERT_TRUE(call(QStringLiteral("network.removeIntercept"),
                     {{QStringLiteral("intercept"), intercept.Result.value(QStringLiteral("intercept"))}})
                    .Ok);

    // A window of its own: its events, its realms, nothing of the other session's.
    const BidiReply created =
        call(QStringLiteral("browsingContext.create"), {{QStringLiteral("type"), QStringLiteral("window")}});
    ASSERT_TRUE(created.Ok) << created.Message.toStdString();
    const QString mine = created.Result.value(QStringLiteral("context")).toString();
    const QJsonArray tree = call(QStringLiteral("browsingContext.getTree"), {})
                                .Result.value(QStringLiteral("contexts"))
                                .toArray();
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree.at(0).toObject().value(QStringLiteral("context")).toString(), mine);
    EXPECT_TRUE(call(QStringLiteral("browsingContext.navigate"),
                     {{QStringLiteral("context"), mine},
                      {QStringLiteral("url"), Site.Url(QStringLiteral("/other"))},
                      {QStringLiteral("wait"), QStringLiteral("complete")}})
                    .Ok);
    const BidiReply title =
        call(QStringLiteral("script.evaluate"),
             {{QStringLiteral("expression"), QStringLiteral("location.pathname")},
              {QStringLiteral("awaitPromise"), false},
              {QStringLiteral("target"), QJsonObject{{QStringLiteral("context"), mine}}}});
    EXPECT_EQ(
        title.Result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toString(),
        QStringLiteral("/other"));
    EXPECT_TRUE(realmsCreated.contains(mine)) << "it follows the documents of its own window";
    EXPECT_EQ(eventContexts, QSet<QString>{mine}) << "no event of the other session's window";
    EXPECT_EQ(session->CountByName(QStringLiteral("other")), 1) << "the other session drives on";
}

// The ways in which one of the two processes is brought down. The name of each value also becomes
// the suffix of a test name.
enum class Ending { FirefoxKilled, KeeperKilled, KeeperTerminated };

class FirefoxEndingTest : public FirefoxTest, public ::testing::WithParamInterface<Ending> {};

// Whichever process is hit, the other must follow. The open session must then report that its
// browser ended, and the same factory must be able to start again on the same profile.
TEST_P(FirefoxEndingTest, FirefoxAndItsKeeperEndTogetherAndTheNextSessionStartsAnew) {
    Site.AddPage(QStringLiteral("/"), HtmlPage(QStringLiteral("top")));
    const auto session = Factory().Create();
    ASSERT_TRUE(session) << Factory().Error().toStdString();
    const qint64 keeper = Factory().KeeperProcessIds().value(0);
    const qint64 firefox = Factory().LaunchedProcessIds().value(0);
    // The path is worked out while both processes are alive, and the socket's presence is
    // confirmed, so that its absence later means it was removed.
    const QString socket = SocketOf(ProfileFolder());
    ASSERT_TRUE(QFileInfo::exists(socket));
    // SIGKILL cannot be handled and gives the process no chance to tidy up, whereas SIGTERM can be
    // caught. The keeper is therefore tested with both.
    switch (GetParam()) {
    case Ending::FirefoxKilled:
        ::kill(static_cast<pid_t>(firefox), SIGKILL);
        break;
    case Ending::KeeperKilled:
        ::kill(static_cast<pid_t>(keeper), SIGKILL);
        break;
    case Ending::KeeperTerminated:
        ::kill(static_cast<pid_t>(keeper), SIGTERM);
        break;
    }
    EXPECT_TRUE(Eventually([&] { return !IsRunning(keeper) && !IsRunning(firefox); }, 20000))
        << "keeper running: " << IsRunning(keeper) << ", Firefox running: " << IsRunning(firefox);
    // A keeper ended by SIGKILL cannot run any cleanup, so its socket file may remain. The next
    // session then has to cope with a path where nobody listens.
    if (GetParam() != Ending::KeeperKilled) {
        EXPECT_FALSE(QFileInfo::exists(socket)) << "a keeper without its Firefox removes its socket";
    }
    // The loss may be noticed when opening the window or only while waiting for the page, so it is
    // the two steps together that must not succeed.
    EXPECT_FALSE(session->OpenWindow(Site.Url(QStringLiteral("/"))) && session->WaitForPage({}, LoadLimitMs));
    EXPECT_EQ(session->LastFailure(), BrowserFailure::BrowserEnded);

    // Whatever is left behind, the next session starts a Firefox of its own.
    const auto next = Factory().Create();
    ASSERT_TRUE(next) << Factory().Error().toStdString();
    // The factory's list keeps the id of the Firefox that ended, so a second entry shows that a
    // new one was started.
    EXPECT_EQ(Factory().LaunchedProcessIds().size(), 2);
    EXPECT_TRUE(next->OpenWindow(Site.Url(QStringLiteral("/"))));
    // Without an answer, value_or supplies a default PageSeen, so the check can read Found without
    // testing the optional first.
    EXPECT_TRUE(next->WaitForPage({{}, QStringLiteral("top")}, LoadLimitMs).value_or(PageSeen()).Found)
        << next->LastError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Endings, FirefoxEndingTest,
                         ::testing::Values(Ending::FirefoxKilled, Ending::KeeperKilled,
                                           Ending::KeeperTerminated),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                             switch (info.param) {
                             case Ending::FirefoxKilled:
                                 return "FirefoxKilled";
                             case Ending::KeeperKilled:
                                 return "KeeperKilled";
                             case Ending::KeeperTerminated:
                                 // Leaves the switch for the return below it, which names this
                                 // last case and gives the lambda a return on every path.
                                 break;
                             }
                             return "KeeperTerminated";
                         });

TEST_F(FirefoxKeeperTest, AFirefoxOnTheProfileWithoutAKeeperIsReportedAndNotDriven) {
    // As a Firefox that an earlier version of the program left open, holding its one session.
    const QString profile = ProfileFolder();
    ASSERT_TRUE(QDir().mkpath(profile));
    auto started = FirefoxLaunch::Start(
        FirefoxProgram(), FirefoxLaunch::Arguments(profile, HeadlessOptions().ExtraArguments), profile);
    ASSERT_TRUE(started) << started.Message().toStdString();
    const std::unique_ptr<FirefoxLaunch> left = started.Take();
    WillEnd(left->ProcessId());
    const auto port = left->WaitForPort(LoadLimitMs * 2);
    ASSERT_TRUE(port) << port.Message().toStdString();
    ASSERT_TRUE(Eventually([&] { return FirefoxKind().ProfileHolder(profile) == left->ProcessId(); }, 20000));

    EXPECT_FALSE(Factory().Create());
    EXPECT_EQ(Factory().Error(), FirefoxFactory::ProfileInUseMessage(profile, left->ProcessId()));
    EXPECT_TRUE(Factory().Error().contains(QStringLiteral("閉じてから"))) << "the message says what to do";
    EXPECT_TRUE(Factory().LaunchedProcessIds().isEmpty());
    EXPECT_TRUE(Factory().KeeperProcessIds().isEmpty());
}

// No session on Firefox's port for another account: FirefoxSessionTest.
TEST_F(FirefoxKeeperTest, AnotherAccountGetsNoAnswerFromTheKeeper) {
    REQUIRE_OTHER_ACCOUNT();
    Site.AddPage(QStringLiteral("/login"), HtmlPage(QStringLiteral("<input name=\"login\">")));
    const auto session = OpenLoaded(QStringLiteral("/login"));
    ASSERT_TRUE(session);
    // Gives the field a known value, so that the last check can tell whether the other account's
    // attempts changed anything.
    ASSERT_TRUE(session->SetValueByName(QStringLiteral("login"), QStringLiteral("secret")));
    const QString socket = SocketOf(ProfileFolder());

    const NobodysProbe keeperProbe(QStringLiteral(KEEPER_PROBE));
    // The probe prints "refused" when connect itself fails, so here the file permissions already
    // stop the other account.
    EXPECT_TRUE(OtherAccount::RunAsNobody({keeperProbe.Path(), QStringLiteral("connect"), socket})
                    .startsWith(QStringLiteral("refused")));
    {
        // Even with every folder and the socket opened to all, the keeper greets no other user.
        const OpenedPath opened(socket);
        // "closed 0" means that the connection was made and then ended without one byte coming
        // back. The keeper must thus decide by who is connecting and not by file permissions
        // alone.
        EXPECT_EQ(OtherAccount::RunAsNobody({keeperProbe.Path(), QStringLiteral("connect"), socket}),
                  QStringLiteral("closed 0"));
    }
    EXPECT_EQ(session->ValueByName(QStringLiteral("login")), QStringLiteral("secret"));
}
