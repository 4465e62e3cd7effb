#include "reports/ReportGridXlsx.h"

#include <QtGlobal>

// The one entry of the module that the program and the tool load when they first save a workbook,
// so that libxlsxwriter stays out of every other run.
extern "C" Q_DECL_EXPORT void PerukionWriteWorkbook(const ReportGrid& grid, const QString& title,
                                                    ReportGridXlsx::Result& result) {
    result = ReportGridXlsx::Write(grid, title);
}
