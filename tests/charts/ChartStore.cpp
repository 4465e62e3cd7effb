#include "ChartStore.h"

#include "views/ViewChoice.h"

#include "reports/ReportStoreRows.h"

using namespace ReportStoreRows;

namespace ChartStore {

void Fill(StoreDb& store) {
    AddPeriod(store, "200411", "2004年11月以前");
    AddPeriod(store, "200412", "2004年12月");
    AddPeriod(store, "200501", "2005年01月");
    for (int index = 1; index <= 23; ++index) {
        const QString id = QStringLiteral("s%1").arg(index, 5, 10, QLatin1Char('0'));
        QString name = QStringLiteral("広告%1").arg(index);
        if (index == 4 || index == 9)
            name = QStringLiteral("同じ名前");
        if (index == 6)
            name = QStringLiteral("その他");
        AddProgram(store, id, name);
        AddReward(store, "200501", id, 1000 * index);
        AddReward(store, "200412", id, 7 * index);
        AddDay(store, id, "2005/01/17", {.Uriage = 100 * (24 - index), .YesUri = index, .YesInpCnt = 10});
        if (index <= 3)
            AddDay(store, id, "2005/01/18", {.Uriage = 150 * index, .YesUri = 2 * index});
    }
    AddReward(store, "200411", "s00001", 500000);
}

ChartData ChartOf(ReportView::Kind kind, const ReportGrid& grid, const QString& title) {
    return ReportChartData::For(grid, title, ViewChoice::Of(kind).Chart(grid));
}

} // namespace ChartStore
