/*
 * Proves that the totals views, which read kept sums, agree with sums taken afresh from the reward
 * and action rows. One long test changes the rows through imports, a program rename, an undo and
 * direct SQL. After each of these steps ExpectSumsOfTheRows runs every pair in Views and compares
 * the two results as text. The steps build on one another in a single store, so their order
 * matters.
 */
#include "ReportSamples.h"

#include "adnames/ProgramRecords.h"
#include "import/A8ReportFormat.h"
#include "import/ImportUndo.h"
#include "import/RecordedImport.h"
#include "store/StoreDb.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace A8ReportFormat;
using ReportSamples::Query;
using ReportSamples::Record;

namespace {

// What each totals view returned while it summed the rows itself; the kept sums must give the same.
const struct {
    // Reads the view under test.
    const char* View;
    // Computes the same result from the rows alone. Column order and row order must match the
    // view, since the results are compared as text, so each ORDER BY goes down to a key that is
    // unique in its result. In the last query the month '2005/02' is joined to rewards by cutting
    // out '2005' and '02' to form the YMID '200502'.
    const char* Summed;
} Views[] = {
    {"SELECT * FROM QRYMTotal", "SELECT y.YMID, y.YMName, COALESCE((SELECT SUM(r.Reward) FROM TRewardMaster "
                                "r WHERE r.YMID = y.YMID), 0) "
                                "FROM TYMMaster y ORDER BY y.YMID"},
    {"SELECT * FROM QRADTotal",
     "SELECT p.ProName, COALESCE(SUM(r.Reward), 0) AS Total, p.ProID FROM TProgramMaster p LEFT JOIN "
     "TRewardMaster r ON r.ProID = p.ProID GROUP BY p.ProID ORDER BY Total DESC, p.ProID"},
    {"SELECT * FROM QADateMaster",
     "SELECT ActDate, SUM(Uriage), SUM(YesUri), SUM(MikakuteiUri), SUM(YesUriCnt), SUM(YesReadCnt), "
     "SUM(YesClickCnt), SUM(YesInpCnt) FROM TActionMaster GROUP BY ActDate ORDER BY ActDate"},
    {"SELECT * FROM QAADTotal",
     "SELECT m.ActYM, p.ProName, COALESCE(r.Reward, 0) AS Reward, m.YesUri AS YesUri, m.YesUriCnt, "
     "m.YesReadCnt, m.YesClickCnt, m.YesInpCnt, m.ProID AS ProID FROM (SELECT substr(ActDate, 1, 7) AS "
     "ActYM, "
     "ProID, SUM(YesUri) AS YesUri, SUM(YesUriCnt) AS YesUriCnt, SUM(YesReadCnt) AS YesReadCnt, "
     "SUM(YesClickCnt) AS YesClickCnt, SUM(YesInpCnt) AS YesInpCnt FROM TActionMaster GROUP BY "
     "substr(ActDate, 1, 7), ProID) m JOIN TProgramMaster p ON p.ProID = m.ProID LEFT JOIN TRewardMaster r "
     "ON r.ProID = m.ProID AND r.YMID = substr(m.ActYM, 1, 4) || substr(m.ActYM, 6, 2) "
     "ORDER BY m.ActYM, Reward DESC, YesUri DESC, ProID"},
};

// Failures carry the name of the step in the trace, as one test calls this many times. The last
// check joins its two counts with UNION ALL because a plain UNION would fold two equal zeros into
// one row.
void ExpectSumsOfTheRows(StoreDb& store, const char* after) {
    SCOPED_TRACE(after);
    for (const auto& view : Views) {
        const QString kept = Query(store, QString::fromLatin1(view.View));
        EXPECT_EQ(kept, Query(store, QString::fromLatin1(view.Summed))) << view.View;
    }
    // A group whose rows are all gone leaves no sum behind.
    EXPECT_EQ(
        Query(store, QStringLiteral("SELECT COUNT(*) FROM TRewardPeriodSum WHERE RowCount <= 0 UNION ALL "
                                    "SELECT COUNT(*) FROM TActionMonthSum WHERE RowCount <= 0")),
        QStringLiteral("0;0"));
}

// Builds one report record for a program. The id also forms the ad id and the name, so 'p1' gives
// 's-p1', and the click count is the same for every record. Amounts are passed as text, as they
// stand in a report.
QStringList Program(const char* id, const char* thisMonth, const char* lastMonth, const char* sales,
                    const char* unconfirmed, const char* earlier = "0") {
    return Record({{AdId, QStringLiteral("s-") + QString::fromLatin1(id)},
                   {ProgramId, QString::fromLatin1(id)},
                   {ProgramName, QStringLiteral("プログラム ") + QString::fromLatin1(id)},
                   {RewardThisMonth, QString::fromLatin1(thisMonth)},
                   {RewardLastMonth, QString::fromLatin1(lastMonth)},
                   {RewardEarlier, QString::fromLatin1(earlier)},
                   {SalesYesterday, QString::fromLatin1(sales)},
                   {Unconfirmed, QString::fromLatin1(unconfirmed)},
                   {ClickCount, QStringLiteral("7")}});
}

class KeptSumsTest : public ::testing::Test {
protected:
    // The clock is fixed so that a run does not depend on the real date. An ASSERT in a helper
    // leaves only the helper, so the test goes on after a failed import and later checks may fail
    // as a consequence.
    void Import(const QString& date, const QList<QStringList>& records) {
        RecordedImport import(*Store, Home.Path(), 31,
                              [] { return QDateTime(QDate(2005, 3, 2), QTime(9, 0)); });
        ASSERT_EQ(import.Run(date, {QStringLiteral("report.csv"), date}, ReportSamples::Rows(records)).Kind,
                  ReportImporter::Outcome::Completed);
    }
    // Undoes the entry that ImportUndo offers next. Without one, the refusal filled in by Next
    // explains the failure, and the return keeps the empty entry from being dereferenced.
    void Undo() {
        ImportUndo undo(*Store, Home.Path());
        ImportUndo::Result refusal;
        const auto entry = undo.Next(refusal);
        ASSERT_TRUE(entry) << refusal.Message.toStdString();
        ASSERT_EQ(undo.Run(*entry).Kind, ImportUndo::Outcome::Undone);
    }

    // Must stay declared before Store: members are initialised in this order and destroyed in
    // reverse, so the folder exists before the store opens in it and outlasts it.
    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
};

TEST_F(KeptSumsTest, StayTheSumsOfTheRowsThroughImportsRenamesUndoAndEdits) {
    // Two days of February and one of March, the last rewriting February's rewards; the first also
    // brings a reward of the earlier months.
    Import(QStringLiteral("2005/02/27"),
           {Program("p1", "1000", "0", "11", "500", "70"), Program("p2", "0", "0", "3", "40")});
    Import(QStringLiteral("2005/02/28"),
           {Program("p1", "1500", "0", "5", "600"), Program("p3", "300", "0", "2", "9")});
    Import(QStringLiteral("2005/03/01"),
           {Program("p1", "10", "1600", "1", "70"), Program("p2", "20", "250", "4", "8")});
    ExpectSumsOfTheRows(*Store, "three imports");
    // The 70 came in with the report of 2005/02/27 as the reward of earlier months. This month is
    // 200502 and last month 200501, so the earlier amount is booked under 200412.
    ASSERT_EQ(Query(*Store, QStringLiteral("SELECT Total FROM QRYMTotal WHERE YMID = '200412'")),
              QStringLiteral("70"));
    // February's reward of p1 is replaced, not added up: 1000 from the first import, 1500 from the
    // second, then 1600 as last month's reward in the March report.
    ASSERT_EQ(
        Query(*Store, QStringLiteral("SELECT ActYM, ProID, Reward FROM QAADTotal WHERE ActYM = '2005/02' "
                                     "AND ProID = 'p1'")),
        QStringLiteral("2005/02|p1|1600"));

    // Two of the views show the program name beside the sums, so a rename must reach them without
    // disturbing any amount.
    ASSERT_TRUE(ProgramRecords::StoreName(*Store, QStringLiteral("p2"), QStringLiteral("改名した広告")));
    ExpectSumsOfTheRows(*Store, "a rename");

    Undo();
    ExpectSumsOfTheRows(*Store, "the newest import undone");
    // With the March import gone, February falls back to the 1500 of the second import, not to the
    // 1000 of the first.
    ASSERT_EQ(Query(*Store,
                    QStringLiteral("SELECT Reward FROM QAADTotal WHERE ActYM = '2005/02' AND ProID = 'p1'")),
              QStringLiteral("1500"));

    // Every other change of the rows, as a repair by hand would make it.
    const char* const edits[] = {
        "UPDATE TRewardMaster SET Reward = Reward + 7 WHERE ProID = 'p1'",
        "UPDATE TRewardMaster SET YMID = '200501' WHERE ProID = 'p3'",
        "UPDATE TRewardMaster SET ProID = 'p2' WHERE ProID = 'p3'",
        "UPDATE TActionMaster SET YesUri = YesUri * 2, MikakuteiUri = 1 WHERE ProID = 'p1'",
        "UPDATE TActionMaster SET ActDate = '2005/01/31' WHERE ProID = 'p2'",
        "UPDATE TActionMaster SET ProID = 'p3' WHERE ProID = 'p1' AND ActDate = '2005/02/27'",
        "DELETE FROM TActionMaster WHERE ProID = 'p1'",
        "DELETE FROM TRewardMaster WHERE YMID = '200502'",
    };
    // The edits accumulate, and later ones rely on earlier ones: p3's reward first moves to 200501
    // and is then handed to p2 from there. Checking after each edit shows which kind of change
    // broke a sum, be it a new amount, a moved month, day or program, or a deletion.
    for (const char* edit : edits) {
        Store->Run(QString::fromLatin1(edit));
        ExpectSumsOfTheRows(*Store, edit);
    }

    // Takes away the last row of every remaining group. The views could not prove the clean-up
    // alone, since some show 0 for a program or month without rows, so the sum tables are counted
    // directly. Counts are never negative, so a total of 0 means that all four are empty.
    Store->Run(QStringLiteral("DELETE FROM TActionMaster"));
    Store->Run(QStringLiteral("DELETE FROM TRewardMaster"));
    EXPECT_EQ(
        Query(*Store, QStringLiteral("SELECT (SELECT COUNT(*) FROM TRewardPeriodSum) + (SELECT COUNT(*) FROM "
                                     "TRewardProgramSum) + (SELECT COUNT(*) FROM TActionDaySum) + (SELECT "
                                     "COUNT(*) FROM TActionMonthSum)")),
        QStringLiteral("0"));
}

} // namespace
