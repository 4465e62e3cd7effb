#include "platform/DetachedProcess.h"

#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace DetachedProcess {

bool Start(const QString& program, const QStringList& arguments, int handOn) {
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&files, stream, "/dev/null",
                                         stream == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    // dup2 onto itself would leave it closed on exec: a copy of the same open file description.
    const int given = handOn == HandedOn ? ::fcntl(handOn, F_DUPFD_CLOEXEC, HandedOn + 1) : handOn;
    if (given >= 0)
        posix_spawn_file_actions_adddup2(&files, given, HandedOn);
    // A session of its own: the terminal's hang-up and its job control never reach it. Signals as
    // a fresh process has them, whatever this one blocks or ignores.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv.front(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (given >= 0 && given != handOn)
        ::close(given);
    return failed == 0;
}

void GiveWay() {
    ::setpriority(PRIO_PROCESS, 0, 10);
    // The lowest priority of the best-effort disk class (ioprio_set has no glibc wrapper).
    constexpr int WhoProcess = 1;
    constexpr int BestEffort = 2;
    constexpr int ClassShift = 13;
    ::syscall(SYS_ioprio_set, WhoProcess, 0, (BestEffort << ClassShift) | 7);
}

} // namespace DetachedProcess
