#pragma once

#include "charts/ChartData.h"

class QChart;

// A Qt Charts chart of a view's chart data: bars on a category axis, yen on an axis labelled
// "#,##0", the program's font, a tooltip with the exact figure, or "データがありません。" for an
// empty view. Horizontal bars run from the largest at the top.
namespace ReportChart {

// The caller owns the chart.
QChart* Build(const ChartData& data);

} // namespace ReportChart
