#pragma once

#include "reports/ReportGrid.h"

#include <QString>

// A grid as tab-separated text: one line per row from the header row, every column (the
// hidden ProID column too) exactly as the grid holds it. A backslash, tab, carriage return or
// line feed inside a cell is written as \\, \t, \r or \n so that each row stays one line; any
// other control character as \xHH, so that none acts on a terminal.
namespace ReportGridTsv {

QString Write(const ReportGrid& grid);

} // namespace ReportGridTsv
