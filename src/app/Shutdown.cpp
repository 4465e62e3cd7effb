#include "app/Shutdown.h"

#include "app/LaunchCounter.h"
#include "app/StoreCompactor.h"
#include "platform/ProgramFolder.h"

#include <limits>

namespace Shutdown {

Result Run(const QString& programFolder, const QString& databasePassword) {
    Result result;
    const QString counterPath = ProgramFolder::CounterPath(programFolder);
    std::int32_t counter = LaunchCounter::Read(counterPath);
    if (counter > 10) {
        const StoreCompactor::Outcome outcome = StoreCompactor::Compact(programFolder, databasePassword);
        result.Compacted = outcome == StoreCompactor::Outcome::Compacted;
        // A store held by another writer is compacted at the next exit instead.
        if (outcome != StoreCompactor::Outcome::Busy)
            counter = 0;
    }
    // The counter is 32-bit; at its top it stays there instead of wrapping.
    const std::int32_t next = counter == std::numeric_limits<std::int32_t>::max() ? counter : counter + 1;
    result.Message = LaunchCounter::Write(counterPath, next);
    return result;
}

} // namespace Shutdown
