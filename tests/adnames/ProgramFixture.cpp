/*
 * Fills a test store with a small tree of categories, advertisers and programs, and reads a
 * program's name straight from the table, so that tests can compare the store with what a window
 * shows.
 */
#include "ProgramFixture.h"

#include "store/StoreDb.h"
#include "teststore/StoreRows.h"

#include <QSqlQuery>

using namespace StoreRows;

namespace ProgramFixture {

QString StoredName(StoreDb& store, const QString& proId) {
    QSqlQuery query =
        store.Run(QStringLiteral("SELECT ProName FROM TProgramMaster WHERE ProID = ?"), {proId});
    // A missing row and an empty name both come back as an empty string.
    return query.next() ? query.value(0).toString() : QString();
}

void AddSample(StoreDb& store) {
    Add(store, Category{2, QStringLiteral("旅行")});
    Add(store, Category{1, QStringLiteral("カード")});
    Add(store, Advertiser{QStringLiteral("A003"), QStringLiteral("アドC")});
    Add(store, Advertiser{QStringLiteral("A001"), QStringLiteral("アドA")});
    Add(store, Advertiser{QStringLiteral("A002"), QStringLiteral("アドB")});
    // Added out of order: the tree follows the query's order, not the order of adding.
    const auto program = [&store](const char* proId, const QString& name, int cateId, const char* adId,
                                  const QVariant& endDate = QStringLiteral("2005/12/31")) {
        Add(store, Program{.ProID = QString::fromLatin1(proId),
                           .ProName = name,
                           .CateID = cateId,
                           .ADID = QString::fromLatin1(adId),
                           .EndDate = endDate});
    };
    // Only P5 and P1 hold both 旅行 and カード; the search tests count on that, so a changed name can
    // move their matches.
    program("P5", QStringLiteral("カード旅行保険"), 2, "A003");
    program("P3", QStringLiteral("クレジットカード"), 1, "A002");
    program("P2", QStringLiteral("旅行ツアー"), 1, "A001");
    // The null QVariant replaces the default end date, which gives the tests a program without
    // one.
    program("P4", QStringLiteral("2005年 春のセール"), 2, "A001", QVariant());
    program("P1", QStringLiteral("旅行カード ABC"), 1, "A001");
}

} // namespace ProgramFixture
