#pragma once

#include "reports/ReportGrid.h"

#include <QString>
#include <vector>

class StoreDb;

// Every service's rewards side by side: a row per month, newest first, under a total row for each
// calendar year (the figure a tax return asks for), and columns of confirmed and pending rewards per
// service and per currency, then the totals of each currency. A8's figures come from its own
// periods; its oldest period, which holds several months in one, is a row of its own at the end,
// outside every year total.
struct AllServicesTable {
    ReportGrid Grid;
    // Per row of the grid: the month "yyyyMM" of a month row, "yyyy" of a year row, A8's YMID of its
    // oldest period, empty for the header.
    std::vector<QString> RowPeriods;
    // Per column: the service whose figures it holds, empty for the label and total columns.
    std::vector<QString> ColumnServices;
};

namespace AllServicesView {

// Throws StoreError when the store fails.
AllServicesTable Build(StoreDb& store, bool yearsOnly);
// The results of one service in one month ("yyyyMM"): A8's month by program view, the others' rows.
ReportGrid BuildServiceMonth(StoreDb& store, const QString& afid, const QString& yearMonth);

} // namespace AllServicesView
