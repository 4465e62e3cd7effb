/*
 * Turns a folder into the module's path and gives out a writer that, at each call, looks up the
 * module's C entry and passes the grid and title through it.
 */
#include "reports/WorkbookModule.h"

#include <QDir>
#include <QLibrary>

namespace WorkbookModule {

QString PathFor(const QString& programFileFolder) {
    return QDir::cleanPath(programFileFolder + QStringLiteral("/" PERUKION_XLSX_MODULE));
}

ReportExport::WorkbookWriter Writer(const QString& modulePath) {
    return [modulePath](const ReportGrid& grid, const QString& title) {
        // The module stays loaded to the end of the process, as QLibrary leaves it.
        QLibrary library(modulePath);
        using Write = void (*)(const ReportGrid&, const QString&, ReportGridXlsx::Result&);
        // The name and signature must match the module's exported function exactly; the cast
        // checks neither.
        const auto write = reinterpret_cast<Write>(library.resolve("PerukionWriteWorkbook"));
        ReportGridXlsx::Result result;
        // Null covers both a library that did not load and one without the entry.
        if (!write) {
            result.Message = QStringLiteral("Excel ファイルを書き出すモジュールを読み込めません。\r\n%1")
                                 .arg(library.errorString());
            return result;
        }
        write(grid, title, result);
        return result;
    };
}

} // namespace WorkbookModule
