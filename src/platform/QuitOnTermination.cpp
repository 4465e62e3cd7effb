#include "platform/QuitOnTermination.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int SignalSockets[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: the event loop reads the byte.
    [[maybe_unused]] const auto written = ::write(SignalSockets[0], &byte, 1);
}

} // namespace

QuitOnTermination::QuitOnTermination(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalSockets) != 0)
        return;
    Notifier = new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(SignalSockets[1], &byte, 1);
        End();
    });
    QCoreApplication::instance()->installEventFilter(this);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void QuitOnTermination::End() {
    // quit() closes the windows and ends the application's loop, but does nothing before that
    // loop runs: the sign-in prompt at start-up has a loop of its own. Then every running loop
    // is ended instead, and the prompt takes that as a cancel.
    QuitDelivered = false;
    QCoreApplication::quit();
    if (!QuitDelivered)
        QCoreApplication::exit(0);
}

bool QuitOnTermination::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
        QuitDelivered = true;
    return QObject::eventFilter(watched, event);
}

QuitOnTermination::~QuitOnTermination() {
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
}
