/*
 * Fills a store with categories, advertisers and programs through plain INSERT statements, and
 * reads a program's name back for checking. The sample set is built from the same single-row
 * helpers that a test can call by itself.
 */
#include "ProgramFixture.h"

#include "store/StoreDb.h"

#include <QSqlQuery>

namespace ProgramFixture {

void AddCategory(StoreDb& store, int cateId, const QString& name) {
    store.Run(QStringLiteral("INSERT INTO TCategoryMaster (CateID, CateName) VALUES (?, ?)"), {cateId, name});
}

void AddAdvertiser(StoreDb& store, const QString& adId, const QString& name) {
    store.Run(QStringLiteral("INSERT INTO TADMaster (ADID, ADName) VALUES (?, ?)"), {adId, name});
}

// The start date, contract date and state are the same for each program; an invalid QVariant as
// endDate stores Null.
void AddProgram(StoreDb& store, const QString& proId, const QString& name, int cateId, const QString& adId,
                const QVariant& endDate) {
    store.Run(QStringLiteral("INSERT INTO TProgramMaster (ProID, ProName, CateID, ADID, StartDate, EndDate, "
                             "ContractDate, State) VALUES (?, ?, ?, ?, '2005/01/01', ?, '2004/12/20', 1)"),
              {proId, name, cateId, adId, endDate});
}

QString StoredName(StoreDb& store, const QString& proId) {
    QSqlQuery query =
        store.Run(QStringLiteral("SELECT ProName FROM TProgramMaster WHERE ProID = ?"), {proId});
    // An unknown ProID and an empty stored name both come back as an empty string, so a test
    // cannot tell them apart here.
    return query.next() ? query.value(0).toString() : QString();
}

void AddSample(StoreDb& store) {
    AddCategory(store, 2, QStringLiteral("旅行"));
    AddCategory(store, 1, QStringLiteral("カード"));
    AddAdvertiser(store, QStringLiteral("A003"), QStringLiteral("アドC"));
    AddAdvertiser(store, QStringLiteral("A001"), QStringLiteral("アドA"));
    AddAdvertiser(store, QStringLiteral("A002"), QStringLiteral("アドB"));
    // Added out of order: the tree follows the query's order, not the order of adding.
    AddProgram(store, QStringLiteral("P5"), QStringLiteral("カード旅行保険"), 2, QStringLiteral("A003"));
    AddProgram(store, QStringLiteral("P3"), QStringLiteral("クレジットカード"), 1, QStringLiteral("A002"));
    // P2 goes in before P1 under the same category and advertiser, so a tree that kept the order
    // of adding would show them reversed.
    AddProgram(store, QStringLiteral("P2"), QStringLiteral("旅行ツアー"), 1, QStringLiteral("A001"));
    AddProgram(store, QStringLiteral("P4"), QStringLiteral("2005年 春のセール"), 2, QStringLiteral("A001"),
               QVariant());
    AddProgram(store, QStringLiteral("P1"), QStringLiteral("旅行カード ABC"), 1, QStringLiteral("A001"));
}

} // namespace ProgramFixture
