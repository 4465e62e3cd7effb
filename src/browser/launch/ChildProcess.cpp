/*
 * Starts a browser by fork and exec and follows it to its end. Start forks, then learns over a
 * close-on-exec pipe whether exec failed before it hands back an object. From then on the end is
 * noticed by Reap, when the pidfd turns readable, or by Kill and EndWithin, which wait for it
 * themselves. All three finish in Reaped, which sets EndSeen; the flag keeps Kill and EndWithin
 * from signalling a process id that was already reaped and may belong to another process.
 */
#include "browser/launch/ChildProcess.h"

#include "browser/launch/ChildSetup.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

int PidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    // A pidfd turns readable when its process ends. Where the call fails the result is -1: no
    // notifier is made, and EndWithin waits without a limit.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

QString SystemError(int error) {
    return QString::fromLocal8Bit(::strerror(error));
}

} // namespace

Expected<std::unique_ptr<ChildProcess>>
ChildProcess::Start(const QString& program, const QStringList& arguments, const Descriptors& descriptors,
                    const QString& temporaryFolder, const QString& workingFolder) {
    // Writing to a pipe or socket whose browser has ended must fail, not end this process.
    ::signal(SIGPIPE, SIG_IGN);

    // Everything the child needs is made before fork: after it only plain system calls run.
    const ChildSetup::ExecArguments argv(program, arguments);
    const ChildSetup::ExecEnvironment envp(environ, temporaryFolder);
    const QByteArray workingPath = QFile::encodeName(workingFolder);
    const int openMax = static_cast<int>(::sysconf(_SC_OPEN_MAX));
    // Starts at standard error's number. Targets 3 and 4 give a highest of 4 and a scratch of 10;
    // a target of 12 gives a scratch of 13.
    int highest = 2;
    for (const auto& [ours, theirs] : descriptors.Passed)
        highest = std::max(highest, theirs);
    // Above every number the child's descriptors go to, so that no dup2 overwrites a source.
    const int scratch = std::max(10, highest + 1);
    std::vector<int> moved(descriptors.Passed.size(), -1);

    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // Tells the parent why exec failed; closed by a successful exec.
    int execStatus[2] = {-1, -1};
    if (nullFd < 0 || ::pipe2(execStatus, O_CLOEXEC) != 0) {
        const QString why = SystemError(errno);
        if (nullFd >= 0)
            ::close(nullFd);
        return Failed(QStringLiteral("ブラウザの起動を準備できません（") + why + QStringLiteral("）。"));
    }

    // Read before fork, so that the child can tell from getppid whether its parent has already
    // gone.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Asked for before anything else; a parent gone already would never send it.
        if (descriptors.EndWithParent && (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent))
            ::_exit(127);
        const int status = ::fcntl(execStatus[1], F_DUPFD_CLOEXEC, scratch);
        const int devNull = ::fcntl(nullFd, F_DUPFD_CLOEXEC, scratch);
        const int standardError = descriptors.StandardError >= 0
                                      ? ::fcntl(descriptors.StandardError, F_DUPFD_CLOEXEC, scratch)
                                      : devNull;
        for (size_t i = 0; i < descriptors.Passed.size(); ++i)
            moved[i] = ::fcntl(descriptors.Passed[i].first, F_DUPFD_CLOEXEC, scratch);
        if (status < 0 || devNull < 0 || standardError < 0 || ::dup2(devNull, 0) < 0 ||
            ::dup2(devNull, 1) < 0 || ::dup2(standardError, 2) < 0)
            ::_exit(127);
        // dup2 leaves close-on-exec off on the new number, so these survive exec while the scratch
        // copies do not.
        for (size_t i = 0; i < descriptors.Passed.size(); ++i)
            if (moved[i] < 0 || ::dup2(moved[i], descriptors.Passed[i].second) < 0)
                ::_exit(127);
        // Brought down to the first free number above the passed ones, so that all else above them
        // can be closed in two ranges, one on each side of it.
        const int keptStatus = ::fcntl(status, F_DUPFD_CLOEXEC, highest + 1);
        // The browser keeps its stdio and what it was given, nothing else of ours.
        ChildSetup::CloseFrom(keptStatus + 1, openMax);
        for (int fd = highest + 1; fd < keptStatus; ++fd)
            ::close(fd);
        ChildSetup::ResetSignals();
        if (!workingPath.isEmpty() && ::chdir(workingPath.constData()) != 0) {
            const int failure = errno;
            [[maybe_unused]] const auto written = ::write(keptStatus, &failure, sizeof failure);
            ::_exit(127);
        }
        ::execve(argv.Program(), argv.Argv(), envp.Envp());
        const int failure = errno;
        [[maybe_unused]] const auto written = ::write(keptStatus, &failure, sizeof failure);
        ::_exit(127);
    }
    // Saved at once, since the closes below may change errno.
    const int forkError = errno;
    ::close(nullFd);
    ::close(execStatus[1]);
    if (pid < 0) {
        ::close(execStatus[0]);
        return Failed(QStringLiteral("ブラウザを起動できませんでした（") + SystemError(forkError) +
                      QStringLiteral("）。"));
    }
    int execFailure = 0;
    ssize_t got;
    // Blocks until the child's end of the pipe closes. The parent's own write end must be closed
    // by now, or the read would never see the end of the pipe.
    do {
        got = ::read(execStatus[0], &execFailure, sizeof execFailure);
    } while (got < 0 && errno == EINTR);
    ::close(execStatus[0]);
    // Bytes arrive only when chdir or exec failed; the child is exiting, and the wait keeps it
    // from staying a zombie.
    if (got > 0) {
        ::waitpid(pid, nullptr, 0);
        return Failed(QStringLiteral("ブラウザ %1 を起動できませんでした（%2）。")
                          .arg(program, SystemError(execFailure)));
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, PidFd(pid)));
}

ChildProcess::ChildProcess(qint64 pid, int processFd) : Pid(pid), ProcessFd(processFd) {
    if (ProcessFd >= 0) {
        EndNotifier = std::make_unique<QSocketNotifier>(ProcessFd, QSocketNotifier::Read);
        connect(EndNotifier.get(), &QSocketNotifier::activated, this, &ChildProcess::Reap);
    }
}

ChildProcess::~ChildProcess() {
    // The notifier goes before the descriptor it watches is closed.
    EndNotifier.reset();
    if (ProcessFd >= 0)
        ::close(ProcessFd);
}

void ChildProcess::Kill() {
    if (EndSeen)
        return;
    ::kill(static_cast<pid_t>(Pid), SIGKILL);
    ::waitpid(static_cast<pid_t>(Pid), nullptr, 0);
    Reaped();
}

void ChildProcess::EndWithin(int signal, int graceMs) {
    if (EndSeen)
        return;
    if (signal != 0)
        ::kill(static_cast<pid_t>(Pid), signal);
    if (ProcessFd < 0) {
        // No way to wait for it with a limit: ask it to end and wait.
        if (signal == 0)
            ::kill(static_cast<pid_t>(Pid), SIGTERM);
        ::waitpid(static_cast<pid_t>(Pid), nullptr, 0);
        return Reaped();
    }
    pollfd ended{ProcessFd, POLLIN, 0};
    // Zero means the time ran out and a negative result that poll failed; both lead to the kill,
    // so the wait below cannot hang on a browser that ignores the signal.
    if (::poll(&ended, 1, graceMs) <= 0)
        ::kill(static_cast<pid_t>(Pid), SIGKILL);
    ::waitpid(static_cast<pid_t>(Pid), nullptr, 0);
    Reaped();
}

void ChildProcess::Reap() {
    // Zero means the child still runs; its process id or an error both count as the end.
    if (::waitpid(static_cast<pid_t>(Pid), nullptr, WNOHANG) == 0)
        return;
    Reaped();
}

void ChildProcess::Reaped() {
    EndSeen = true;
    // An ended process's pidfd stays readable, so an enabled notifier would fire again and again.
    if (EndNotifier)
        EndNotifier->setEnabled(false);
    emit Ended();
}
