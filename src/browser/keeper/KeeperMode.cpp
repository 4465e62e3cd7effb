#include "browser/keeper/KeeperMode.h"

#include "browser/BrowserKind.h"
#include "browser/keeper/BrowserKeeper.h"
#include "platform/QuitOnTermination.h"

#include <QCoreApplication>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace KeeperMode {

namespace {

// The one line the starting program waits for: "ready <keeper pid> <browser pid>" or
// "error <reason>", the reason percent-encoded so that a reason of several lines stays one line.
// Closing the descriptor afterwards leaves the program nothing to wait for.
void Report(int& fd, const QByteArray& line) {
    if (fd < 0)
        return;
    const QByteArray text = line + '\n';
    [[maybe_unused]] const auto written = ::write(fd, text.constData(), static_cast<size_t>(text.size()));
    ::close(fd);
    fd = -1;
}

} // namespace

bool Requested(int argc, char** argv) {
    return argc > 1 && std::strcmp(argv[1], Flag) == 0;
}

QStringList Arguments(int readyFd, const BrowserKind& kind, const QString& browserProgram,
                      const QString& profileFolder, int launchTimeoutMs, const QStringList& extraArguments) {
    return QStringList{QString::fromLatin1(Flag),
                       QString::number(readyFd),
                       kind.Name,
                       browserProgram,
                       profileFolder,
                       QString::number(launchTimeoutMs)} +
           extraArguments;
}

int Run(int argc, char** argv) {
    // Away from the program's session and terminal: a closed terminal or an ended program
    // must not take the browser with it.
    ::setsid();
    // Nor may it keep the folder it was started in busy (its paths are absolute).
    [[maybe_unused]] const int changed = ::chdir("/");
    QCoreApplication application(argc, argv);
    // Ended by a signal, it still removes its socket; the browser ends with it.
    QuitOnTermination quitOnTermination;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 7)
        return 2;
    bool isNumber = false;
    int readyFd = arguments.at(2).toInt(&isNumber);
    if (!isNumber)
        readyFd = -1;
    else
        ::fcntl(readyFd, F_SETFD, FD_CLOEXEC);
    const BrowserKind* kind = BrowserKinds::Named(arguments.at(3));
    if (!kind) {
        // A program of another version, which keeps a kind this one does not know.
        Report(readyFd, "error " + QStringLiteral("ブラウザの種類「%1」を管理できません。")
                                       .arg(arguments.at(3))
                                       .toUtf8()
                                       .toPercentEncoding());
        return 2;
    }
    BrowserOptions options;
    options.BrowserPath = arguments.at(4);
    options.ProfileFolder = arguments.at(5);
    options.ExtraArguments = arguments.mid(7);
    const int givenMs = arguments.at(6).toInt();
    options.LaunchTimeoutMs = givenMs > 0 ? givenMs : 30000;
    BrowserKeeper keeper(kind->Keep(options), options.ProfileFolder, options.LaunchTimeoutMs);
    QObject::connect(&keeper, &BrowserKeeper::StateChanged, &application, [&] {
        switch (keeper.CurrentState()) {
        case BrowserKeeper::State::Ready:
            Report(readyFd, "ready " + QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
                                QByteArray::number(keeper.BrowserProcessId()));
            break;
        case BrowserKeeper::State::Failed:
            Report(readyFd, "error " + keeper.Error().toUtf8().toPercentEncoding());
            QCoreApplication::exit(1);
            break;
        case BrowserKeeper::State::Ended:
            QCoreApplication::exit(0);
            break;
        case BrowserKeeper::State::Starting:
            break;
        }
    });
    QMetaObject::invokeMethod(&keeper, &BrowserKeeper::Start, Qt::QueuedConnection);
    return QCoreApplication::exec();
}

} // namespace KeeperMode
