/*
 * Fills a store with made-up results for every affiliate service except A8, service by service
 * through one prepared insert, rebuilding each service's sums after its rows and keeping it all
 * with a single commit.
 */
#include "services/OtherServiceRows.h"

#include "program/AffiliateServices.h"
#include "services/ServiceResultImport.h"
#include "store/StoreDb.h"

namespace OtherServiceRows {

void AddTenYears(StoreDb& store) {
    StoreTransaction transaction(store);
    QSqlQuery insert = store.Prepare(QStringLiteral(
        "INSERT INTO TServiceResult (AFID, ResultKey, ResultDate, ResultYM, ItemName, Reward, Currency, "
        "Status, SourceFile, ImportedAt) VALUES (?, ?, ?, ?, 'item', ?, ?, ?, 'bench.csv', '2024/01/01 "
        "00:00:00')"));
    // Counts on across the services, so no two rows of a call share a ResultKey.
    int key = 0;
    for (const AffiliateService& service : AffiliateServices::All()) {
        if (service.AFID == AffiliateServices::A8())
            continue;
        const QString currency =
            service.AFID == QStringLiteral("amazonecom") ? QStringLiteral("USD") : QStringLiteral("JPY");
        for (int month = 0; month < 120; ++month) {
            // Month 0 gives 200501 and month 119 gives 201412; the date below puts the slash back,
            // as in 2014/12/01.
            const QString ym =
                QStringLiteral("%1%2").arg(2005 + month / 12).arg(1 + month % 12, 2, 10, QChar(u'0'));
            for (int i = 0; i < 300; ++i)
                StoreDb::Execute(insert,
                                 {service.AFID, QString::number(++key),
                                  ym.left(4) + u'/' + ym.right(2) + "/01", ym, 100 + i, currency,
                                  i % 4 == 0 ? QStringLiteral("pending") : QStringLiteral("confirmed")});
        }
        // Written past the import, so summed as the import would.
        ServiceResultImport::SumAgain(store, service.AFID);
    }
    // Rows and sums are kept together; an exception before this point leaves neither.
    transaction.Commit();
}

} // namespace OtherServiceRows
