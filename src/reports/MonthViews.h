#pragma once

#include "reports/ReportGrid.h"

#include <QString>

class StoreDb;

// The three views of one month, from the daily quick-report figures. A month is given by its
// pattern yyyy/mm, a day by its date text yyyy/mm/dd. The views by program size their first
// column from the grid's width in twips at the time they are built. All throw StoreError
// when the store cannot be read.
namespace ReportViews {

// The grid's width in the window's design, before the window is maximised; what a reader
// without a window (the command-line tool) builds the views by program with.
constexpr int DesignGridWidth = 7935;

// "年月日" view: one row per report date of the month, the date in a fixed column.
ReportGrid BuildMonthByDayView(StoreDb& store, const QString& monthPattern);
// "広告名" view: one row per program of QAADTotal for the month, ProID hidden last.
ReportGrid BuildMonthByProgramView(StoreDb& store, const QString& monthPattern, int gridWidth);
// "広告名" view: one row per program of QADayReport for the date, ProID hidden last.
ReportGrid BuildDayByProgramView(StoreDb& store, const QString& date, int gridWidth);

// The width of a first column that takes what the other columns leave, at least 1500 twips.
int FirstColumnWidth(int gridWidth, int otherColumnsWidth);

} // namespace ReportViews
