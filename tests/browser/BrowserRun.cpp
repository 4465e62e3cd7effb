// One run of a program that drives the browser, ended by itself as the program would be:
//   browser_run KEEPER PROFILE URL FIELD VALUE [BROWSER ARGUMENTS...]
// opens a window at URL, sets FIELD to VALUE and prints "launched=N keeper=PID browser=PID".
#include "platform/browser/ChromiumFactory.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 6)
        return 2;
    ChromiumOptions options;
    options.KeeperProgram = arguments.at(1);
    options.ProfileFolder = arguments.at(2);
    options.ExtraArguments = arguments.mid(6);
    options.CommandTimeoutMs = 10000;
    options.LaunchTimeoutMs = 15000;
    ChromiumFactory factory(options);
    const auto session = factory.Create();
    if (!session) {
        std::fprintf(stderr, "%s\n", qPrintable(factory.Error()));
        return 1;
    }
    const auto shown = [&session](const QString& url) {
        if (!session->OpenWindow(url))
            return false;
        const std::optional<PageSeen> seen = session->WaitForPage({}, 15000);
        return seen && seen->Found;
    };
    if (!shown(arguments.at(3)) || !session->SetValueByName(arguments.at(4), arguments.at(5))) {
        std::fprintf(stderr, "%s\n", qPrintable(session->LastError()));
        return 1;
    }
    std::printf("launched=%d keeper=%lld browser=%lld\n",
                static_cast<int>(factory.LaunchedProcessIds().size()), factory.KeeperProcessIds().value(0),
                factory.LaunchedProcessIds().value(0));
    return 0;
}
