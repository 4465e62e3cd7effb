#include "platform/browser/ChromiumPipeLaunch.h"

#include "platform/browser/ChildSetup.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The browser's own end of the pipe, as the protocol names the descriptors.
constexpr int BrowserReadsFd = 3;
constexpr int BrowserWritesFd = 4;

int PidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

QStringList ChromiumPipeLaunch::Arguments(const QString& profileFolder, const QStringList& extraArguments) {
    QStringList arguments{QStringLiteral("--user-data-dir=") + profileFolder,
                          QStringLiteral("--remote-debugging-pipe"),
                          // A profile of our own would otherwise open its welcome pages first.
                          QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check")};
    // The browser refuses to start as root with its sandbox on.
    if (::geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    arguments << extraArguments;
    arguments << QStringLiteral("about:blank");
    return arguments;
}

std::unique_ptr<ChromiumPipeLaunch> ChromiumPipeLaunch::Start(const QString& program,
                                                              const QStringList& arguments, QString* error) {
    // Writing to a pipe whose browser has ended must fail, not end this process.
    ::signal(SIGPIPE, SIG_IGN);

    // Everything the child needs is made before fork: after it only plain system calls run.
    std::vector<std::string> strings;
    strings.push_back(QFile::encodeName(program).toStdString());
    for (const QString& argument : arguments)
        strings.push_back(argument.toLocal8Bit().toStdString());
    std::vector<char*> argv;
    for (std::string& text : strings)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const int openMax = static_cast<int>(::sysconf(_SC_OPEN_MAX));

    int toBrowser[2];
    int fromBrowser[2];
    if (::pipe2(toBrowser, O_CLOEXEC) != 0) {
        *error = QStringLiteral("no pipe for the browser: ") + QString::fromLocal8Bit(::strerror(errno));
        return nullptr;
    }
    if (::pipe2(fromBrowser, O_CLOEXEC) != 0) {
        *error = QStringLiteral("no pipe for the browser: ") + QString::fromLocal8Bit(::strerror(errno));
        ::close(toBrowser[0]);
        ::close(toBrowser[1]);
        return nullptr;
    }
    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // Tells the parent why exec failed; closed by a successful exec.
    int execStatus[2];
    if (nullFd < 0 || ::pipe2(execStatus, O_CLOEXEC) != 0) {
        *error = QStringLiteral("cannot prepare the browser's start: ") +
                 QString::fromLocal8Bit(::strerror(errno));
        for (int fd : {toBrowser[0], toBrowser[1], fromBrowser[0], fromBrowser[1], nullFd})
            if (fd >= 0)
                ::close(fd);
        return nullptr;
    }

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Above the numbers they are going to, so that no dup2 overwrites a source.
        const int readsFrom = ::fcntl(toBrowser[0], F_DUPFD_CLOEXEC, 10);
        const int writesTo = ::fcntl(fromBrowser[1], F_DUPFD_CLOEXEC, 10);
        const int status = ::fcntl(execStatus[1], F_DUPFD_CLOEXEC, 10);
        const int devNull = ::fcntl(nullFd, F_DUPFD_CLOEXEC, 10);
        if (readsFrom < 0 || writesTo < 0 || status < 0 || devNull < 0 || ::dup2(devNull, 0) < 0 ||
            ::dup2(devNull, 1) < 0 || ::dup2(devNull, 2) < 0 || ::dup2(readsFrom, BrowserReadsFd) < 0 ||
            ::dup2(writesTo, BrowserWritesFd) < 0)
            ::_exit(127);
        const int keptStatus = ::fcntl(status, F_DUPFD_CLOEXEC, BrowserWritesFd + 1);
        // The browser keeps its stdio and the pipe, nothing else of ours.
        ChildSetup::CloseFrom(keptStatus + 1, openMax);
        for (int fd = BrowserWritesFd + 1; fd < keptStatus; ++fd)
            ::close(fd);
        ChildSetup::ResetSignals();
        ::execve(argv[0], argv.data(), environ);
        const int failure = errno;
        [[maybe_unused]] const auto written = ::write(keptStatus, &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(toBrowser[0]);
    ::close(fromBrowser[1]);
    ::close(nullFd);
    ::close(execStatus[1]);
    if (pid < 0) {
        *error =
            QStringLiteral("the browser could not be started: ") + QString::fromLocal8Bit(::strerror(errno));
        ::close(execStatus[0]);
        ::close(toBrowser[1]);
        ::close(fromBrowser[0]);
        return nullptr;
    }
    int execFailure = 0;
    ssize_t got;
    do {
        got = ::read(execStatus[0], &execFailure, sizeof execFailure);
    } while (got < 0 && errno == EINTR);
    ::close(execStatus[0]);
    if (got > 0) {
        ::waitpid(pid, nullptr, 0);
        ::close(toBrowser[1]);
        ::close(fromBrowser[0]);
        *error = QStringLiteral("the browser %1 could not be started: %2")
                     .arg(program, QString::fromLocal8Bit(::strerror(execFailure)));
        return nullptr;
    }
    return std::unique_ptr<ChromiumPipeLaunch>(
        new ChromiumPipeLaunch(pid, PidFd(pid), std::make_unique<FdChannel>(fromBrowser[0], toBrowser[1])));
}

ChromiumPipeLaunch::ChromiumPipeLaunch(qint64 pid, int processFd, std::unique_ptr<FdChannel> pipe)
    : Pid(pid), ProcessFd(processFd), Pipe(std::move(pipe)) {
    if (ProcessFd >= 0) {
        EndNotifier = std::make_unique<QSocketNotifier>(ProcessFd, QSocketNotifier::Read);
        connect(EndNotifier.get(), &QSocketNotifier::activated, this, &ChromiumPipeLaunch::Reap);
    }
}

ChromiumPipeLaunch::~ChromiumPipeLaunch() {
    Pipe.reset();
    EndNotifier.reset();
    if (!EndSeen) {
        // With its pipe closed the browser ends by itself within a second.
        if (ProcessFd >= 0) {
            pollfd ended{ProcessFd, POLLIN, 0};
            if (::poll(&ended, 1, 5000) <= 0)
                ::kill(static_cast<pid_t>(Pid), SIGKILL);
        } else {
            ::kill(static_cast<pid_t>(Pid), SIGTERM);
        }
        ::waitpid(static_cast<pid_t>(Pid), nullptr, 0);
    }
    if (ProcessFd >= 0)
        ::close(ProcessFd);
}

void ChromiumPipeLaunch::Reap() {
    if (::waitpid(static_cast<pid_t>(Pid), nullptr, WNOHANG) == 0)
        return;
    EndSeen = true;
    EndNotifier->setEnabled(false);
    emit Ended();
}
