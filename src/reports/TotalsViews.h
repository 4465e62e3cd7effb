#pragma once

#include "reports/ReportGrid.h"

class StoreDb;

// The two views over every period: totals per month and totals per program.
// Both throw StoreError when the store cannot be read.
namespace ReportViews {

// "年月" view: the yellow running total in row 1, then one row per period of QRYMTotal.
ReportGrid BuildMonthTotalsView(StoreDb& store);
// "広告名" view: one row per program of QRADTotal, ProID in the hidden last column.
ReportGrid BuildProgramTotalsView(StoreDb& store);

} // namespace ReportViews
