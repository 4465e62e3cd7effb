/*
 * Decides how a starting copy proceeds when its first try for the lock has failed. It polls only
 * if the other copy is finishing; otherwise it answers at once.
 */
#include "app/PreviousCopyWait.h"

#include "platform/SingleCopyLock.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace PreviousCopyWait {

Outcome Wait(SingleCopyLock& lock, std::chrono::milliseconds limit, const std::function<void()>& waitStarts) {
    if (lock.IsHeld())
        return Outcome::Acquired;
    if (!lock.HeldByAnotherCopy())
        return Outcome::CannotLock;
    if (!lock.OtherCopyIsFinishing()) {
        // The earlier copy may have let go of both between the two looks.
        if (lock.TryAcquire())
            return Outcome::Acquired;
        return lock.HeldByAnotherCopy() ? Outcome::AnotherRuns : Outcome::CannotLock;
    }
    if (waitStarts)
        waitStarts();
    const QDeadlineTimer deadline(limit);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(50);
    Outcome outcome = Outcome::StillEnding;
    // The lock is tried before the deadline is looked at, so even a limit of zero gets one try
    // after the first 50 ms. On expiry the outcome keeps its initial StillEnding.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (lock.TryAcquire()) {
            outcome = Outcome::Acquired;
            loop.quit();
        } else if (!lock.HeldByAnotherCopy()) {
            outcome = Outcome::CannotLock;
            loop.quit();
        } else if (deadline.hasExpired()) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    return outcome;
}

} // namespace PreviousCopyWait
