/*
 * Finds Firefox, makes factories on profiles under one temporary folder, and ends what they
 * started. Factory() makes the main factory on first use through NewFactory, which prepares the
 * profile and owns the result. EndBrowsers gathers the process ids, drops the factories and then
 * kills, after which Factory() can start afresh.
 */
#include "support/FirefoxTestFixture.h"

#include "support/CliTool.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <csignal>
#include <sys/wait.h>

QString FirefoxBrowsers::FirefoxProgram() {
    for (const char* name : {"firefox-esr", "firefox"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QString FirefoxBrowsers::Missing() const {
    if (!FirefoxProgram().isEmpty())
        return QString();
    return QStringLiteral("No Firefox (firefox-esr, firefox) on PATH; install Debian's firefox-esr package "
                          "to run the Firefox tests.");
}

void FirefoxBrowsers::EndBrowsers() {
    // The ids must be read while the factories still exist; the set also holds those given to
    // WillEnd.
    for (const auto& factory : Factories)
        for (qint64 pid : factory->LaunchedProcessIds() + factory->KeeperProcessIds())
            StartedPids.insert(pid);
    Factories.clear();
    // It pointed into Factories; null makes the next Factory() call build a new one.
    MainFactory = nullptr;
    // waitpid reaps a killed child so that no zombie keeps its id; for a process that is not our
    // child it fails at once.
    for (qint64 pid : StartedPids) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
    }
    // The destructor calls this again, and by then the system may have given an old id to another
    // process.
    StartedPids.clear();
}

BrowserOptions FirefoxBrowsers::HeadlessOptions(const QString& profileName) const {
    BrowserOptions options;
    options.BrowserPath = FirefoxProgram();
    options.ProfileFolder = ProfileFolder(profileName);
    options.KeeperProgram = CliTool::ProgramPath();
    options.ExtraArguments = {QStringLiteral("--headless")};
    options.CommandTimeoutMs = 15000;
    options.LaunchTimeoutMs = 60000;
    return options;
}

QString FirefoxBrowsers::ProfileFolder(const QString& profileName) const {
    return Root.filePath(profileName);
}

FirefoxFactory& FirefoxBrowsers::NewFactory(const BrowserOptions& options) {
    // The tests' pages may open windows without a click, as a page the user clicked could: the
    // login's guard must hold whether or not the browser would have blocked the window. Firefox
    // reads prefs.js before the program's user.js, which does not name this one.
    QDir().mkpath(options.ProfileFolder);
    // Written only when absent, so a second factory on the same profile keeps the preferences
    // already there.
    QFile prefs(QDir(options.ProfileFolder).filePath(QStringLiteral("prefs.js")));
    if (!prefs.exists() && prefs.open(QIODevice::WriteOnly))
        prefs.write("user_pref(\"dom.disable_open_during_load\", false);\n");
    // The vector holds pointers, so references given out earlier stay valid as it grows, until
    // EndBrowsers.
    Factories.push_back(std::make_unique<FirefoxFactory>(options));
    return *Factories.back();
}

FirefoxFactory& FirefoxBrowsers::Factory() {
    if (!MainFactory)
        MainFactory = &NewFactory(HeadlessOptions());
    return *MainFactory;
}
