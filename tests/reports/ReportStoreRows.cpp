/*
 * Fills the master and daily tables of a store with single parameterised inserts, so that view
 * tests can set up exactly the rows they need. Periods, programs, daily figures and rewards are
 * separate rows tied together only by the ids the caller passes; adding a reward does not add its
 * period or program.
 */
#include "reports/ReportStoreRows.h"

namespace ReportStoreRows {

void AddPeriod(StoreDb& store, const QString& ymId, const QString& ymName) {
    store.Run(QStringLiteral("INSERT INTO TYMMaster (YMID, YMName) VALUES (?, ?)"), {ymId, ymName});
}

void AddProgram(StoreDb& store, const QString& proId, const QString& proName, const QString& adId, int cateId,
                const QVariant& endDate) {
    // Programs may share an advertiser or category. OR IGNORE skips a row that would break a
    // uniqueness rule, so the second program of "ad1" reuses the first one's row.
    store.Run(QStringLiteral("INSERT OR IGNORE INTO TADMaster (ADID, ADName) VALUES (?, ?)"),
              {adId, QStringLiteral("広告主") + adId});
    store.Run(QStringLiteral("INSERT OR IGNORE INTO TCategoryMaster (CateID, CateName) VALUES (?, ?)"),
              {cateId, QStringLiteral("カテゴリ%1").arg(cateId)});
    store.Run(QStringLiteral("INSERT INTO TProgramMaster (ProID, ProName, CateID, ADID, StartDate, EndDate, "
                             "ContractDate, State) VALUES (?, ?, ?, ?, '2005/01/01', ?, '2004/12/20', 1)"),
              {proId, proName, cateId, adId, endDate});
}

void AddDay(StoreDb& store, const QString& proId, const QString& date, const DayFigures& figures) {
    store.Run(
        QStringLiteral("INSERT INTO TActionMaster (ProID, ActDate, Uriage, YesUri, MikakuteiUri, YesUriCnt, "
                       "YesReadCnt, YesClickCnt, YesInpCnt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {proId, date, figures.Uriage, figures.YesUri, figures.MikakuteiUri, figures.YesUriCnt,
         figures.YesReadCnt, figures.YesClickCnt, figures.YesInpCnt});
}

void AddReward(StoreDb& store, const QString& ymId, const QString& proId, qint64 reward) {
    store.Run(QStringLiteral("INSERT INTO TRewardMaster (YMID, ProID, Reward) VALUES (?, ?, ?)"),
              {ymId, proId, reward});
}

} // namespace ReportStoreRows
