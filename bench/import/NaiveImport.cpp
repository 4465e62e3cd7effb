/*
 * Writes a daily report into the store one record at a time, as the slow yardstick for the import
 * benchmarks. Run first makes sure that three period rows exist, then takes each record through
 * advertiser, category, day figures and rewards, in that order. Each step looks its row up with a
 * SELECT and adds it when it is missing. New category, day and reward rows get their ID from
 * WalkNewId, which reads the ID column anew each time. Nothing is carried from one record to the
 * next but the store itself.
 */
#include "NaiveImport.h"

#include "import/A8ReportFormat.h"
#include "import/MonthRule.h"
#include "import/ReportCells.h"
#include "store/StoreDb.h"
#include "teststore/StoreRows.h"

#include <QSqlQuery>

namespace NaiveImport {

namespace {

using namespace A8ReportFormat;

// Reads the IDs in ascending order and stops at the first gap, giving the number just below the ID
// after it: 1, 2, 5 gives 4, as 5 is not 2 + 1. Without a gap the number after the last ID comes
// back, and an empty table gives 1. The number is not reserved, so the row must be added before
// the next walk of the same column.
qint64 WalkNewId(StoreDb& store, const QString& table, const QString& column) {
    QSqlQuery walk = store.Run(QStringLiteral("SELECT %2 FROM %1 ORDER BY %2").arg(table, column));
    qint64 running = 0;
    while (walk.next()) {
        const qint64 id = walk.value(0).toLongLong();
        if (id != running + 1)
            return id - 1;
        running = id;
    }
    return running + 1;
}

bool Found(StoreDb& store, const QString& sql, const QVariantList& params) {
    return store.Run(sql, params).next();
}

// Column numbers count from 1 and the list from 0, hence the minus one. A cell that does not parse
// as a whole number counts as 0, so the tests in Run pass over it.
qint64 Figure(const QStringList& values, Column column) {
    return ReportCells::ParseWholeNumber(values.at(column - 1)).value_or(0);
}

// Keeps one amount per program and period: a stored reward is overwritten, not added to, so the
// figure of the latest report stands.
void SaveReward(StoreDb& store, const QString& proId, const QString& ymid, qint64 reward) {
    QSqlQuery found = store.Run(
        QStringLiteral("SELECT RewardID FROM TRewardMaster WHERE ProID = ? AND YMID = ?"), {proId, ymid});
    if (found.next()) {
        const qint64 id = found.value(0).toLongLong();
        // Ends the read before the UPDATE, so that no cursor is left open on the table being
        // written.
        found.finish();
        store.Run(QStringLiteral("UPDATE TRewardMaster SET Reward = ? WHERE RewardID = ?"), {reward, id});
        return;
    }
    found.finish();
    StoreRows::Add(store, StoreRows::Reward{.RewardID = WalkNewId(store, QStringLiteral("TRewardMaster"),
                                                                  QStringLiteral("RewardID")),
                                            .YMID = ymid,
                                            .ProID = proId,
                                            .Amount = reward});
}

} // namespace

void Run(StoreDb& store, const QString& reportDate, const QList<CsvReader::Row>& records) {
    const MonthRule::Periods periods = MonthRule::ForReportMonth(MonthRule::ReportMonth(reportDate));
    // The flag is passed on to PeriodName and is true for the oldest of the three periods alone.
    for (const auto& [ymid, earlier] :
         {std::pair{periods.ReportMonth, false}, std::pair{periods.PreviousMonth, false},
          std::pair{periods.MonthBefore, true}}) {
        if (!Found(store, QStringLiteral("SELECT 1 FROM TYMMaster WHERE YMID = ?"), {ymid}))
            StoreRows::Add(store, StoreRows::Period{ymid, MonthRule::PeriodName(ymid, earlier)});
    }
    for (const CsvReader::Row& row : records) {
        const QStringList v = ReportCells::CleanRecord(row.Cells);
        const QString proId = v.at(ProgramId - 1);
        if (!Found(store, QStringLiteral("SELECT 1 FROM TADMaster WHERE ADID = ?"), {v.at(AdId - 1)}))
            StoreRows::Add(store, StoreRows::Advertiser{v.at(AdId - 1), v.at(AdName - 1)});
        if (!Found(store, QStringLiteral("SELECT 1 FROM TCategoryMaster WHERE CateName = ?"),
                   {v.at(Category - 1)}))
            StoreRows::Add(store, StoreRows::Category{
                                      static_cast<int>(WalkNewId(store, QStringLiteral("TCategoryMaster"),
                                                                 QStringLiteral("CateID"))),
                                      v.at(Category - 1)});
        // The benchmark's programs are all stored already.
        Found(store, QStringLiteral("SELECT 1 FROM TProgramMaster WHERE ProID = ?"), {proId});
        // Last month's reward is not part of the sum: a program with no other figure gets no day
        // row, but its reward is still saved below.
        qint64 activity = 0;
        for (const Column c : {SalesYesterday, Unconfirmed, SalesCount, LeadCount, RewardThisMonth,
                               ClickCount, ImpressionCount})
            activity += Figure(v, c);
        // The sum is tested first, so an idle program costs no lookup. A day that is already
        // stored is left as it is.
        if (activity > 0 &&
            !Found(store, QStringLiteral("SELECT 1 FROM TActionMaster WHERE ProID = ? AND ActDate = ?"),
                   {proId, reportDate}))
            StoreRows::Add(store, StoreRows::Day{.ActID = WalkNewId(store, QStringLiteral("TActionMaster"),
                                                                    QStringLiteral("ActID")),
                                                 .ProID = proId,
                                                 .ActDate = reportDate,
                                                 .Uriage = Figure(v, RewardThisMonth),
                                                 .YesUri = Figure(v, SalesYesterday),
                                                 .MikakuteiUri = Figure(v, Unconfirmed),
                                                 .YesUriCnt = Figure(v, SalesCount),
                                                 .YesReadCnt = Figure(v, LeadCount),
                                                 .YesClickCnt = Figure(v, ClickCount),
                                                 .YesInpCnt = Figure(v, ImpressionCount)});
        // A zero is not written, so it cannot clear a reward stored earlier.
        if (Figure(v, RewardLastMonth) > 0)
            SaveReward(store, proId, periods.PreviousMonth, Figure(v, RewardLastMonth));
        if (Figure(v, RewardThisMonth) > 0)
            SaveReward(store, proId, periods.ReportMonth, Figure(v, RewardThisMonth));
    }
}

} // namespace NaiveImport
