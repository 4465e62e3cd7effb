#pragma once

#include "store/StoreDb.h"
#include "views/ReportView.h"

#include <QStringList>

// A store whose every view has names of 100 characters and figures of ten digits and more:
// periods 200411 (an earlier-months one) to 200501, six programs with day figures on 2005/01/17
// and 2005/01/18, and results of three other services in January 2005.
namespace LargeFigureStore {

void Fill(StoreDb& store);
// The tool's words of the view on this store's data: "month-days 200501", "day 2005/01/17"…
QStringList Words(const ReportView& view);

} // namespace LargeFigureStore
