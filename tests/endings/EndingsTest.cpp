#include "import/ReportSamples.h"

#include "adnames/ProgramRecords.h"
#include "endings/EndingList.h"
#include "endings/EndingMarks.h"
#include "endings/EndingNotice.h"
#include "endings/EndingsView.h"
#include "import/A8ReportFormat.h"
#include "import/ImportUndo.h"
#include "import/RecordedImport.h"
#include "store/StoreDb.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

using namespace A8ReportFormat;
using ReportSamples::Record;

namespace {

QStringList P1(const char* endDate, const char* state = "契約中") {
    return Record({{EndDate, QString::fromUtf8(endDate)},
                   {State, QString::fromUtf8(state)},
                   {SalesYesterday, QStringLiteral("100")}});
}

QStringList P2(const char* endDate, const char* state = "契約中") {
    return Record({{ProgramId, QStringLiteral("p2")},
                   {ProgramName, QStringLiteral("プログラム二")},
                   {EndDate, QString::fromUtf8(endDate)},
                   {State, QString::fromUtf8(state)}});
}

QStringList P3(const char* sales, const char* endDate = "") {
    return Record({{ProgramId, QStringLiteral("p3")},
                   {ProgramName, QStringLiteral("プログラム三")},
                   {EndDate, QString::fromUtf8(endDate)},
                   {SalesYesterday, QString::fromUtf8(sales)}});
}

// A record the import cannot take, so that the import stops there.
QStringList Broken() {
    return Record({{ProgramId, QStringLiteral("p9")}, {RewardThisMonth, QStringLiteral("abc")}});
}

class EndingsTest : public ::testing::Test {
protected:
    ReportImporter::Outcome Import(const char* date, const QList<QStringList>& records) {
        RecordedImport import(*Store, Home.Path(), 31);
        return import
            .Run(QString::fromLatin1(date), {QStringLiteral("report.csv"), QString::fromLatin1(date)},
                 ReportSamples::Rows(records))
            .Kind;
    }
    ImportUndo::Outcome Undo() {
        ImportUndo undo(*Store, Home.Path());
        ImportUndo::Result refusal;
        const auto entry = undo.Next(refusal);
        return entry ? undo.Run(*entry).Kind : refusal.Kind;
    }
    // What the reports said about each program, then the counted report dates.
    QString Table() {
        return ReportSamples::Query(
                   *Store, QStringLiteral("SELECT ProID, EndDate, EndChanged, State, StateBefore, "
                                          "StateChanged, Listed, LastListed FROM TProgramReportMaster "
                                          "ORDER BY ProID")) +
               QStringLiteral(" / ") +
               ReportSamples::Query(
                   *Store, QStringLiteral("SELECT ReportDate FROM TReportDateMaster ORDER BY ReportDate"));
    }
    QList<Ending> All(EndingRules rules = {}) { return EndingList(*Store, rules).All(); }
    // Each unmarked ending as "ProID|reasons|earned".
    QStringList Rows(EndingRules rules = {}) {
        QStringList rows;
        for (const Ending& ending : EndingList::Unmarked(All(rules)))
            rows
                << QStringLiteral("%1|%2|%3").arg(ending.ProID, ending.Reasons.join(u'+')).arg(ending.Earned);
        return rows;
    }
    Ending Of(const QString& proId) {
        for (const Ending& ending : All()) {
            if (ending.ProID == proId)
                return ending;
        }
        ADD_FAILURE() << "no ending of " << proId.toStdString();
        return {};
    }

    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
};

TEST_F(EndingsTest, EachCompletedImportWritesTheTableAndItsUndoTakesItBack) {
    using Outcome = ReportImporter::Outcome;
    struct Step {
        const char* Date;
        QList<QStringList> Records;
        Outcome Expected;
        const char* Table;
    };
    // Listed 1: the newest counted report lists the program; else LastListed says which did last.
    const Step steps[] = {
        {"2005/01/10",
         {P1(""), P2("2005/03/31"), P3("50")},
         Outcome::Completed,
         "p1||2005/01/10|契約中|<null>|2005/01/10|1|<null>;"
         "p2|2005/03/31|2005/01/10|契約中|<null>|2005/01/10|1|<null>;"
         "p3||2005/01/10|契約中|<null>|2005/01/10|1|<null> / 2005/01/10"},
        // The 終了日 appears; p3 is missing.
        {"2005/01/11",
         {P1("2005/01/20"), P2("2005/03/31")},
         Outcome::Completed,
         "p1|2005/01/20|2005/01/11|契約中|<null>|2005/01/10|1|<null>;"
         "p2|2005/03/31|2005/01/10|契約中|<null>|2005/01/10|1|<null>;"
         "p3||2005/01/10|契約中|<null>|2005/01/10|0|2005/01/10 / 2005/01/10;2005/01/11"},
        // The 終了日 moves; the partnership ends.
        {"2005/01/12",
         {P1("2005/01/25"), P2("2005/03/31", "提携解除")},
         Outcome::Completed,
         "p1|2005/01/25|2005/01/12|契約中|<null>|2005/01/10|1|<null>;"
         "p2|2005/03/31|2005/01/10|提携解除|契約中|2005/01/12|1|<null>;"
         "p3||2005/01/10|契約中|<null>|2005/01/10|0|2005/01/10 / 2005/01/10;2005/01/11;2005/01/12"},
        // A stopped import is no report: nothing of it here, though its first records went in.
        {"2005/01/13",
         {P1("2005/02/28"), Broken()},
         Outcome::Stopped,
         "p1|2005/01/25|2005/01/12|契約中|<null>|2005/01/10|1|<null>;"
         "p2|2005/03/31|2005/01/10|提携解除|契約中|2005/01/12|1|<null>;"
         "p3||2005/01/10|契約中|<null>|2005/01/10|0|2005/01/10 / 2005/01/10;2005/01/11;2005/01/12"},
        // A report that says what the one before said changes no program.
        {"2005/01/14",
         {P1("2005/01/25"), P2("2005/03/31", "提携解除")},
         Outcome::Completed,
         "p1|2005/01/25|2005/01/12|契約中|<null>|2005/01/10|1|<null>;"
         "p2|2005/03/31|2005/01/10|提携解除|契約中|2005/01/12|1|<null>;"
         "p3||2005/01/10|契約中|<null>|2005/01/10|0|2005/01/10 / "
         "2005/01/10;2005/01/11;2005/01/12;2005/01/14"},
        // An older report forced in counts as a report; it speaks only for a program that no newer
        // report listed (p3), never for one the newest lists (p1).
        {"2005/01/13",
         {P1("2005/01/05", "審査中"), P3("70", "2005/02/01")},
         Outcome::Completed,
         "p1|2005/01/25|2005/01/12|契約中|<null>|2005/01/10|1|<null>;"
         "p2|2005/03/31|2005/01/10|提携解除|契約中|2005/01/12|1|<null>;"
         "p3|2005/02/01|2005/01/13|契約中|<null>|2005/01/10|0|2005/01/13 / "
         "2005/01/10;2005/01/11;2005/01/12;2005/01/13;2005/01/14"},
        {"2005/01/09",
         {P3("70", "2005/01/09")},
         Outcome::Completed,
         "p1|2005/01/25|2005/01/12|契約中|<null>|2005/01/10|1|<null>;"
         "p2|2005/03/31|2005/01/10|提携解除|契約中|2005/01/12|1|<null>;"
         "p3|2005/02/01|2005/01/13|契約中|<null>|2005/01/10|0|2005/01/13 / "
         "2005/01/09;2005/01/10;2005/01/11;2005/01/12;2005/01/13;2005/01/14"},
        // p3 comes back; a 終了日 that is no date is kept as its text.
        {"2005/01/15",
         {P1("予算に達し次第"), P2("2005/03/31", "提携解除"), P3("0")},
         Outcome::Completed,
         "p1|予算に達し次第|2005/01/15|契約中|<null>|2005/01/10|1|<null>;"
         "p2|2005/03/31|2005/01/10|提携解除|契約中|2005/01/12|1|<null>;"
         "p3||2005/01/15|契約中|<null>|2005/01/10|1|<null> / "
         "2005/01/09;2005/01/10;2005/01/11;2005/01/12;2005/01/13;2005/01/14;2005/01/15"},
    };
    QStringList before{Table()};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Date);
        ASSERT_EQ(Import(step.Date, step.Records), step.Expected);
        EXPECT_EQ(Table(), QString::fromUtf8(step.Table));
        before << Table();
    }
    before.removeLast();
    while (!before.isEmpty()) {
        SCOPED_TRACE(before.size());
        ASSERT_EQ(Undo(), ImportUndo::Outcome::Undone);
        EXPECT_EQ(Table(), before.takeLast());
    }
    EXPECT_EQ(Table(), QStringLiteral(" / "));
}

TEST_F(EndingsTest, TellsEndingsChangesAndMissingProgramsFromTheNewestReportDate) {
    ASSERT_EQ(Import("2005/01/10", {P1(""), P2("2005/03/31"), P3("50")}), ReportImporter::Outcome::Completed);
    // One report: an end far off, nothing missing yet.
    EXPECT_EQ(Rows(), QStringList());
    Import("2005/01/11", {P1("2005/01/20"), P2("2005/03/31")});
    Import("2005/01/12", {P1("2005/01/25"), P2("2005/03/31", "提携解除")});
    Import("2005/01/13", {P1("2005/02/28"), Broken()});
    Import("2005/01/14", {P1("2005/01/25"), P2("2005/03/31", "提携解除")});
    // p1 earned on five report dates (the stopped import's figures are kept); the stopped import's
    // 終了日 is not. p3 is missing from the three newest reports, counted without the stopped one.
    const QStringList expected{
        "p1|2005/01/25 に終了します|500",
        "p3|2005/01/11 の速報から載っていません|50",
        "p2|状態が『契約中』から『提携解除』に変わりました（2005/01/12）|0",
    };
    EXPECT_EQ(Rows(), expected);

    struct Case {
        const char* What;
        EndingRules Rules;
        QStringList Expected;
    };
    const Case cases[] = {
        {"the end beyond Days", {5, 90, 3}, {expected.at(1), expected.at(2)}},
        {"fewer reports than MissingReports", {14, 90, 4}, {expected.at(0), expected.at(2)}},
        {"the earning before EarnedDays", {14, 3, 3}, {"p1|2005/01/25 に終了します|300", expected.at(2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Rows(c.Rules), c.Expected);
    }

    // The grid shows the display name the user gave.
    ASSERT_TRUE(
        ProgramRecords::StoreName(*Store, QStringLiteral("p2"), QStringLiteral("新しい表示名の広告")));
    const ReportGrid grid = EndingsView::Build(*Store, EndingRules(), false);
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_TRUE(grid.HasProgramKeyColumn());
    EXPECT_EQ(grid.Text(0, 2), QStringLiteral("売上(90日)"));
    EXPECT_EQ(grid.Text(1, 2), QStringLiteral("500"));
    EXPECT_EQ(grid.Text(3, 0), QStringLiteral("新しい表示名の広告"));
    EXPECT_EQ(grid.Text(3, 2), QString());
    EXPECT_EQ(grid.Whole(3, 2), 0);
    EXPECT_EQ(grid.Text(3, 3), QStringLiteral("p2"));

    // p3 comes back with an end past; p1's 終了日 becomes text.
    Import("2005/01/26", {P1("予算に達し次第"), P2("2005/03/31", "提携解除"), P3("0", "2005/01/20")});
    EXPECT_EQ(Rows(), (QStringList{"p1|終了日は『予算に達し次第』です|600", "p3|2005/01/20 に終了しました|50",
                                   "p2|状態が『契約中』から『提携解除』に変わりました（2005/01/12）|0"}));
}

TEST_F(EndingsTest, AMarkHidesARowUntilItsProgramChangesGoesMissingOrComesBack) {
    Import("2005/01/10", {P1("2005/01/20"), P3("50", "2005/02/28")});
    Import("2005/01/11", {P1("2005/01/20"), P3("50", "2005/02/28")});
    ASSERT_EQ(Rows(), QStringList{"p1|2005/01/20 に終了します|200"});
    EndingMarks::Mark(*Store, {Of(QStringLiteral("p1"))});
    EXPECT_EQ(Rows(), QStringList());
    EXPECT_EQ(All().size(), 1);

    // The end passing is no change of the 終了日.
    Import("2005/01/21", {P1("2005/01/20"), P3("50", "2005/02/28")});
    EXPECT_EQ(Rows(), QStringList());
    EXPECT_EQ(Of(QStringLiteral("p1")).Reasons, QStringList{"2005/01/20 に終了しました"});
    // A mark never blocks an undo, and the undone change leaves the mark as it was.
    ASSERT_EQ(Undo(), ImportUndo::Outcome::Undone);
    EXPECT_EQ(Rows(), QStringList());

    Import("2005/01/21", {P1("2005/01/31"), P3("50", "2005/02/28")});
    EXPECT_EQ(Rows(), QStringList{"p1|2005/01/31 に終了します|300"});
    EndingMarks::Mark(*Store, EndingList::Unmarked(All()));
    EXPECT_EQ(Rows(), QStringList());

    // p1 goes missing: it shows again, and is marked again while missing.
    for (const char* date : {"2005/01/22", "2005/01/23", "2005/01/24"})
        Import(date, {P3("50", "2005/02/28")});
    EXPECT_EQ(Rows(), QStringList{"p1|2005/01/31 に終了します+2005/01/22 の速報から載っていません|300"});
    EndingMarks::Mark(*Store, EndingList::Unmarked(All()));
    EXPECT_EQ(Rows(), QStringList());
    // It comes back.
    Import("2005/01/25", {P1("2005/01/31"), P3("50", "2005/02/28")});
    EXPECT_EQ(Rows(), QStringList{"p1|2005/01/31 に終了します|400"});
}

TEST_F(EndingsTest, TheNoticeLinesNameTheLargestEarnerAndCountTheNewOnes) {
    EXPECT_EQ(EndingNotice::Line({}), QString());
    Import("2005/01/10", {P1("2005/01/20"), P2("2005/01/15")});
    const QList<Ending> before = All();
    EXPECT_EQ(EndingNotice::Line(before),
              QStringLiteral("終了・変更のお知らせ 2件：プログラム一（2005/01/20 に終了します）ほか"));
    EXPECT_EQ(EndingNotice::Details(before), QStringLiteral("プログラム一（2005/01/20 に終了します）\n"
                                                            "プログラム二（2005/01/15 に終了します）"));
    EndingMarks::Mark(*Store, {Of(QStringLiteral("p2"))});
    EXPECT_EQ(EndingNotice::Line(EndingList::Unmarked(All())),
              QStringLiteral("終了・変更のお知らせ 1件：プログラム一（2005/01/20 に終了します）"));

    // The next report: p1 unchanged, p2's mark holds, p3 is new.
    Import("2005/01/11", {P1("2005/01/20"), P2("2005/01/15"), P3("0", "2005/01/12")});
    EXPECT_EQ(EndingNotice::NewCount(before, EndingList::Unmarked(All())), 1);
    EXPECT_EQ(EndingNotice::NotificationLine(1), QStringLiteral("終了・変更のお知らせ: 1件"));
}

// The earnings come from the month sums for whole months and from the daily rows at either end:
// for any number of days they are the days' 昨日売上 summed, no day twice or left out.
TEST_F(EndingsTest, EarningsAreTheDaysFiguresOfExactlyTheEarningDays) {
    Import("2005/02/14", {P1("2005/02/20")});
    int actId = 100;
    for (const char* date :
         {"2004/10/16", "2004/10/17", "2004/10/31", "2004/11/01", "2004/11/20", "2004/12/31", "2005/01/01",
          "2005/01/31", "2005/02/01", "2005/02/13", "2005/02/15"}) {
        ++actId;
        StoreRows::Add(*Store, StoreRows::Day{.ProID = QStringLiteral("p1"),
                                              .ActDate = QString::fromLatin1(date),
                                              .YesUri = actId * 10});
    }
    // With a daily row after the newest report date (a stopped later import), and without one.
    for (const bool later : {true, false}) {
        if (!later)
            Store->Run(QStringLiteral("DELETE FROM TActionMaster WHERE ActDate > '2005/02/14'"));
        for (const int days : {1, 2, 14, 15, 45, 90, 107, 121, 122, 400}) {
            SCOPED_TRACE(QStringLiteral("%1 days%2")
                             .arg(days)
                             .arg(later ? QStringLiteral(", a later row") : QString())
                             .toStdString());
            const QString after = QDate(2005, 2, 14).addDays(-days).toString(QStringLiteral("yyyy/MM/dd"));
            const QString expected = ReportSamples::Query(
                *Store, QStringLiteral(
                            "SELECT SUM(YesUri) FROM TActionMaster WHERE ProID = 'p1' AND ActDate > '%1' AND "
                            "ActDate <= '2005/02/14'")
                            .arg(after));
            const QList<Ending> endings = EndingList(*Store, {14, days, 3}).All();
            ASSERT_EQ(endings.size(), 1);
            EXPECT_EQ(QString::number(endings.first().Earned), expected);
        }
    }
}

// The stores of the releases before the table: it begins from what the store had and tells nothing
// until reports after the upgrade do.
class EndingsUpgrade : public ::testing::TestWithParam<const char*> {};

TEST_P(EndingsUpgrade, BeginsFromTheStoreAndRaisesNothingByItself) {
    TempProgramFolder home(false);
    ASSERT_TRUE(QFile::copy(QStringLiteral(PERUKION_TEST_DATA "/") + QString::fromLatin1(GetParam()),
                            home.File(QStringLiteral("afdata.mdb"))));
    QFile::setPermissions(home.File(QStringLiteral("afdata.mdb")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::unique_ptr<StoreDb> store = home.OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(
        ReportSamples::Query(*store, QStringLiteral("SELECT * FROM TProgramReportMaster ORDER BY ProID")),
        QStringLiteral("p0001||<null>|<null>|<null>|<null>|0|2005/01/17;"
                       "p0002|2005/03/31|<null>|<null>|<null>|<null>|0|<null>;"
                       "p0003||<null>|<null>|<null>|<null>|0|<null>"));
    EXPECT_TRUE(EndingList(*store, EndingRules()).All().isEmpty());

    const auto import = [&](const char* date, const QList<QStringList>& records) {
        return RecordedImport(*store, home.Path(), 31)
            .Run(QString::fromLatin1(date), {QStringLiteral("r.csv"), QString::fromLatin1(date)},
                 ReportSamples::Rows(records))
            .Kind;
    };
    const auto p0002 = [](const char* endDate, const char* state) {
        return Record({{AdId, QStringLiteral("s00000002")},
                       {ProgramId, QStringLiteral("p0002")},
                       {EndDate, QString::fromUtf8(endDate)},
                       {State, QString::fromUtf8(state)}});
    };
    // Its first 状態 is no change, and its kept 終了日 no news.
    ASSERT_EQ(import("2005/01/18", {p0002("2005/03/31", "提携解除")}), ReportImporter::Outcome::Completed);
    EXPECT_TRUE(EndingList(*store, EndingRules()).All().isEmpty());
    import("2005/01/19", {p0002("2005/01/25", "提携解除")});
    import("2005/01/20", {p0002("2005/01/25", "提携解除")});
    // p0001 earned 800 on 2005/01/17 and no report since listed it.
    QStringList rows;
    for (const Ending& ending : EndingList(*store, EndingRules()).All())
        rows << ending.ProID + u'|' + ending.Reasons.join(u'+');
    EXPECT_EQ(rows,
              (QStringList{"p0001|2005/01/18 の速報から載っていません", "p0002|2005/01/25 に終了します"}));
}

INSTANTIATE_TEST_SUITE_P(KeptStores, EndingsUpgrade, ::testing::Values("store_v7.mdb", "store_v8.mdb"));

} // namespace
