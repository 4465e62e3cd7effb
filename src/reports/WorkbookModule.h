#pragma once

#include "reports/ReportExport.h"

#include <QString>

// The workbook writer, loaded from the program's workbook module at its first use: a run that
// saves no workbook never loads libxlsxwriter. A module that cannot be loaded makes the writer
// fail with the reason.
namespace WorkbookModule {

// The module beside a program file in that folder, where the build and the install put it.
QString PathFor(const QString& programFileFolder);

// A writer that loads the module at the path when it first writes.
ReportExport::WorkbookWriter Writer(const QString& modulePath);

} // namespace WorkbookModule
