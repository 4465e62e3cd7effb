#pragma once

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <functional>

enum class WaitOutcome { Done, TimedOut, SourceGone };

// Runs a local event loop until done() holds or the time runs out, so the caller's windows
// keep repainting and taking clicks meanwhile. done() is checked first and then each time the
// source emits the signal; nothing is polled. SourceGone: the source was destroyed during the
// wait, and the caller must not touch what it owned.
template <typename Source, typename Signal>
WaitOutcome WaitFor(Source* source, Signal signal, const std::function<bool()>& done, int timeoutMs) {
    if (done())
        return WaitOutcome::Done;
    QPointer<Source> guard(source);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(source, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(source, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    deadline.start(std::max(0, timeoutMs));
    loop.exec();
    if (!guard)
        return WaitOutcome::SourceGone;
    return done() ? WaitOutcome::Done : WaitOutcome::TimedOut;
}
