#pragma once

#include "views/ReportView.h"

#include <vector>

// Every view of the report grid, in the order the tool's usage and help name them. A new view is
// one entry here and its builder; the windows, the tool's view, print and chart, the export and the
// help all read this table.
namespace ReportViewTable {

const std::vector<ReportView>& All();
const ReportView& Of(ReportView::Kind kind);
// The view the tool calls name, or null.
const ReportView* Named(const QString& name);

// The views the report window offers at a place, in the table's order.
std::vector<const ReportView*> Placed(ReportView::Place place);
// The report window's period list: the items of the views placed there, then every period newest
// first (PeriodList::MonthItems); throws StoreError.
QStringList PeriodItems(StoreDb& store);
// The items of the views of a place.
QStringList ItemsAt(ReportView::Place place);

// Every view's spelling, for a usage line: "months | programs | month-days YYYYMM | …".
QString Syntaxes();

} // namespace ReportViewTable
