/*
 * Stores each ending's Seen text under its ProID, replacing an earlier mark; EndingList::All()
 * sets Marked only while that text equals the one it builds afresh.
 */
#include "endings/EndingMarks.h"

#include "store/StoreDb.h"

#include <QSqlQuery>

namespace EndingMarks {

void Mark(StoreDb& store, const QList<Ending>& endings) {
    StoreTransaction transaction(store);
    QSqlQuery save = store.Prepare(QStringLiteral(
        "INSERT INTO TEndingSeenMaster (ProID, Seen) VALUES (?, ?) ON CONFLICT (ProID) DO UPDATE SET "
        "Seen = excluded.Seen"));
    for (const Ending& ending : endings)
        StoreDb::Execute(save, {ending.ProID, ending.Seen});
    transaction.Commit();
}

} // namespace EndingMarks
