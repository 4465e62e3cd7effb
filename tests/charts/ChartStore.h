#pragma once

#include "charts/ChartData.h"
#include "store/StoreDb.h"
#include "views/ReportView.h"

// A store whose views each have a chart worth checking: three periods, 23 programs (two sharing
// a name, one named その他) with rewards and day figures in January 2005.
namespace ChartStore {

void Fill(StoreDb& store);

// The chart of a grid of the view kind, in the shape the table of views gives it.
ChartData ChartOf(ReportView::Kind kind, const ReportGrid& grid, const QString& title);

} // namespace ChartStore
