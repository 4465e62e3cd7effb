#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <csignal>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// What a forked child does before exec: only system calls that are safe after fork in a
// process with threads.
namespace ChildSetup {

// Closes every descriptor from first on (openMax: sysconf(_SC_OPEN_MAX), taken before fork).
inline void CloseFrom(int first, int openMax) {
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, first, ~0U, 0) == 0)
        return;
#endif
    for (int fd = first; fd < openMax; ++fd)
        ::close(fd);
}

// Handlers and the blocked set are inherited through exec as ignored or blocked signals.
inline void ResetSignals() {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &defaultAction, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The program and its arguments as execve takes them, made before fork (no allocation after it).
class ExecArguments {
public:
    ExecArguments(const QString& program, const QStringList& arguments) {
        Strings.push_back(QFile::encodeName(program).toStdString());
        for (const QString& argument : arguments)
            Strings.push_back(argument.toLocal8Bit().toStdString());
        for (std::string& text : Strings)
            Pointers.push_back(text.data());
        Pointers.push_back(nullptr);
    }
    ExecArguments(const ExecArguments&) = delete;
    ExecArguments& operator=(const ExecArguments&) = delete;

    char* Program() const { return Pointers.front(); }
    char* const* Argv() const { return Pointers.data(); }

private:
    std::vector<std::string> Strings;
    std::vector<char*> Pointers;
};

} // namespace ChildSetup
