/*
 * Seeds a store with figures simple enough to add up by hand, and turns a grid into its chart.
 * Fill writes periods first, then each program with its rewards and day figures, so tests can
 * foretell ranks and sums.
 */
#include "ChartStore.h"

#include "teststore/StoreRows.h"
#include "views/ViewChoice.h"

using namespace StoreRows;

namespace ChartStore {

void Fill(StoreDb& store) {
    Add(store, Period{"200411", "2004年11月以前"});
    Add(store, Period{"200412", "2004年12月"});
    Add(store, Period{"200501", "2005年01月"});
    // Three more than the twenty bars a program chart draws, so a rest is left to sum.
    for (int index = 1; index <= 23; ++index) {
        const QString id = QStringLiteral("s%1").arg(index, 5, 10, QLatin1Char('0'));
        QString name = QStringLiteral("広告%1").arg(index);
        if (index == 4 || index == 9)
            name = QStringLiteral("同じ名前");
        if (index == 6)
            name = QStringLiteral("その他");
        AddWithOwners(store, Program{.ProID = id, .ProName = name});
        Add(store, Reward{.YMID = "200501", .ProID = id, .Amount = 1000 * index});
        Add(store, Reward{.YMID = "200412", .ProID = id, .Amount = 7 * index});
        // Uriage falls from 2300 to 100 while the rewards rise, so the day and month views rank
        // the programs in opposite orders.
        Add(store, Day{.ProID = id,
                       .ActDate = "2005/01/17",
                       .Uriage = 100 * (24 - index),
                       .YesUri = index,
                       .YesInpCnt = 10});
        if (index <= 3)
            Add(store, Day{.ProID = id, .ActDate = "2005/01/18", .Uriage = 150 * index, .YesUri = 2 * index});
    }
    // Lifts s00001 from the smallest total to the largest once all periods are counted.
    Add(store, Reward{.YMID = "200411", .ProID = "s00001", .Amount = 500000});
    // Clicked, never paid: a row of every view by program, with nothing to draw.
    AddWithOwners(store, Program{.ProID = "s00024", .ProName = "広告24"});
    Add(store, Reward{.YMID = "200501", .ProID = "s00024", .Amount = 0});
    Add(store, Day{.ProID = "s00024", .ActDate = "2005/01/17", .YesInpCnt = 10});
}

ChartData ChartOf(ReportView::Kind kind, const ReportGrid& grid, const QString& title) {
    return ReportChartData::For(grid, title, ViewChoice::Of(kind).Chart(grid));
}

} // namespace ChartStore
