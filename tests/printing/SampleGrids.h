#pragma once

#include "reports/ReportGrid.h"
#include "reports/ViewShape.h"

// Report grids shaped like the report window's views, with texts that are easy to find again.
namespace SampleGrids {

// "年月", "合計(円)"; row 1 the running total, then one row per period.
ReportGrid MonthTotals(int periods);

// The day by program view: ten columns, the last the hidden program key. Row r is named
// "Program r", its figures read "r,00j" and its key "P<r>".
ReportGrid DayByProgram(int programs);

// The program totals view with the given names and figures.
ReportGrid ProgramTotals(const QStringList& names, const QStringList& totals);

// The print rules of the view a sample grid is shaped like: a stretched name and a hidden key for
// the views by program, fixed columns otherwise.
PrintColumns ColumnsFor(const ReportGrid& grid);

} // namespace SampleGrids
