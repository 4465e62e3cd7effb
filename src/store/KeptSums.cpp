#include "store/KeptSums.h"

#include "store/SqliteHandle.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

KeptSums::KeptSums(StoreDb& store, QString date, QStringList periods, const QString& earlierPeriod)
    : Store(store), Date(std::move(date)), Month(Date.left(7)), Periods(std::move(periods)) {
    QSqlQuery earliest = Store.Run(QStringLiteral("SELECT YMID FROM TYMMaster ORDER BY YMID LIMIT 1"));
    if (earliest.next() && earliest.value(0).toString() == earlierPeriod)
        Periods.append(earlierPeriod);
    earliest.finish();
    Periods.append(Date.left(4) + Date.mid(5, 2));
    Periods.removeAll(QString());
    Periods.removeDuplicates();
    // Off for this connection only; the statements prepared with them are prepared again without.
    SwitchTriggers(false);
    // A program has one row a date, so the date's rows need no grouping; read first, they are
    // found by the date's index whether few or many.
    Store.Run(QStringLiteral(
                  "WITH d AS MATERIALIZED (SELECT ProID, YesUri, YesUriCnt, YesReadCnt, YesClickCnt, "
                  "YesInpCnt FROM TActionMaster WHERE ActDate = ?) UPDATE TActionMonthSum AS m SET YesUri "
                  "= m.YesUri - d.YesUri, YesUriCnt = m.YesUriCnt - d.YesUriCnt, YesReadCnt = "
                  "m.YesReadCnt - d.YesReadCnt, YesClickCnt = m.YesClickCnt - d.YesClickCnt, YesInpCnt = "
                  "m.YesInpCnt - d.YesInpCnt, RowCount = m.RowCount - 1 FROM d WHERE m.ActYM = ? AND "
                  "m.ProID = d.ProID"),
              {Date, Month});
    Store.Run(
        QStringLiteral("UPDATE TRewardProgramSum AS s SET Total = s.Total - r.Total, RowCount = s.RowCount - "
                       "r.RowCount FROM (SELECT ProID, SUM(Reward) AS Total, COUNT(*) AS RowCount FROM "
                       "TRewardMaster WHERE YMID IN (%1) GROUP BY ProID) r WHERE s.ProID = r.ProID")
            .arg(InPeriods()),
        PeriodParams());
}

void KeptSums::Finish() {
    Store.Run(QStringLiteral("DELETE FROM TActionDaySum WHERE ActDate = ?"), {Date});
    Store.Run(QStringLiteral(
                  "INSERT INTO TActionDaySum SELECT ActDate, SUM(Uriage), SUM(YesUri), SUM(MikakuteiUri), "
                  "SUM(YesUriCnt), SUM(YesReadCnt), SUM(YesClickCnt), SUM(YesInpCnt), COUNT(*) FROM "
                  "TActionMaster WHERE ActDate = ? GROUP BY ActDate"),
              {Date});
    // A month and program new to the sums gets its reward below, with the date's own period.
    Store.Run(
        QStringLiteral("INSERT INTO TActionMonthSum SELECT ?, ProID, SUM(YesUri), SUM(YesUriCnt), "
                       "SUM(YesReadCnt), SUM(YesClickCnt), SUM(YesInpCnt), COUNT(*), NULL FROM TActionMaster "
                       "WHERE ActDate = ? GROUP BY ProID ON CONFLICT (ActYM, ProID) DO UPDATE SET YesUri = "
                       "YesUri + excluded.YesUri, YesUriCnt = YesUriCnt + excluded.YesUriCnt, YesReadCnt = "
                       "YesReadCnt + excluded.YesReadCnt, YesClickCnt = YesClickCnt + excluded.YesClickCnt, "
                       "YesInpCnt = YesInpCnt + excluded.YesInpCnt, RowCount = RowCount + excluded.RowCount"),
        {Month, Date});
    Store.Run(QStringLiteral("DELETE FROM TActionMonthSum WHERE ActYM = ? AND RowCount = 0"), {Month});

    Store.Run(
        QStringLiteral("INSERT INTO TRewardProgramSum SELECT ProID, SUM(Reward), COUNT(*) FROM TRewardMaster "
                       "WHERE YMID IN (%1) GROUP BY ProID ON CONFLICT (ProID) DO UPDATE SET Total = Total + "
                       "excluded.Total, RowCount = RowCount + excluded.RowCount")
            .arg(InPeriods()),
        PeriodParams());
    Store.Run(QStringLiteral("DELETE FROM TRewardProgramSum WHERE RowCount = 0"));
    Store.Run(QStringLiteral("DELETE FROM TRewardPeriodSum WHERE YMID IN (%1)").arg(InPeriods()),
              PeriodParams());
    Store.Run(
        QStringLiteral("INSERT INTO TRewardPeriodSum SELECT YMID, SUM(Reward), COUNT(*) FROM TRewardMaster "
                       "WHERE YMID IN (%1) GROUP BY YMID")
            .arg(InPeriods()),
        PeriodParams());
    // Each month's reward read again from the rewards as they are now (NULL for one that is gone),
    // written only where it changed: reading a row costs less than writing it twice.
    for (const QString& ymid : Periods) {
        Store.Run(QStringLiteral(
                      "UPDATE TActionMonthSum AS m SET Reward = (SELECT r.Reward FROM TRewardMaster r WHERE "
                      "r.ProID = m.ProID AND r.YMID = ?) WHERE m.ActYM = ? AND m.Reward IS NOT (SELECT "
                      "r.Reward FROM TRewardMaster r WHERE r.ProID = m.ProID AND r.YMID = ?)"),
                  {ymid, MonthOf(ymid), ymid});
    }
    SwitchTriggers(true);
}

KeptSums::~KeptSums() {
    // Still set when Finish did not complete. A StoreError must not leave a destructor, as that
    // would end the process.
    if (TriggersOff) {
        try {
            SwitchTriggers(true);
        } catch (const StoreError&) {
            // Nothing more can be done here; the transaction is rolled back by its owner.
        }
    }
}

void KeptSums::SwitchTriggers(bool on) {
    sqlite3* db = SqliteHandle(Store);
    int now = -1;
    // now receives the setting in force after the call, so a switch that did not take effect is
    // caught as well as an error code.
    const int code = sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, on ? 1 : 0, &now);
    if (code != SQLITE_OK || now != (on ? 1 : 0))
        throw StoreError(SqliteError(db, code));
    TriggersOff = !on;
}

QString KeptSums::MonthOf(const QString& ymid) {
    return ymid.left(4) + u'/' + ymid.mid(4, 2);
}

// One mark per period: three periods give ?, ?, ? and PeriodParams supplies the values in the same
// order.
QString KeptSums::InPeriods() const {
    QStringList marks;
    for (qsizetype i = 0; i < Periods.size(); ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QVariantList KeptSums::PeriodParams() const {
    QVariantList params;
    for (const QString& ymid : Periods)
        params << ymid;
    return params;
}
