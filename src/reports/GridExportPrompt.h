#pragma once

#include <QString>

class ReportGrid;
class UserDialogs;

// ファイルに保存 of a view: asks for the file and its kind (CSV in UTF-8 or Shift_JIS, or an
// Excel workbook) and writes the grid there, saying why when it cannot.
namespace GridExportPrompt {

void Run(UserDialogs& dialogs, const QString& programFolder, const ReportGrid& grid, const QString& title);

} // namespace GridExportPrompt
