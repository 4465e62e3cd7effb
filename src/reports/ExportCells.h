#pragma once

#include "reports/ReportGrid.h"

#include <QString>

// What a file export takes from a grid: the header row, the rows that hold something (the empty
// store's placeholder row does not), and each figure as its plain number.
namespace ExportCells {

// The grid's header, but "プログラムID" for the hidden key and "(%)" after a click rate's name.
QString Header(const ReportGrid& grid, int column);
bool IsExportedRow(const ReportGrid& grid, int row);
// A figure without separators (an emptied zero as 0), a click rate as its percent with two
// decimals (1.25), any other cell as its text.
QString Plain(const ReportGrid& grid, int row, int column);

} // namespace ExportCells
