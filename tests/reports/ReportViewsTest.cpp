/*
 * Checks the five report views and the period lists against rows written straight into a temporary
 * store. A test adds periods, programs, day figures or rewards, builds a view and compares its
 * texts, shades, widths, notice and numbers. The month and program totals are summed from rewards,
 * the two views by date from day figures, and the month by program draws on both. Programs go into
 * the store before the days and rewards that refer to them. Row 0 of a grid is its header, so data
 * is looked for from row 1.
 */
#include "reports/MonthViews.h"
#include "reports/PeriodList.h"
#include "reports/ReportFormats.h"
#include "reports/TotalsViews.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <optional>

using namespace StoreRows;
using ReportViews::BuildDayByProgramView;
using ReportViews::BuildMonthByDayView;
using ReportViews::BuildMonthByProgramView;
using ReportViews::BuildMonthTotalsView;
using ReportViews::BuildProgramTotalsView;

namespace {

class ReportViewsTest : public ::testing::Test {
protected:
    TempProgramFolder Home;
    // Must stay below Home: it is opened from that folder at construction and closed before the
    // folder is destroyed.
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
};

QStringList RowTexts(const ReportGrid& grid, int row) {
    QStringList texts;
    for (int column = 0; column < grid.ColumnCount(); ++column)
        texts.append(grid.Text(row, column));
    return texts;
}

// The columns of a row that carry the grey shade.
QList<int> ShadedColumns(const ReportGrid& grid, int row) {
    // A cell with another colour adds a failure, so the yellow total row must not be passed here.
    QList<int> columns;
    for (int column = 0; column < grid.ColumnCount(); ++column) {
        const auto colour = grid.Background(row, column);
        if (colour) {
            EXPECT_EQ(*colour, ReportFormats::EvenRowShade) << row << "," << column;
            columns.append(column);
        }
    }
    return columns;
}

QList<int> Range(int first, int last) {
    // Both ends are included: Range(0, 1) is columns 0 and 1. With last below first the list is
    // empty.
    QList<int> columns;
    for (int column = first; column <= last; ++column)
        columns.append(column);
    return columns;
}

TEST_F(ReportViewsTest, AnEmptyStoreGivesTheFixedPeriodsAndEmptyViews) {
    EXPECT_TRUE(PeriodList::MonthItems(*Store).isEmpty());

    const ReportGrid months = BuildMonthTotalsView(*Store);
    // Without periods the month totals still have one row below the header, blank and uncoloured,
    // whereas the program totals below have the header alone.
    ASSERT_EQ(months.RowCount(), 2);
    EXPECT_EQ(RowTexts(months, 0), (QStringList{"年月", "合計(円)"}));
    EXPECT_EQ(RowTexts(months, 1), (QStringList{"", ""}));
    EXPECT_FALSE(months.Background(1, 0));
    EXPECT_FALSE(months.Background(1, 1));
    EXPECT_EQ(months.NoticeKind, ReportGrid::Notice::Cleared);
    EXPECT_EQ(months.ColumnWidth(0), 1500);
    EXPECT_EQ(months.ColumnWidth(1), 1000);
    EXPECT_EQ(months.FixedColumns(), 0);
    EXPECT_EQ(months.RowHeight(0), ReportGrid::DefaultRowHeight);
    EXPECT_EQ(months.RowHeight(1), ReportGrid::DefaultRowHeight);

    const ReportGrid programs = BuildProgramTotalsView(*Store);
    EXPECT_EQ(programs.RowCount(), 1);
    EXPECT_EQ(RowTexts(programs, 0), (QStringList{"広告名", "合計(円)", ""}));
    EXPECT_EQ(programs.NoticeKind, ReportGrid::Notice::Cleared);
}

TEST_F(ReportViewsTest, OnePeriodTotallingZeroStillGivesTheYellowTotal) {
    // A period without rewards is enough for the total row: it depends on there being a period,
    // not on the amount.
    Add(*Store, Period{"200501", "2005年01月"});
    const ReportGrid months = BuildMonthTotalsView(*Store);
    ASSERT_EQ(months.RowCount(), 3);
    EXPECT_EQ(RowTexts(months, 1), (QStringList{"これまでの累計", "0"}));
    EXPECT_EQ(RowTexts(months, 2), (QStringList{"2005年01月", "0"}));
    EXPECT_EQ(months.Background(1, 0), ReportFormats::TotalRowYellow);
    EXPECT_EQ(months.Background(1, 1), ReportFormats::TotalRowYellow);
    // The total row keeps the default height; period rows are set to 250.
    EXPECT_EQ(months.RowHeight(1), ReportGrid::DefaultRowHeight);
    EXPECT_EQ(months.RowHeight(2), 250);
    EXPECT_EQ(months.NoticeKind, ReportGrid::Notice::Confirmed);
}

TEST_F(ReportViewsTest, MonthTotalsShadeEvenPeriodRowsAndSumBeyondThirtyTwoBits) {
    Add(*Store, Period{"200411", "2004年11月以前"});
    Add(*Store, Period{"200412", "2004年12月"});
    Add(*Store, Period{"200501", "2005年01月"});
    AddWithOwners(*Store, Program{.ProID = "p1", .ProName = "一"});
    AddWithOwners(*Store, Program{.ProID = "p2", .ProName = "二"});
    // December alone comes to 2,147,483,647 + 1,234,567 = 2,148,718,214, already past the signed
    // 32-bit limit. With 2,000,000,000 and 5 the total is 4,148,718,219, so a 32-bit sum at either
    // level would show here.
    Add(*Store, Reward{.YMID = "200411", .ProID = "p1", .Amount = 2000000000});
    Add(*Store, Reward{.YMID = "200412", .ProID = "p1", .Amount = 2147483647});
    Add(*Store, Reward{.YMID = "200412", .ProID = "p2", .Amount = 1234567});
    Add(*Store, Reward{.YMID = "200501", .ProID = "p2", .Amount = 5});

    const ReportGrid months = BuildMonthTotalsView(*Store);
    ASSERT_EQ(months.RowCount(), 5);
    EXPECT_EQ(RowTexts(months, 1), (QStringList{"これまでの累計", "4,148,718,219"}));
    EXPECT_EQ(RowTexts(months, 2), (QStringList{"2004年11月以前", "2,000,000,000"}));
    EXPECT_EQ(RowTexts(months, 3), (QStringList{"2004年12月", "2,148,718,214"}));
    EXPECT_EQ(RowTexts(months, 4), (QStringList{"2005年01月", "5"}));
    // The shade follows the grid's row number, not the period's place in the list: the total takes
    // row 1, so the first period lands on row 2 and is shaded.
    EXPECT_EQ(ShadedColumns(months, 2), Range(0, 1));
    EXPECT_EQ(ShadedColumns(months, 3), QList<int>());
    EXPECT_EQ(ShadedColumns(months, 4), Range(0, 1));
    EXPECT_TRUE(ShadedColumns(months, 0).isEmpty());

    // The list runs from the newest month to the oldest, the reverse of the grid. The YMID stands
    // after the padding, where MonthPattern can find it.
    EXPECT_EQ(PeriodList::MonthItems(*Store),
              (QStringList{"2005年01月             200501", "2004年12月             200412",
                           "2004年11月以前             200411"}));
}

TEST_F(ReportViewsTest, ProgramTotalsKeepTheProgramKeyInAHiddenLastColumn) {
    AddWithOwners(*Store, Program{.ProID = "p1", .ProName = "小さい広告"});
    AddWithOwners(*Store, Program{.ProID = "p2", .ProName = "大きい広告"});
    // A program without rewards still gets its row, last and with "0"; the views by month and by
    // day would leave such a cell empty.
    AddWithOwners(*Store, Program{.ProID = "p3", .ProName = "報酬なし"});
    Add(*Store, Reward{.YMID = "200412", .ProID = "p1", .Amount = 300});
    Add(*Store, Reward{.YMID = "200412", .ProID = "p2", .Amount = 1000000});
    Add(*Store, Reward{.YMID = "200501", .ProID = "p2", .Amount = 234567});

    const ReportGrid programs = BuildProgramTotalsView(*Store);
    ASSERT_EQ(programs.RowCount(), 4);
    EXPECT_TRUE(programs.HasProgramKeyColumn());
    // Rows run from the largest total down: 1,000,000 + 234,567 puts p2 above p1, although p1 was
    // added first.
    EXPECT_EQ(RowTexts(programs, 1), (QStringList{"大きい広告", "1,234,567", "p2"}));
    EXPECT_EQ(RowTexts(programs, 2), (QStringList{"小さい広告", "300", "p1"}));
    EXPECT_EQ(RowTexts(programs, 3), (QStringList{"報酬なし", "0", "p3"}));
    // Width 0 is what hides the key column; its text stays readable for finding the program of a
    // row. The shade below also stops at column 1, before the key.
    EXPECT_EQ((QList<int>{programs.ColumnWidth(0), programs.ColumnWidth(1), programs.ColumnWidth(2)}),
              (QList<int>{5000, 1000, 0}));
    EXPECT_EQ(programs.ColumnAlignment(0), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(ShadedColumns(programs, 1), QList<int>());
    EXPECT_EQ(ShadedColumns(programs, 2), Range(0, 1));
    EXPECT_EQ(programs.NoticeKind, ReportGrid::Notice::Confirmed);
}

TEST_F(ReportViewsTest, MonthByDaySumsEachDateOfTheMonthOnly) {
    AddWithOwners(*Store, Program{.ProID = "p1", .ProName = "一"});
    AddWithOwners(*Store, Program{.ProID = "p2", .ProName = "二"});
    // The dates are added out of order to show that the view sorts them; the 17th ends up in row
    // 4.
    for (const char* date : {"2005/01/05", "2005/01/03", "2005/01/04", "2005/01/17", "2005/01/31"})
        Add(*Store, Day{.ProID = "p1",
                        .ActDate = date,
                        .Uriage = 1000,
                        .YesUri = 200,
                        .YesClickCnt = 3,
                        .YesInpCnt = 400});
    // Completes the figures of the 17th: 1,000 + 1,233,567 = 1,234,567 yen, and 3 + 1 clicks over
    // 400 + 0 views give 1.00%. A day of p1 alone has 3 / 400 = 0.75%, so the rate must be taken
    // from the sums.
    Add(*Store, Day{.ProID = "p2",
                    .ActDate = "2005/01/17",
                    .Uriage = 1233567,
                    .YesUri = 0,
                    .MikakuteiUri = 45,
                    .YesUriCnt = 2,
                    .YesReadCnt = 1,
                    .YesClickCnt = 1,
                    .YesInpCnt = 0});
    // The days just before and just after January; neither may appear as a row or in a sum.
    Add(*Store, Day{.ProID = "p1", .ActDate = "2004/12/31", .Uriage = 9});
    Add(*Store, Day{.ProID = "p1", .ActDate = "2005/02/01", .Uriage = 9});

    EXPECT_EQ(PeriodList::MonthDates(*Store, "2005/01"),
              (QStringList{"2005/01/03", "2005/01/04", "2005/01/05", "2005/01/17", "2005/01/31"}));
    const ReportGrid days = BuildMonthByDayView(*Store, "2005/01");
    ASSERT_EQ(days.RowCount(), 6);
    EXPECT_EQ(RowTexts(days, 0), (QStringList{"年月日", "今月確定", "昨日売上", "未確定", "個数", "Read",
                                              "クリック数", "表示回数", "クリック率"}));
    EXPECT_EQ(RowTexts(days, 1),
              (QStringList{"2005/01/03", "1,000", "200", "", "", "", "3", "400", "0.75%"}));
    EXPECT_EQ(RowTexts(days, 4),
              (QStringList{"2005/01/17", "1,234,567", "200", "45", "2", "1", "4", "400", "1.00%"}));
    EXPECT_EQ(days.FixedColumns(), 1);
    for (int column = 0; column < 9; ++column)
        EXPECT_EQ(days.ColumnWidth(column), 1100);
    // Column 0 is the fixed date column and takes no shade, so the range starts at 1, unlike in
    // the views by program.
    EXPECT_EQ(ShadedColumns(days, 2), Range(1, 8));
    EXPECT_EQ(ShadedColumns(days, 3), QList<int>());
    EXPECT_EQ(ShadedColumns(days, 4), Range(1, 8));
    EXPECT_EQ(days.RowHeight(5), 250);
    EXPECT_FALSE(days.HasProgramKeyColumn());
    EXPECT_EQ(days.NoticeKind, ReportGrid::Notice::IncludesUnconfirmed);

    // A month without days gives the header alone and the cleared notice, not a blank row as in
    // the month totals.
    const ReportGrid none = BuildMonthByDayView(*Store, "2005/03");
    EXPECT_EQ(none.RowCount(), 1);
    EXPECT_EQ(none.NoticeKind, ReportGrid::Notice::Cleared);
    EXPECT_TRUE(PeriodList::MonthDates(*Store, "2005/03").isEmpty());
}

TEST_F(ReportViewsTest, MonthByProgramSumsTheMonthAndShowsItsConfirmedReward) {
    AddWithOwners(*Store, Program{.ProID = "p1", .ProName = "一"});
    AddWithOwners(*Store, Program{.ProID = "p2", .ProName = "二"});
    Add(*Store, Day{.ProID = "p1",
                    .ActDate = "2005/01/03",
                    .Uriage = 100,
                    .YesUri = 10,
                    .YesUriCnt = 1,
                    .YesClickCnt = 1,
                    .YesInpCnt = 3});
    Add(*Store, Day{.ProID = "p1",
                    .ActDate = "2005/01/04",
                    .Uriage = 200,
                    .YesUri = 20,
                    .YesUriCnt = 1,
                    .YesInpCnt = 0});
    Add(*Store, Day{.ProID = "p2",
                    .ActDate = "2005/01/04",
                    .Uriage = 0,
                    .YesReadCnt = 4,
                    .YesClickCnt = 5,
                    .YesInpCnt = 2});
    // A February day of p2, which must not reach the January figures: 売上(未含) of p2 stays empty.
    Add(*Store, Day{.ProID = "p2", .ActDate = "2005/02/01", .Uriage = 70, .YesUri = 7});
    // 売上(確定) is the reward booked for the month, not the sum of Uriage: p1 shows 1,234,567 though
    // its days hold 100 + 200. The December reward of p2 on the next line must leave its January
    // cell empty.
    Add(*Store, Reward{.YMID = "200501", .ProID = "p1", .Amount = 1234567});
    Add(*Store, Reward{.YMID = "200412", .ProID = "p2", .Amount = 999});

    // The last argument is the width of the grid, which decides only the first column's width in
    // these tests.
    const ReportGrid month = BuildMonthByProgramView(*Store, "2005/01", 13500);
    ASSERT_EQ(month.RowCount(), 3);
    EXPECT_EQ(RowTexts(month, 0), (QStringList{"広告名", "売上(確定)", "売上(未含)", "個数", "Read",
                                               "クリック数", "表示回数", "クリック率", ""}));
    // 10 + 20 gives the 30 of 売上(未含), and 1 click over 3 views gives 33.33%. In the next row 5
    // clicks over 2 views give 250.00%: the rate is not capped at 100.
    EXPECT_EQ(RowTexts(month, 1), (QStringList{"一", "1,234,567", "30", "2", "", "1", "3", "33.33%", "p1"}));
    EXPECT_EQ(RowTexts(month, 2), (QStringList{"二", "", "", "", "4", "5", "2", "250.00%", "p2"}));
    EXPECT_EQ(ShadedColumns(month, 1), QList<int>());
    EXPECT_EQ(ShadedColumns(month, 2), Range(0, 7));
    EXPECT_EQ(month.ColumnWidth(8), 0);
    EXPECT_EQ(month.NoticeKind, ReportGrid::Notice::IncludesUnconfirmed);
}

// The builder orders the month's rows itself: they must come as QAADTotal's own order has them,
// ties on the reward and on the day's sale included, and each row whole and shaded by its place.
TEST_F(ReportViewsTest, MonthByProgramKeepsTheOrderOfItsSavedQuery) {
    // Chosen for ties: p5, p2 and p8 share a reward of 500, and p2 and p8 the day's sale of 10 as
    // well; p9 and p1 tie without a reward. p4 has a reward of 0, which is kept apart from having
    // none, and p3 a negative one. The IDs are in no order, so insertion order cannot pass for
    // sorting.
    const struct {
        const char* ProID;
        std::optional<qint64> Reward;
        qint64 YesUri;
    } programs[] = {
        {"p5", 500, 30},  {"p2", 500, 10}, {"p9", std::nullopt, 50}, {"p1", std::nullopt, 50}, {"p7", 900, 0},
        {"p3", -100, 70}, {"p4", 0, 50},   {"p8", 500, 10},
    };
    for (const auto& program : programs) {
        const QString proId = QString::fromLatin1(program.ProID);
        AddWithOwners(*Store, Program{.ProID = proId, .ProName = QStringLiteral("名前") + proId});
        Add(*Store, Day{.ProID = proId, .ActDate = "2005/01/10", .YesUri = program.YesUri, .YesInpCnt = 1});
        // January and February add up to 1000 for each program, so a sum that let February in
        // would make the sales equal and lose the order by sale.
        Add(*Store, Day{.ProID = proId, .ActDate = "2005/02/01", .YesUri = 1000 - program.YesUri});
        if (program.Reward)
            Add(*Store, Reward{.YMID = "200501", .ProID = proId, .Amount = *program.Reward});
    }
    QStringList expected;
    // Read without an ORDER BY of its own, so the expected order is the one the saved query
    // delivers.
    QSqlQuery saved = Store->Run(QStringLiteral("SELECT ProID FROM QAADTotal WHERE ActYM = '2005/01'"));
    while (saved.next())
        expected << saved.value(0).toString();
    // Stops here if the query gives fewer or more rows, as two empty lists would compare equal.
    ASSERT_EQ(expected.size(), 8);

    const ReportGrid month = BuildMonthByProgramView(*Store, "2005/01", 13500);
    QStringList order;
    for (int row = 1; row < month.RowCount(); ++row) {
        // Column 8 is the hidden key. The name was built from the same ID, so the check below
        // finds a row whose cells were mixed up while sorting.
        const QString proId = month.Text(row, 8);
        order << proId;
        EXPECT_EQ(month.Text(row, 0), QStringLiteral("名前") + proId);
        EXPECT_EQ(ShadedColumns(month, row), row % 2 == 0 ? Range(0, 7) : QList<int>()) << row;
    }
    EXPECT_EQ(order, expected);
}

TEST_F(ReportViewsTest, DayByProgramEmptiesZeroCellsButNeverTheClickRate) {
    AddWithOwners(*Store, Program{.ProID = "p1", .ProName = "一"});
    AddWithOwners(*Store, Program{.ProID = "p2", .ProName = "何もなし"});
    // 12 clicks over no views: the rate must come out as 0.00%, not as a division by zero, while
    // the view count itself is shown empty.
    Add(*Store, Day{.ProID = "p1",
                    .ActDate = "2005/01/17",
                    .Uriage = 1234567,
                    .YesUri = 1,
                    .MikakuteiUri = 2,
                    .YesUriCnt = 3,
                    .YesReadCnt = 4,
                    .YesClickCnt = 12,
                    .YesInpCnt = 0});
    // A day row of zeros still gives the program a line, with empty cells and the rate 0.00%. Its
    // sale on the 18th must not show on the 17th.
    Add(*Store, Day{.ProID = "p2", .ActDate = "2005/01/17"});
    Add(*Store, Day{.ProID = "p2", .ActDate = "2005/01/18", .Uriage = 5});

    const ReportGrid day = BuildDayByProgramView(*Store, "2005/01/17", 11000);
    ASSERT_EQ(day.RowCount(), 3);
    EXPECT_EQ(RowTexts(day, 0), (QStringList{"広告名", "今月確定", "昨日売上", "未確定累計", "個数", "Read",
                                             "クリック数", "表示回数", "クリック率", ""}));
    EXPECT_EQ(RowTexts(day, 1),
              (QStringList{"一", "1,234,567", "1", "2", "3", "4", "12", "", "0.00%", "p1"}));
    EXPECT_EQ(RowTexts(day, 2), (QStringList{"何もなし", "", "", "", "", "", "", "", "0.00%", "p2"}));
    EXPECT_EQ(ShadedColumns(day, 2), Range(0, 8));
    EXPECT_EQ(day.ColumnWidth(9), 0);
    for (int column = 1; column <= 8; ++column)
        EXPECT_EQ(day.ColumnWidth(column), 1150);
    // A date without day rows leaves just the header.
    EXPECT_EQ(BuildDayByProgramView(*Store, "2005/01/19", 11000).RowCount(), 1);
}

TEST_F(ReportViewsTest, FirstColumnOfTheViewsByProgramFollowsTheGridWidth) {
    // The expected widths fit the grid width less 10000 for the day and less 8500 for the month,
    // with a floor of 1500: 13500 gives 3500 and 5000, while 9000 would leave the month 500 and
    // gives 1500. The store is empty, so the widths must be set without data rows.
    const struct {
        bool DayView;
        int GridWidth;
        int FirstColumn;
    } cases[] = {
        {true, 11000, 1500},  {true, 13500, 3500},  {true, 7935, 1500},
        {false, 13500, 5000}, {false, 11000, 2500}, {false, 9000, 1500},
    };
    for (const auto& c : cases) {
        const ReportGrid grid = c.DayView ? BuildDayByProgramView(*Store, "2005/01/17", c.GridWidth)
                                          : BuildMonthByProgramView(*Store, "2005/01", c.GridWidth);
        EXPECT_EQ(grid.ColumnWidth(0), c.FirstColumn) << (c.DayView ? "day " : "month ") << c.GridWidth;
    }
}

TEST(PeriodListRules, MonthPatternItemNameAndPrefixRange) {
    EXPECT_EQ(PeriodList::MonthPattern("2005年01月             200501"), "2005/01");
    EXPECT_EQ(PeriodList::MonthPattern("2004年11月以前             200411"), "2004/11");
    // The bare six digits are accepted as an item too, and ItemName below returns them unchanged.
    EXPECT_EQ(PeriodList::MonthPattern("200512"), "2005/12");
    // The name is what stands before the padding. An item with nothing before it has an empty
    // name, and one without padding is its own name.
    for (const auto& [item, name] :
         {std::pair{"2005年01月             200501", "2005年01月"},
          std::pair{"2004年11月以前             200411", "2004年11月以前"},
          std::pair{"             200411", ""}, std::pair{"月ごとの合計", "月ごとの合計"},
          std::pair{"200512", "200512"}})
        EXPECT_EQ(PeriodList::ItemName(QString::fromUtf8(item)), QString::fromUtf8(name)) << item;
    // High is Low with its last character raised by one: after "9" comes ":". Every text that
    // begins with "2005/09" sorts from Low on and before High.
    const PeriodList::TextRange range = PeriodList::PrefixRange("2005/09");
    EXPECT_EQ(range.Low, "2005/09");
    EXPECT_EQ(range.High, "2005/0:");
}

TEST_F(ReportViewsTest, EveryViewKeepsItsColumnKindsAndEachFigureBesideItsText) {
    using K = ReportGrid::ColumnKind;
    Add(*Store, Period{"200412", "2004年12月"});
    Add(*Store, Period{"200501", "2005年01月"});
    AddWithOwners(*Store, Program{.ProID = "p1", .ProName = "一"});
    // 21,824,968 + 2,147,483,647 = 2,169,308,615, the whole number expected in both totals views,
    // again beyond 32 bits.
    Add(*Store, Reward{.YMID = "200412", .ProID = "p1", .Amount = 21824968});
    Add(*Store, Reward{.YMID = "200501", .ProID = "p1", .Amount = 2147483647});
    Add(*Store, Day{.ProID = "p1",
                    .ActDate = "2005/01/17",
                    .Uriage = 1234567,
                    .YesUri = 0,
                    .MikakuteiUri = 7,
                    .YesUriCnt = 2,
                    .YesClickCnt = 1,
                    .YesInpCnt = 32});

    // Short names for the tables below, where the kinds are listed by column from left to right.
    const K money = K::Money, count = K::Count, rate = K::Rate, text = K::Text, hidden = K::Hidden;
    using Figure = std::variant<std::monostate, std::int64_t, double>;
    // Stands for a cell without a number, such as a name or a key; a whole number or a percentage
    // takes one of the other two alternatives.
    const std::monostate none;
    const struct {
        const char* Name;
        // Held by value, because the grids are built inside the initialiser and have no other
        // owner.
        ReportGrid Grid;
        QList<K> Kinds;
        int Row;
        QList<Figure> Figures; // of that row
        int TotalRow;
    } views[] = {
        {"months", BuildMonthTotalsView(*Store), {text, money}, 1, {none, std::int64_t{2169308615}}, 1},
        {"programs",
         BuildProgramTotalsView(*Store),
         {text, money, hidden},
         1,
         {none, std::int64_t{2169308615}, none},
         ReportGrid::NoRow},
        {"month by day",
         BuildMonthByDayView(*Store, "2005/01"),
         {text, money, money, money, count, count, count, count, rate},
         1,
         // the emptied zeros of 昨日売上 and Read still hold 0; 1/32 shows as 3.13%
         {none, std::int64_t{1234567}, std::int64_t{0}, std::int64_t{7}, std::int64_t{2}, std::int64_t{0},
          std::int64_t{1}, std::int64_t{32}, 3.13},
         ReportGrid::NoRow},
        {"month by program",
         BuildMonthByProgramView(*Store, "2005/01", 7935),
         {text, money, money, count, count, count, count, rate, hidden},
         1,
         {none, std::int64_t{2147483647}, std::int64_t{0}, std::int64_t{2}, std::int64_t{0}, std::int64_t{1},
          std::int64_t{32}, 3.13, none},
         ReportGrid::NoRow},
        {"day by program",
         BuildDayByProgramView(*Store, "2005/01/17", 7935),
         {text, money, money, money, count, count, count, count, rate, hidden},
         1,
         {none, std::int64_t{1234567}, std::int64_t{0}, std::int64_t{7}, std::int64_t{2}, std::int64_t{0},
          std::int64_t{1}, std::int64_t{32}, 3.13, none},
         ReportGrid::NoRow},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.Name);
        const ReportGrid& grid = view.Grid;
        // Must stop the test on a mismatch, since the loop below indexes the expected lists by the
        // grid's columns.
        ASSERT_EQ(grid.ColumnCount(), view.Kinds.size());
        EXPECT_EQ(grid.TotalRow(), view.TotalRow);
        for (int column = 0; column < grid.ColumnCount(); ++column) {
            EXPECT_EQ(grid.Kind(column), view.Kinds[column]) << column;
            EXPECT_FALSE(grid.Number(0, column)) << "header " << column;
            const Figure& expected = view.Figures[column];
            // A figure is either whole or a percentage: for a yen amount or a count, Percent must
            // be empty.
            if (const auto* whole = std::get_if<std::int64_t>(&expected)) {
                EXPECT_EQ(grid.Whole(view.Row, column), *whole) << column;
                EXPECT_FALSE(grid.Percent(view.Row, column)) << column;
            } else if (const auto* percent = std::get_if<double>(&expected)) {
                // The number is kept rounded like its text: 1 / 32 is 3.125% and the cell holds
                // 3.13. Number must return the same value as Percent.
                EXPECT_EQ(grid.Percent(view.Row, column), *percent) << column;
                EXPECT_EQ(grid.Number(view.Row, column), *percent) << column;
            } else {
                EXPECT_FALSE(grid.Number(view.Row, column)) << column;
            }
        }
    }
    // Rows 2 and 3 are the two periods, oldest first, below the total in row 1.
    EXPECT_EQ(views[0].Grid.Whole(2, 1), 21824968);
    EXPECT_EQ(views[0].Grid.Whole(3, 1), 2147483647);
    EXPECT_EQ(views[2].Grid.Text(1, 2), "") << "the text of a zero is emptied, its number stays";

    // The empty store's placeholder row holds no figure and no total.
    TempProgramFolder emptyHome;
    // The opened store lives only until the end of this statement, so the grid read afterwards
    // must hold its own data.
    const ReportGrid empty = BuildMonthTotalsView(*emptyHome.OpenStore());
    EXPECT_FALSE(empty.Number(1, 1));
    EXPECT_EQ(empty.TotalRow(), ReportGrid::NoRow);
}

} // namespace
