/*
 * Runs schedule on, schedule off and the bare status query against throwaway folders, then reads
 * the systemd units that the tool leaves there. A ScheduleRun holds the folders for one sequence
 * of calls, so units written by one call are what the next one finds, and a new ScheduleRun starts
 * without any. Other tests call FetchTimerUnits directly, with a made-up tool path and with
 * samples of control group text.
 */
#include "platform/FetchTimerUnits.h"
#include "support/CliTool.h"
#include "support/FileBytes.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Read(const QString& path) {
    return QString::fromUtf8(FileBytes(path));
}

// The tool with a configuration and runtime folder of the test's own: no user manager answers there.
class ScheduleRun {
public:
    // systemd looks for a user's units under XDG_CONFIG_HOME. The bus address is overridden as
    // well as the runtime folder, because an inherited one would lead to the session's own manager
    // whatever XDG_RUNTIME_DIR says.
    ScheduleRun() {
        Tool.SetEnvironment(QStringLiteral("XDG_CONFIG_HOME"), Config.path());
        Tool.SetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), Runtime.path());
        Tool.SetEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString());
    }
    // With no arguments after it, schedule reports the times now set; the tests read the state
    // back that way.
    ToolRun Run(const QString& home, const QStringList& arguments) {
        return Tool.Run(QStringList{QStringLiteral("--home"), home, QStringLiteral("schedule")} + arguments);
    }
    QString Unit(const QString& name) const {
        return Config.filePath(QStringLiteral("systemd/user/") + name);
    }

    // systemd's own reading of the units; empty when it has nothing to say.
    QString Verify() const {
        QProcess verify;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Config.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime.path());
        verify.setProcessEnvironment(environment);
        // Complaints go to the error stream and may come with exit code 0; merging the channels
        // puts those in the result too.
        verify.setProcessChannelMode(QProcess::MergedChannels);
        verify.start(QStringLiteral("systemd-analyze"), {QStringLiteral("--user"), QStringLiteral("verify"),
                                                         Unit(QStringLiteral("perukion-fetch.timer")),
                                                         Unit(QStringLiteral("perukion-fetch.service"))});
        EXPECT_TRUE(verify.waitForFinished(30000));
        const QString said = QString::fromUtf8(verify.readAll());
        // A failing exit gives a non-empty result even when nothing was printed.
        return verify.exitCode() == 0 ? said : QStringLiteral("exit %1: %2").arg(verify.exitCode()).arg(said);
    }

private:
    QTemporaryDir Config;
    QTemporaryDir Runtime;
    CliTool Tool;
};

} // namespace

TEST(ScheduleCommand, WritesUnitsThatRunThisToolOnThisFolderWhateverItsName) {
    // Without systemd-analyze only the Verify step is left out; with CI set to true its absence
    // fails the test, though the rest still runs.
    const bool canVerify = !QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty();
    if (!canVerify && qEnvironmentVariable("CI") == QStringLiteral("true"))
        ADD_FAILURE() << "systemd-analyze is missing";
    QTemporaryDir parent;
    struct Case {
        QString name;
        QString quoted; // as ExecStart must carry it
    };
    // In ExecStart a % starts a specifier, a $ a variable, and quotes and backslashes are syntax.
    // So 100% becomes 100%%, $HOME becomes $$HOME, and a quote or backslash gets a backslash
    // before it.
    const Case cases[] = {
        {QStringLiteral("perukion"), QStringLiteral("perukion")},
        {QStringLiteral("my \"data\" 100% $HOME \\ x"),
         QStringLiteral("my \\\"data\\\" 100%% $$HOME \\\\ x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString home = parent.filePath(c.name);
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_EQ(RunCli({QStringLiteral("--home"), home, QStringLiteral("init")}).ExitCode, 0);
        ScheduleRun schedule;
        const ToolRun on = schedule.Run(home, {QStringLiteral("on")});
        EXPECT_EQ(on.ExitCode, 0) << on.Err.toStdString();
        EXPECT_TRUE(
            on.Out.startsWith(QStringLiteral("毎日 09:30 と 12:30 に速報を取り込むように設定しました")));
        // No user manager runs here: the tool says what to run once there is one.
        EXPECT_TRUE(on.Out.contains(QStringLiteral(
            "systemctl --user daemon-reload && systemctl --user enable --now perukion-fetch.timer")));

        const QString service = Read(schedule.Unit(QStringLiteral("perukion-fetch.service")));
        // A run after the tool is gone is skipped, not failed.
        EXPECT_TRUE(service.contains(QStringLiteral("\nConditionPathExists=%1\n").arg(CliTool::CliPath())))
            << service.toStdString();
        // Each argument stands in its own quotes, which keeps a folder name with spaces in one
        // piece.
        EXPECT_TRUE(service.contains(
            QStringLiteral("\nType=oneshot\nExecStart=\"%1\" \"--home\" \"%2/%3\" \"fetch\"\n")
                .arg(CliTool::CliPath(), parent.path(), c.quoted)))
            << service.toStdString();
        const QString timer = Read(schedule.Unit(QStringLiteral("perukion-fetch.timer")));
        // Two OnCalendar lines add up to two runs a day, the second three hours after the first.
        // Each may start up to 300 seconds late, and one missed while the machine was off is not
        // made up.
        EXPECT_TRUE(timer.contains(QStringLiteral("OnCalendar=*-*-* 09:30:00\nOnCalendar=*-*-* 12:30:00\n"
                                                  "RandomizedDelaySec=300\nPersistent=false\n")))
            << timer.toStdString();
        EXPECT_TRUE(timer.contains(QStringLiteral("\n[Install]\nWantedBy=timers.target\n")));
        if (canVerify) {
            EXPECT_EQ(schedule.Verify(), QString());
        }

        // A new time is kept when the units are written again without one (a moved folder).
        ASSERT_EQ(schedule.Run(home, {QStringLiteral("on"), QStringLiteral("--at"), QStringLiteral("10:15")})
                      .ExitCode,
                  0);
        // Without --at the tool must take 10:15 from what is already set; falling back to the
        // default would show 09:30 and 12:30 below.
        ASSERT_EQ(schedule.Run(home, {QStringLiteral("on")}).ExitCode, 0);
        const ToolRun status = schedule.Run(home, {});
        EXPECT_EQ(status.Out, QStringLiteral("毎日の取込み: 10:15 と 13:15\n"));

        const ToolRun off = schedule.Run(home, {QStringLiteral("off")});
        EXPECT_EQ(off.ExitCode, 0);
        EXPECT_FALSE(QFile::exists(schedule.Unit(QStringLiteral("perukion-fetch.service"))));
        EXPECT_FALSE(QFile::exists(schedule.Unit(QStringLiteral("perukion-fetch.timer"))));
        EXPECT_EQ(schedule.Run(home, {}).Out, QStringLiteral("毎日の取込み: 設定されていません。\n"));
    }
}

TEST(ScheduleCommand, RefusesTimesWhoseRunsMeetTheNightUpdate) {
    TempProgramFolder home;
    const QString advice =
        QStringLiteral("午前１時から午前６時までは、A８ネットの更新作業と重なることがあるので、"
                       "この時間は避けることをオススメします。");
    struct Case {
        const char* at;
        bool accepted;
        QString message;
    };
    // Both runs, each up to five minutes late, must stay out of 01:00 to 06:00. 00:57 can slip to
    // 01:02, while 21:50 has its second run at 00:50, at the latest 00:55. 06:00 itself is
    // allowed.
    const Case cases[] = {
        {"03:00", false, advice},
        {"23:30", false, advice}, // its second run at 02:30
        {"00:57", false, advice}, // a few minutes late, its run falls after 01:00
        {"06:00", true, QString()},
        {"21:50", true, QString()},
        {"9:30", true, QString()},
        {"24:00", false, QStringLiteral("HH:MM")},
        {"0930", false, QStringLiteral("HH:MM")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        ScheduleRun schedule;
        const ToolRun run = schedule.Run(
            home.Path(), {QStringLiteral("on"), QStringLiteral("--at"), QString::fromLatin1(c.at)});
        EXPECT_EQ(run.ExitCode, c.accepted ? 0 : 1) << run.Err.toStdString();
        // A refusal must leave no timer behind; the folders are new for each case, so a file here
        // comes from this call.
        EXPECT_EQ(QFile::exists(schedule.Unit(QStringLiteral("perukion-fetch.timer"))), c.accepted);
        EXPECT_TRUE(run.Err.contains(c.message)) << run.Err.toStdString();
    }
}

TEST(ScheduleCommand, TheRunIsSkippedOnceTheToolIsGoneWhateverItsPath) {
    const std::optional<QString> service = FetchTimerUnits::ServiceText(
        QStringLiteral("/opt/100% tool/perukion-cli"), QStringLiteral("/home/a"));
    ASSERT_TRUE(service);
    // ConditionPathExists takes the rest of the line as one path, so the space needs no quotes,
    // but specifiers are expanded there and the % is doubled.
    EXPECT_TRUE(service->contains(QStringLiteral("\nConditionPathExists=/opt/100%% tool/perukion-cli\n")))
        << service->toStdString();
}

// systemd ends every process of the fetch's service once the fetch ends, so the tool tells that
// it runs there from its control group; a terminal's own service or scope is no such place.
TEST(ScheduleCommand, TheFetchKnowsWhenItRunsAsTheTimersService) {
    const struct {
        const char* lines;
        bool inService;
    } cases[] = {
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/perukion-fetch.service\n", true},
        {"0::/user.slice/user-1000.slice/user@1000.service/perukion-fetch.service\n", true},
        {"12:pids:/user.slice/user-1000.slice/user@1000.service/perukion-fetch.service\n"
         "1:name=systemd:/user.slice/user-1000.slice/user@1000.service/perukion-fetch.service\n",
         true},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/gnome-terminal-server.service\n", false},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/vte-spawn-1.scope\n", false},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FetchTimerUnits::InFetchService(QByteArray(c.lines)), c.inService) << c.lines;
}
