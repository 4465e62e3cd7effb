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

// The environment as execve takes it: this process's own, with every variable that names the
// temporary folder set to the one given (none: unchanged); made before fork, as setenv after it
// could deadlock on a lock another thread held.
class ExecEnvironment {
public:
    ExecEnvironment(char** inherited, const QString& temporaryFolder) {
        const std::string folder = QFile::encodeName(temporaryFolder).toStdString();
        for (char** variable = inherited; variable && *variable; ++variable) {
            const std::string entry(*variable);
            if (folder.empty() || !NamesTemporaryFolder(entry))
                Strings.push_back(entry);
        }
        if (!folder.empty()) {
            for (const char* name : TemporaryFolderNames)
                Strings.push_back(std::string(name) + '=' + folder);
        }
        for (std::string& text : Strings)
            Pointers.push_back(text.data());
        Pointers.push_back(nullptr);
    }
    ExecEnvironment(const ExecEnvironment&) = delete;
    ExecEnvironment& operator=(const ExecEnvironment&) = delete;

    char* const* Envp() const { return Pointers.data(); }

private:
    // TMPDIR is what Chromium and Firefox read; GLib and Firefox fall back to TMP and TEMP.
    static constexpr const char* TemporaryFolderNames[] = {"TMPDIR", "TMP", "TEMP"};

    static bool NamesTemporaryFolder(const std::string& entry) {
        for (const char* name : TemporaryFolderNames) {
            const std::string prefix = std::string(name) + '=';
            if (entry.compare(0, prefix.size(), prefix) == 0)
                return true;
        }
        return false;
    }

    std::vector<std::string> Strings;
    std::vector<char*> Pointers;
};

} // namespace ChildSetup
