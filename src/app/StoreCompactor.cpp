#include "app/StoreCompactor.h"

#include "platform/ProgramFolder.h"
#include "store/StoreDb.h"
#include "store/StoreVacuum.h"

namespace StoreCompactor {

Outcome Compact(const QString& programFolder, const QString& databasePassword) {
    StoreDb::OpenResult opened = StoreDb::Open(ProgramFolder::StorePath(programFolder), databasePassword);
    if (!opened.Store)
        return opened.Error == StoreDb::OpenError::Locked ? Outcome::Busy : Outcome::Failed;
    switch (StoreVacuum::GiveBackFreePages(*opened.Store)) {
    case StoreVacuum::Step::Compacted:
        return Outcome::Compacted;
    case StoreVacuum::Step::NotNeeded:
        return Outcome::NotNeeded;
    case StoreVacuum::Step::Busy:
        return Outcome::Busy;
    case StoreVacuum::Step::Failed:
        break;
    }
    return Outcome::Failed;
}

} // namespace StoreCompactor
