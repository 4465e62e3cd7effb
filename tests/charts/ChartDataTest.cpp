/*
 * Checks the step from a report grid to the figures a chart draws, and the yen scale under them.
 * The fixture fills a store through ChartStore; its tests build grids from that store and hand
 * them to ChartStore::ChartOf. Expected values come from the grid, sorted and summed afresh here,
 * or from sums over the seeded numbers, where 1 to 23 add up to 276. The empty-view and axis tests
 * stand outside the fixture, as they need an unfilled store or none.
 */
#include "charts/ChartData.h"
#include "ChartStore.h"
#include "charts/YenAxis.h"
#include "reports/MonthViews.h"
#include "reports/TotalsViews.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

class ChartDataOfViews : public ::testing::Test {
protected:
    void SetUp() override { ChartStore::Fill(*Store); }

    // Home must stay above Store: the store is opened from it, and members are destroyed in
    // reverse order, so the store closes before the folder goes.
    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
};

// Every data row of the grid with its name and the number in a column, in the grid's order.
QList<std::pair<QString, double>> GridFigures(const ReportGrid& grid, int column) {
    QList<std::pair<QString, double>> figures;
    // Row 0 holds the column names. An empty cell counts as 0 and is left out like a real zero, so
    // the dereference below only meets cells with a number.
    for (int row = 1; row < grid.RowCount(); ++row)
        if (row != grid.TotalRow() && grid.Number(row, column).value_or(0) != 0)
            figures.append({grid.Text(row, 0), *grid.Number(row, column)});
    return figures;
}

// What the chart of a view by program must hold: the 20 largest of the column, then その他 with
// the sum and the count of the rest; a program of nothing is neither.
void ExpectLargestAndTheRest(const ReportGrid& grid, const ChartData& chart, int column) {
    auto figures = GridFigures(grid, column);
    // The filled store has 24 programs, but s00024 has only zeros and drops out, which leaves 23:
    // twenty bars and three for the rest.
    ASSERT_EQ(figures.size(), 23);
    // Stable, so programs with equal figures keep the grid's order.
    std::stable_sort(figures.begin(), figures.end(), [](auto& a, auto& b) { return a.second > b.second; });
    ASSERT_EQ(chart.Names.size(), 21);
    ASSERT_EQ(chart.Values.size(), 21);
    double rest = 0;
    for (int index = 20; index < figures.size(); ++index)
        rest += figures[index].second;
    for (int index = 0; index < 20; ++index) {
        EXPECT_EQ(chart.Values[index], figures[index].second) << index;
        // Only the start is compared, because a name that would appear twice in the chart carries
        // its program's id after it.
        EXPECT_TRUE(chart.Names[index].startsWith(figures[index].first)) << chart.Names[index].toStdString();
    }
    EXPECT_EQ(chart.Names.last(), "その他");
    EXPECT_EQ(chart.Values.last(), rest);
    EXPECT_EQ(chart.OthersCount, 3);
    EXPECT_EQ(QSet<QString>(chart.Names.begin(), chart.Names.end()).size(), 21) << "names differ";
    EXPECT_EQ(chart.Form, ChartData::Shape::Bars);
    EXPECT_EQ(chart.ValuesName, grid.Text(0, column));
}

TEST_F(ChartDataOfViews, MonthTotalsAreOneColumnPerPeriodWithoutTheRunningTotal) {
    const ReportGrid grid = ReportViews::BuildMonthTotalsView(*Store);
    const ChartData chart = ChartStore::ChartOf(ReportView::Kind::MonthTotals, grid, "月ごとの合計");
    EXPECT_EQ(chart.Title, "月ごとの合計");
    EXPECT_EQ(chart.Form, ChartData::Shape::Columns);
    EXPECT_EQ(chart.Names, (QStringList{"2004年11月以前", "2004年12月", "2005年01月"}));
    // The programs' rewards are 7 and 1000 times 1 to 23, hence 1,932 and 276,000; the earliest
    // period has the single reward of 500,000.
    EXPECT_EQ(chart.Values, (QList<double>{500000, 7 * 276, 1000 * 276}));
    EXPECT_EQ(chart.Tooltip(2, false), "2005年01月\n合計(円): 276,000円");
}

TEST_F(ChartDataOfViews, ProgramViewsShowTheTwentyLargestAndTheRest) {
    const ReportGrid totals = ReportViews::BuildProgramTotalsView(*Store);
    const ChartData totalsChart =
        ChartStore::ChartOf(ReportView::Kind::ProgramTotals, totals, "広告ごとの合計");
    ExpectLargestAndTheRest(totals, totalsChart, 1);
    // s00001 has 500,000 + 7 + 1,000 = 501,007, far above the 23,161 of s00023, although its
    // rewards in the two later months are the smallest.
    EXPECT_EQ(totalsChart.Names.first(), "広告1") << "with the older months, s00001 is the largest";
    // The three smallest totals are those of s00002 to s00004, so only s00009 is drawn under the
    // shared name and needs no id.
    EXPECT_TRUE(totalsChart.Names.contains("同じ名前")) << "s00004 is among the rest";
    EXPECT_TRUE(totalsChart.Names.contains("その他 (s00006)")) << "a program named その他 gives way";

    const ReportGrid month = ReportViews::BuildMonthByProgramView(*Store, "2005/01", 7935);
    const ChartData monthChart =
        ChartStore::ChartOf(ReportView::Kind::MonthByProgram, month, "2005年01月 広告ごとの合計");
    // In this month alone s00001 to s00003 are the smallest, so both programs of the shared name
    // are drawn and each needs its id.
    ExpectLargestAndTheRest(month, monthChart, 1);
    EXPECT_TRUE(monthChart.Names.contains("同じ名前 (s00004)"));
    EXPECT_TRUE(monthChart.Names.contains("同じ名前 (s00009)"));
    const ReportGrid day = ReportViews::BuildDayByProgramView(*Store, "2005/01/17", 7935);
    const ChartData dayChart =
        ChartStore::ChartOf(ReportView::Kind::DayByProgram, day, "2005年01月 2005/01/17");
    ExpectLargestAndTheRest(day, dayChart, 1);
    EXPECT_EQ(dayChart.ValuesName, "今月確定");
    // The day's figures fall as the ids rise, from 2,300 for s00001 to 100 for s00023, so the
    // order is the reverse of the month's.
    EXPECT_EQ(dayChart.Names.first(), "広告1");
    EXPECT_EQ(dayChart.Values.last(), 100.0 + 200 + 300) << "the three smallest";
}

TEST_F(ChartDataOfViews, MonthByDayIsEachDaysSalesWithTheRunningConfirmedFigureAsGiven) {
    const ReportGrid grid = ReportViews::BuildMonthByDayView(*Store, "2005/01");
    const ChartData chart =
        ChartStore::ChartOf(ReportView::Kind::MonthByDay, grid, "2005年01月 この月の合計");
    EXPECT_EQ(chart.Form, ChartData::Shape::ColumnsWithLine);
    EXPECT_EQ(chart.Names, (QStringList{"2005/01/17", "2005/01/18"}));
    EXPECT_EQ(chart.ValuesName, "昨日売上");
    // The 17th adds 1 to 23; the 18th has three programs with 2, 4 and 6.
    EXPECT_EQ(chart.Values, (QList<double>{276, 12}));
    EXPECT_EQ(chart.LineName, "今月確定");
    // The second day is 150 + 300 + 450 = 900, below the first day's 27,600; a line that added up
    // the days would show 28,500.
    EXPECT_EQ(chart.LineValues, (QList<double>{100.0 * 276, 900})) << "never summed";
    EXPECT_EQ(chart.Tooltip(0, true), "2005/01/17\n今月確定: 27,600円");
}

TEST(ChartDataOfEmptyViews, HaveNoBars) {
    TempProgramFolder home;
    const auto store = home.OpenStore();
    const std::pair<ReportView::Kind, ReportGrid> views[] = {
        {ReportView::Kind::MonthTotals, ReportViews::BuildMonthTotalsView(*store)},
        {ReportView::Kind::ProgramTotals, ReportViews::BuildProgramTotalsView(*store)},
        {ReportView::Kind::MonthByDay, ReportViews::BuildMonthByDayView(*store, "2005/01")},
        {ReportView::Kind::DayByProgram, ReportViews::BuildDayByProgramView(*store, "2005/01/17", 7935)}};
    for (const auto& [kind, grid] : views) {
        const ChartData chart = ChartStore::ChartOf(kind, grid, "x");
        EXPECT_TRUE(chart.IsEmpty()) << grid.Text(0, 0).toStdString();
        // Even index 0 is out of range here, and the tooltip must answer with an empty text.
        EXPECT_TRUE(chart.Tooltip(0, false).isEmpty());
    }
}

TEST(YenAxisScale, RoundStepsFromZeroPastTheHighestFigure) {
    // A highest figure of 276,000 takes steps of 100,000 and ends at 300,000, while 3 is already
    // on a step and gets no further one. Figures that are all zero still get an axis from 0 to 1,
    // and the last row is beyond a signed 32-bit integer.
    const struct {
        double Lowest, Highest;
        double Low, High, Step;
    } cases[] = {
        {0, 0, 0, 1, 1},
        {0, 3, 0, 3, 1},
        {0, 276000, 0, 300000, 100000},
        {0, 21824968, 0, 25000000, 5000000},
        {0, 1234, 0, 1500, 500},
        {-500, 2000, -500, 2000, 500},
        {0, 2169308615.0, 0, 2500000000.0, 500000000},
    };
    for (const auto& c : cases) {
        const YenAxis::Scale scale = YenAxis::For(c.Lowest, c.Highest);
        EXPECT_EQ(scale.Low, c.Low) << c.Highest;
        EXPECT_EQ(scale.High, c.High) << c.Highest;
        EXPECT_EQ(scale.Step, c.Step) << c.Highest;
        // The ticks include both ends of the scale.
        EXPECT_EQ(scale.Ticks.first(), c.Low);
        EXPECT_EQ(scale.Ticks.last(), c.High);
    }
    EXPECT_EQ(YenAxis::Label(21824968), "21,824,968");
    EXPECT_EQ(YenAxis::Label(-500), "-500");
}

} // namespace
