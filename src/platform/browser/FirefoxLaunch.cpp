/*
 * Runs Firefox as a child process, learns its port and notices its end. Start forks and executes
 * it with the error output going to a log in the profile folder, and WaitForPort reads that log
 * again at each change until the port's line appears. Where a process descriptor is available, it
 * triggers Reap when the child ends; End kills the child instead. Both set EndSeen and emit Ended,
 * then Activity, which also wakes WaitForPort. Destroying the object leaves Firefox running.
 */
#include "platform/browser/FirefoxLaunch.h"

#include "platform/browser/ChildSetup.h"
#include "platform/browser/EventWait.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Gives -1 when the system call is unavailable or fails; the object then works without a notifier.
int PidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

QString SystemError() {
    return QString::fromLocal8Bit(::strerror(errno));
}

} // namespace

QStringList FirefoxLaunch::Arguments(const QString& profileFolder, const QStringList& extraArguments,
                                     Display display) {
    // -no-remote: never hand the address to another Firefox of the user, nor take theirs.
    QStringList arguments{QStringLiteral("--remote-debugging-port=0"), QStringLiteral("-profile"),
                          profileFolder, QStringLiteral("-no-remote"), QStringLiteral("-new-instance")};
    // An --headless among the extra arguments is not doubled. Port 0 above lets the system choose
    // a free port, which is why it must be read from the log later.
    if (display == Display::Headless && !extraArguments.contains(QStringLiteral("--headless")))
        arguments << QStringLiteral("--headless");
    arguments << extraArguments;
    arguments << QStringLiteral("about:blank");
    return arguments;
}

// Must run before Start, since Firefox reads user.js as it starts.
bool FirefoxLaunch::WritePreferences(const QString& profileFolder, QString* error) {
    static const char* const preferences[][2] = {
        {"browser.shell.checkDefaultBrowser", "false"},
        {"browser.startup.homepage_override.mstone", "\"ignore\""},
        {"startup.homepage_welcome_url", "\"\""},
        {"startup.homepage_welcome_url.additional", "\"\""},
        {"browser.aboutwelcome.enabled", "false"},
        {"trailhead.firstrun.didSeeAboutWelcome", "true"},
        {"datareporting.policy.dataSubmissionPolicyBypassNotification", "true"},
        {"toolkit.telemetry.reportingpolicy.firstRun", "false"},
        {"browser.tabs.warnOnClose", "false"},
        // New windows open blank, not on Firefox's own start page.
        {"browser.newtabpage.enabled", "false"},
        {"browser.startup.homepage", "\"about:blank\""},
        // The program keeps the user's passwords; Firefox must not offer to keep a copy.
        {"signon.rememberSignons", "false"},
        {"signon.autofillForms", "false"},
        {"signon.generation.enabled", "false"},
        {"browser.sessionstore.resume_from_crash", "false"},
    };
    QByteArray text = "// Written by the program each time it starts Firefox on this profile.\n";
    // Values go in as raw JavaScript, so strings in the table carry their own quotes and booleans
    // have none: the homepage entry becomes user_pref("browser.startup.homepage", "about:blank");
    for (const auto& preference : preferences)
        text += QByteArray("user_pref(\"") + preference[0] + "\", " + preference[1] + ");\n";
    QSaveFile file(QDir(profileFolder).filePath(QStringLiteral("user.js")));
    // QSaveFile replaces the old file only at commit, so a failed write leaves the previous
    // user.js whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        *error = QStringLiteral("cannot write the Firefox profile's preferences: ") + file.errorString();
        return false;
    }
    return true;
}

QString FirefoxLaunch::StartLogPath(const QString& profileFolder) {
    return QDir(profileFolder).filePath(QStringLiteral("perukion-firefox.log"));
}

quint16 FirefoxLaunch::PortInStartLog(const QByteArray& text) {
    static const QRegularExpression line(
        QStringLiteral("^WebDriver BiDi listening on ws://127\\.0\\.0\\.1:([0-9]{1,5})\\s*$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
    if (!match.hasMatch())
        return 0;
    const uint port = match.captured(1).toUInt();
    // Five digits can exceed the port range: 70000 matches the pattern but gives 0, the same
    // answer as no line at all.
    return port <= 65535 ? static_cast<quint16>(port) : 0;
}

std::unique_ptr<FirefoxLaunch> FirefoxLaunch::Start(const QString& program, const QStringList& arguments,
                                                    const QString& profileFolder, QString* error) {
    // Everything that allocates memory is done before the fork: in a child of a process with
    // threads, another thread's lock on the heap could stay held forever.
    std::vector<std::string> strings;
    strings.push_back(QFile::encodeName(program).toStdString());
    for (const QString& argument : arguments)
        strings.push_back(argument.toLocal8Bit().toStdString());
    // The pointers lead into strings, which must not change from here to the execve. The list ends
    // with the null that execve requires.
    std::vector<char*> argv;
    for (std::string& text : strings)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const int openMax = static_cast<int>(::sysconf(_SC_OPEN_MAX));

    // A new file each start: a start line of an earlier Firefox must not be taken for this one's.
    const QString logPath = StartLogPath(profileFolder);
    const QByteArray logName = QFile::encodeName(logPath);
    ::unlink(logName.constData());
    // After the unlink, O_EXCL makes the open fail if the name exists again, even as a symbolic
    // link, so the log is a new file readable by its owner only.
    const int logFd = ::open(logName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // Tells the parent whether execve worked: success closes the write end through O_CLOEXEC and
    // the parent reads nothing, while failure sends errno. The -1 values let the cleanup below
    // skip descriptors that were not opened.
    int execStatus[2] = {-1, -1};
    if (logFd < 0 || nullFd < 0 || ::pipe2(execStatus, O_CLOEXEC) != 0) {
        *error = QStringLiteral("cannot prepare Firefox's start: ") + SystemError();
        for (int fd : {logFd, nullFd, execStatus[0], execStatus[1]})
            if (fd >= 0)
                ::close(fd);
        return nullptr;
    }

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Copies numbered 10 or higher keep clear of 0 to 2; otherwise, if the parent ran with a
        // standard descriptor closed, a dup2 below could overwrite one still needed.
        const int status = ::fcntl(execStatus[1], F_DUPFD_CLOEXEC, 10);
        const int log = ::fcntl(logFd, F_DUPFD_CLOEXEC, 10);
        const int devNull = ::fcntl(nullFd, F_DUPFD_CLOEXEC, 10);
        if (status < 0 || log < 0 || devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(devNull, 1) < 0 ||
            ::dup2(log, 2) < 0)
            ::_exit(127);
        // The status pipe moves to the lowest free number from 3 up, and the rest are closed
        // around it. If 3 and 4 are taken it becomes 5: closing starts at 6, and the loop closes 3
        // and 4. It keeps close-on-exec, without which the parent would wait as long as Firefox
        // runs.
        const int keptStatus = ::fcntl(status, F_DUPFD_CLOEXEC, 3);
        ChildSetup::CloseFrom(keptStatus + 1, openMax);
        for (int fd = 3; fd < keptStatus; ++fd)
            ::close(fd);
        ChildSetup::ResetSignals();
        ::execve(argv[0], argv.data(), environ);
        // Saved at once, as write may change errno.
        const int failure = errno;
        [[maybe_unused]] const auto written = ::write(keptStatus, &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(logFd);
    ::close(nullFd);
    ::close(execStatus[1]);
    if (pid < 0) {
        *error = QStringLiteral("Firefox could not be started: ") + SystemError();
        ::close(execStatus[0]);
        return nullptr;
    }
    int execFailure = 0;
    ssize_t got;
    // Blocks until the child has executed the program or exited. The parent's own write end had to
    // be closed above, or the end of the pipe would never come. A signal merely restarts the read.
    do {
        got = ::read(execStatus[0], &execFailure, sizeof execFailure);
    } while (got < 0 && errno == EINTR);
    ::close(execStatus[0]);
    // The child sent its errno and is exiting, so it is collected here and leaves no zombie.
    if (got > 0) {
        ::waitpid(pid, nullptr, 0);
        *error = QStringLiteral("the browser %1 could not be started: %2")
                     .arg(program, QString::fromLocal8Bit(::strerror(execFailure)));
        return nullptr;
    }
    return std::unique_ptr<FirefoxLaunch>(new FirefoxLaunch(pid, PidFd(pid), logPath));
}

FirefoxLaunch::FirefoxLaunch(qint64 pid, int processFd, QString logPath)
    : Pid(pid), ProcessFd(processFd), LogPath(std::move(logPath)) {
    // The descriptor becomes readable when the process ends. Without it, only End sets EndSeen.
    if (ProcessFd >= 0) {
        EndNotifier = std::make_unique<QSocketNotifier>(ProcessFd, QSocketNotifier::Read);
        connect(EndNotifier.get(), &QSocketNotifier::activated, this, &FirefoxLaunch::Reap);
    }
}

FirefoxLaunch::~FirefoxLaunch() {
    // The notifier goes before its descriptor is closed, so the event loop does not watch a number
    // that may be reused.
    EndNotifier.reset();
    if (ProcessFd >= 0)
        ::close(ProcessFd);
}

quint16 FirefoxLaunch::WaitForPort(int timeoutMs, QString* error) {
    quint16 port = 0;
    // Watching begins before the wait, so a line written after a look at the log still brings a
    // signal.
    QFileSystemWatcher watcher({LogPath});
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &FirefoxLaunch::Activity);
    // Reads the log from its beginning each time, up to 1048576 bytes, so a line that arrived in
    // pieces is found once it is complete. An ended process stops the wait too.
    const auto look = [&] {
        QFile log(LogPath);
        if (log.open(QIODevice::ReadOnly))
            port = PortInStartLog(log.read(1 << 20));
        return port != 0 || EndSeen;
    };
    WaitFor(this, &FirefoxLaunch::Activity, look, timeoutMs);
    // The port decides, not how the wait ended: one found in the log is returned even if the
    // process has ended since.
    if (port == 0)
        *error = EndSeen ? QStringLiteral("Firefox ended before it opened its WebDriver BiDi port")
                         : QStringLiteral("Firefox did not open its WebDriver BiDi port in time");
    return port;
}

void FirefoxLaunch::End() {
    // Once the child has been collected, its number may belong to another process, which the kill
    // must not hit.
    if (EndSeen)
        return;
    ::kill(static_cast<pid_t>(Pid), SIGKILL);
    ::waitpid(static_cast<pid_t>(Pid), nullptr, 0);
    EndSeen = true;
    // The descriptor of an ended process stays readable and would otherwise still activate Reap.
    if (EndNotifier)
        EndNotifier->setEnabled(false);
    emit Ended();
    emit Activity();
}

void FirefoxLaunch::Reap() {
    // With WNOHANG, 0 means the child still runs. An error, such as a child already collected,
    // counts as its end.
    if (::waitpid(static_cast<pid_t>(Pid), nullptr, WNOHANG) == 0)
        return;
    EndSeen = true;
    // Switched off because the descriptor remains readable and would call this again on every turn
    // of the event loop.
    EndNotifier->setEnabled(false);
    emit Ended();
    emit Activity();
}
