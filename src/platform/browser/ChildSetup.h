#pragma once

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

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

} // namespace ChildSetup
