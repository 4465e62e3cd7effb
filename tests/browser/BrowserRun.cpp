// One run of a program that drives the browser, ended by itself as the program would be:
//   browser_run [--firefox=PROGRAM] [--guard] KEEPER PROFILE URL FIELD VALUE [BROWSER ARGUMENTS...]
// opens a window at URL, sets FIELD to VALUE and prints "launched=N keeper=PID browser=PID".
// Chromium unless Firefox is named. With --guard the window's requests are guarded to its own
// site from before the value is set, "guarding blocked=ORIGIN" is printed once the guard has stopped
// a request (or after 5 s), and the run waits to be killed.
#include "browser/chromium/ChromiumFactory.h"
#include "browser/firefox/FirefoxFactory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

std::unique_ptr<BrowserFactory> NewFactory(const QString& firefox, const QStringList& arguments) {
    if (!firefox.isEmpty()) {
        BrowserOptions options;
        options.BrowserPath = firefox;
        options.KeeperProgram = arguments.at(0);
        options.ProfileFolder = arguments.at(1);
        options.ExtraArguments = arguments.mid(5);
        options.CommandTimeoutMs = 15000;
        options.LaunchTimeoutMs = 60000;
        return std::make_unique<FirefoxFactory>(options);
    }
    BrowserOptions options;
    options.KeeperProgram = arguments.at(0);
    options.ProfileFolder = arguments.at(1);
    options.ExtraArguments = arguments.mid(5);
    options.CommandTimeoutMs = 10000;
    options.LaunchTimeoutMs = 15000;
    return std::make_unique<ChromiumFactory>(options);
}

// The cast is unchecked, so Factory must be the class NewFactory built; main picks it by the same
// test on the Firefox path. An empty list prints 0 for its process id.
template <typename Factory> void PrintStarted(const BrowserFactory& factory) {
    const auto& started = static_cast<const Factory&>(factory);
    std::printf("launched=%d keeper=%lld browser=%lld\n",
                static_cast<int>(started.LaunchedProcessIds().size()), started.KeeperProcessIds().value(0),
                started.LaunchedProcessIds().value(0));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString firefoxFlag = QStringLiteral("--firefox=");
    const QString firefox = !arguments.isEmpty() && arguments.at(0).startsWith(firefoxFlag)
                                ? arguments.takeFirst().mid(firefoxFlag.size())
                                : QString();
    const bool guard = !arguments.isEmpty() && arguments.at(0) == u"--guard";
    if (guard)
        arguments.removeFirst();
    if (arguments.size() < 5)
        return 2;
    const std::unique_ptr<BrowserFactory> factory = NewFactory(firefox, arguments);
    const auto session = factory->Create();
    if (!session) {
        std::fprintf(stderr, "%s\n", qPrintable(factory->Error()));
        return 1;
    }
    const auto shown = [&session](const QString& url) {
        if (!session->OpenWindow(url))
            return false;
        const std::optional<PageSeen> seen = session->WaitForPage({}, 20000);
        return seen && seen->Found;
    };
    if (!shown(arguments.at(2)) || (guard && !session->GuardRequests({})) ||
        !session->SetValueByName(arguments.at(3), arguments.at(4))) {
        std::fprintf(stderr, "%s\n", qPrintable(session->LastError()));
        return 1;
    }
    if (firefox.isEmpty())
        PrintStarted<ChromiumFactory>(*factory);
    else
        PrintStarted<FirefoxFactory>(*factory);
    if (guard) {
        // Once the guard has stopped what the page sent on the fill, if it sends anything.
        QElapsedTimer waited;
        waited.start();
        while (session->BlockedSite().isEmpty() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::printf("guarding blocked=%s\n", qPrintable(session->BlockedSite()));
        std::fflush(stdout);
        return application.exec();
    }
    return 0;
}
