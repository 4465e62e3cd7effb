#pragma once

#include "reports/ReportGrid.h"

#include <QString>
#include <vector>

class StoreDb;

// Every service's rewards side by side: a row per month, newest first, under a total row for each
// calendar year (the figure a tax return asks for), and columns of confirmed and pending rewards per
// service and per currency, then the totals of each currency. A8's figures come from its own
// periods, each in a row as the report window names it: an earlier-months period ("…以前") that
// an import after a gap made counts in the year of its month; the store's oldest one, which holds
// every reward before the first report, is a row of its own at the end, outside every year total.
struct AllServicesTable {
    ReportGrid Grid;
    // Per row of the grid: the month "yyyyMM" of a month row (or of an earlier-months period), "yyyy"
    // of a year row, empty for the header and for the oldest period, which has no one month.
    std::vector<QString> RowPeriods;
    // Per column: the service whose figures it holds, empty for the label and total columns.
    std::vector<QString> ColumnServices;
};

namespace AllServicesView {

inline const QString Title = QStringLiteral("全サービスの売上");
// The window's two choices, "月ごと" and "年ごと".
QString ChoiceName(bool yearsOnly);
// "バリューコマース の 2024年01月の成果"; yearMonth is yyyyMM.
QString ServiceMonthTitle(const QString& serviceName, const QString& yearMonth);

// The columns of the yen totals in a grid that Build made; -1 when no figure is in yen.
struct TotalColumns {
    int Confirmed = -1;
    int Pending = -1;
};
TotalColumns YenTotalColumns(const ReportGrid& grid);

// The columns of another service's results in a month (BuildServiceMonth).
constexpr int ResultNameColumn = 1;
constexpr int ResultRewardColumn = 3;
constexpr int ResultIdColumn = 5;

// Throws StoreError when the store fails.
AllServicesTable Build(StoreDb& store, bool yearsOnly);
// The results of one service in one month ("yyyyMM"): A8's month by program view, its name column
// filling a grid of gridWidth twips, as the report window's; the others' rows.
ReportGrid BuildServiceMonth(StoreDb& store, const QString& afid, const QString& yearMonth, int gridWidth);

} // namespace AllServicesView
