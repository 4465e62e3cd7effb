/*
 * Writes rows straight into the store's tables, so that a test gets its endings without importing
 * a report.
 */
#include "EndingRows.h"

#include "store/StoreDb.h"
#include "teststore/StoreRows.h"

namespace EndingRows {

void AddTwo(StoreDb& store) {
    using namespace StoreRows;
    AddWithOwners(store, Program{.ProID = QStringLiteral("p1"), .ProName = QStringLiteral("旅行の広告")});
    AddWithOwners(store, Program{.ProID = QStringLiteral("p2"), .ProName = QStringLiteral("カードの広告")});
    Add(store, Day{.ProID = QStringLiteral("p1"), .ActDate = QStringLiteral("2005/01/10"), .YesUri = 900});
    store.Run(QStringLiteral("INSERT INTO TReportDateMaster VALUES ('2005/01/10')"));
    // Values go by column position: ProID, EndDate, EndChanged, State, StateBefore, StateChanged,
    // Listed, LastListed. The empty EndDate of p2 leaves its change of state as its one ending.
    store.Run(
        QStringLiteral("INSERT INTO TProgramReportMaster VALUES ('p1', '2005/01/20', '2005/01/10', '契約中', "
                       "NULL, '2005/01/10', 1, NULL), ('p2', '', '2005/01/10', '提携解除', '契約中', "
                       "'2005/01/10', 1, NULL)"));
}

} // namespace EndingRows
