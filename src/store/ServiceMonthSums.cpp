#include "store/ServiceMonthSums.h"

#include "store/StoreDb.h"

namespace ServiceMonthSums {

// Summed whole rather than by the change of each row, which would need each updated row's old
// month and status.
void SumAgain(StoreDb& store, const QString& afid) {
    store.Run(QStringLiteral("DELETE FROM TServiceMonthSum WHERE AFID = ?"), {afid});
    store.Run(
        QStringLiteral("INSERT INTO TServiceMonthSum SELECT ResultYM, AFID, Currency, Status, SUM(Reward), "
                       "COUNT(*) FROM TServiceResult WHERE AFID = ? GROUP BY ResultYM, Currency, Status"),
        {afid});
}

} // namespace ServiceMonthSums
