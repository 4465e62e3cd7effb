#include "platform/browser/ChromiumLaunch.h"

#include "platform/browser/DevToolsActivePort.h"

#include <QFile>
#include <QProcess>
#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

ChromiumLaunch::ChromiumLaunch(QString program, QStringList arguments, QString profileFolder, int timeoutMs)
    : Program(std::move(program)), ProgramArguments(std::move(arguments)),
      ProfileFolder(std::move(profileFolder)), TimeoutMs(timeoutMs) {
    Deadline.setSingleShot(true);
    connect(&Deadline, &QTimer::timeout, this, [this] {
        Finish(State::Failed, QStringLiteral("the browser did not open its DevTools port in time"));
    });
    connect(&Watcher, &QFileSystemWatcher::directoryChanged, this, &ChromiumLaunch::CheckPortFile);
    connect(&Watcher, &QFileSystemWatcher::fileChanged, this, &ChromiumLaunch::CheckPortFile);
}

ChromiumLaunch::~ChromiumLaunch() {
    ProcessEnd.reset();
    if (ProcessFd >= 0)
        ::close(ProcessFd);
}

QStringList ChromiumLaunch::Arguments(const QString& profileFolder, const QStringList& extraArguments) {
    QStringList arguments{QStringLiteral("--user-data-dir=") + profileFolder,
                          QStringLiteral("--remote-debugging-port=0"),
                          // A profile of our own would otherwise open its welcome pages first.
                          QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check")};
    // The browser refuses to start as root with its sandbox on.
    if (::geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    arguments << extraArguments;
    arguments << QStringLiteral("about:blank");
    return arguments;
}

bool ChromiumLaunch::Start() {
    if (!DevToolsActivePort::Remove(ProfileFolder)) {
        Finish(State::Failed, QStringLiteral("the old DevToolsActivePort cannot be removed"));
        return false;
    }
    Watcher.addPath(ProfileFolder);
    QProcess process;
    process.setProgram(Program);
    process.setArguments(ProgramArguments);
    // A browser holding our stdout would keep whoever reads it waiting after we exit.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached(&Pid)) {
        Finish(State::Failed, QStringLiteral("the browser could not be started: ") + process.errorString());
        return false;
    }
    Deadline.start(TimeoutMs);
    WatchProcessEnd();
    CheckPortFile();
    return Current != State::Failed;
}

void ChromiumLaunch::CheckPortFile() {
    if (Current != State::Starting)
        return;
    const QString portFile = DevToolsActivePort::FilePath(ProfileFolder);
    if (const std::optional<QUrl> address = DevToolsActivePort::Read(ProfileFolder)) {
        BrowserAddress = *address;
        Finish(State::Ready);
    } else if (QFile::exists(portFile) && !Watcher.files().contains(portFile)) {
        // Created but not yet written: its own change follows. It may have been written
        // meanwhile, so look once more.
        Watcher.addPath(portFile);
        CheckPortFile();
    }
}

void ChromiumLaunch::WatchProcessEnd() {
#ifdef SYS_pidfd_open
    // A descriptor that becomes readable when the process ends: a browser that hands its page
    // to another one already running on the profile ends at once, and we need not wait for
    // the time limit.
    ProcessFd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(Pid), 0));
    if (ProcessFd < 0) {
        if (errno == ESRCH)
            Finish(State::Failed, QStringLiteral("the browser ended at once"));
        return;
    }
    ProcessEnd = std::make_unique<QSocketNotifier>(ProcessFd, QSocketNotifier::Read);
    connect(ProcessEnd.get(), &QSocketNotifier::activated, this, [this] {
        CheckPortFile();
        Finish(State::Failed, QStringLiteral("the browser ended before it opened its DevTools port "
                                             "(is another browser using the profile?)"));
    });
#endif
}

void ChromiumLaunch::Finish(State state, const QString& error) {
    if (Current != State::Starting)
        return;
    Current = state;
    ErrorText = error;
    Deadline.stop();
    if (!Watcher.directories().isEmpty() || !Watcher.files().isEmpty())
        Watcher.removePaths(Watcher.directories() + Watcher.files());
    if (ProcessEnd)
        ProcessEnd->setEnabled(false);
    emit StateChanged();
}
