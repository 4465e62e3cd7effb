#include "support/FirefoxTestFixture.h"

#include "support/CliTool.h"

#include <QStandardPaths>
#include <csignal>
#include <sys/wait.h>

QString FirefoxTest::FirefoxProgram() {
    for (const char* name : {"firefox-esr", "firefox"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

void FirefoxTest::SetUp() {
    if (FirefoxProgram().isEmpty())
        GTEST_SKIP() << "No Firefox (firefox-esr, firefox) on PATH; install Debian's firefox-esr package "
                        "to run the Firefox tests.";
    ASSERT_TRUE(Root.isValid());
    ASSERT_TRUE(Site.IsListening());
}

void FirefoxTest::TearDown() {
    for (const auto& factory : Factories)
        for (qint64 pid : factory->LaunchedProcessIds() + factory->KeeperProcessIds())
            StartedPids.insert(pid);
    Factories.clear();
    MainFactory = nullptr;
    for (qint64 pid : StartedPids) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
    }
    StartedPids.clear();
}

FirefoxOptions FirefoxTest::HeadlessOptions(const QString& profileName) const {
    FirefoxOptions options;
    options.BrowserPath = FirefoxProgram();
    options.ProfileFolder = ProfileFolder(profileName);
    options.KeeperProgram = CliTool::ProgramPath();
    options.ExtraArguments = {QStringLiteral("--headless")};
    options.CommandTimeoutMs = 15000;
    options.LaunchTimeoutMs = 60000;
    return options;
}

QString FirefoxTest::ProfileFolder(const QString& profileName) const {
    return Root.filePath(profileName);
}

FirefoxFactory& FirefoxTest::NewFactory(const FirefoxOptions& options) {
    Factories.push_back(std::make_unique<FirefoxFactory>(options));
    return *Factories.back();
}

FirefoxFactory& FirefoxTest::Factory() {
    if (!MainFactory)
        MainFactory = &NewFactory(HeadlessOptions());
    return *MainFactory;
}

std::unique_ptr<BrowserSession> FirefoxTest::OpenLoaded(const QString& path) {
    std::unique_ptr<BrowserSession> session = Factory().Create();
    EXPECT_TRUE(session) << Factory().Error().toStdString();
    if (!session)
        return nullptr;
    EXPECT_TRUE(session->OpenWindow(Site.Url(path))) << session->LastError().toStdString();
    const std::optional<PageSeen> seen = session->WaitForPage({}, LoadLimitMs);
    EXPECT_TRUE(seen && seen->Found) << session->LastError().toStdString();
    return session;
}
