#pragma once

#include <chrono>
#include <functional>

class SingleCopyLock;

// A copy that starts while the earlier one is still ending (compacting the store, say) waits for
// it rather than ending at once, as it would beside a copy that runs.
namespace PreviousCopyWait {

enum class Outcome {
    Acquired,    // the lock is this copy's now
    AnotherRuns, // a copy runs and is not ending: end at once
    StillEnding, // the earlier copy did not end within the limit
    CannotLock,  // the lock file cannot be made at all
};

// After a failed TryAcquire. waitStarts is called once, when the wait begins; the wait keeps
// events flowing so that a window shown meanwhile is drawn.
Outcome Wait(SingleCopyLock& lock, std::chrono::milliseconds limit, const std::function<void()>& waitStarts);

} // namespace PreviousCopyWait
