#include "EndingRows.h"

#include "store/StoreDb.h"

namespace EndingRows {

void AddTwo(StoreDb& store) {
    for (const QString& sql : {
             QStringLiteral(
                 "INSERT INTO TProgramMaster VALUES ('p1', '旅行の広告', 1, 's1', '2005/01/01', NULL, "
                 "'2005/01/01', 1), ('p2', 'カードの広告', 1, 's1', '2005/01/01', NULL, '2005/01/01', 1)"),
             QStringLiteral(
                 "INSERT INTO TActionMaster VALUES (1, 'p1', '2005/01/10', 0, 900, 0, 0, 0, 0, 0)"),
             QStringLiteral("INSERT INTO TReportDateMaster VALUES ('2005/01/10')"),
             QStringLiteral(
                 "INSERT INTO TProgramReportMaster VALUES ('p1', '2005/01/20', '2005/01/10', '契約中', "
                 "NULL, '2005/01/10', 1, NULL), ('p2', '', '2005/01/10', '提携解除', '契約中', "
                 "'2005/01/10', 1, NULL)"),
         })
        store.Run(sql);
}

} // namespace EndingRows
