/*
 * Saves a view's grid to a file that the user names. Run first makes sure that there is a row to
 * export, then asks for the target, settles the format from the chosen kind and the file name, and
 * encodes the grid in memory before handing the bytes to WriteFile. A failure text from encoding
 * or writing ends in the same warning box, while a dialog left without a target ends the run
 * silently.
 */
#include "reports/GridExportPrompt.h"

#include "platform/SaveTarget.h"
#include "platform/UserDialogs.h"
#include "reports/ExportCells.h"
#include "reports/ReportExport.h"
#include "reports/ReportGrid.h"
#include "reports/WorkbookModule.h"

#include <QCoreApplication>
#include <QList>

namespace GridExportPrompt {

void Run(UserDialogs& dialogs, const QString& programFolder, const ReportGrid& grid,
         const QString& viewTitle) {
    const QString title = QStringLiteral("ファイルに保存");
    bool any = false;
    for (int row = 1; row < grid.RowCount() && !any; ++row)
        any = ExportCells::IsExportedRow(grid, row);
    if (!any) {
        dialogs.ShowMessage(QStringLiteral("保存するデータがありません。"), title,
                            UserDialogs::Icon::Information);
        return;
    }
    using ReportExport::Format;
    // KindIndex picks from this list, so its order must match the kinds offered below: index 1 is
    // the Shift_JIS CSV.
    const QList<Format> formats{Format::CsvUtf8, Format::CsvCp932, Format::Xlsx};
    const auto target =
        SaveTarget::Ask(dialogs, programFolder, title,
                        {{QStringLiteral("CSVファイル UTF-8 (*.csv)"), QStringLiteral("csv")},
                         {QStringLiteral("CSVファイル Shift_JIS (*.csv)"), QStringLiteral("csv")},
                         {QStringLiteral("Excelファイル (*.xlsx)"), QStringLiteral("xlsx")}});
    if (!target)
        return;
    // The file's suffix wins over the kind left in the dialog: a name ending in .xlsx is a workbook.
    Format format = formats.at(target->KindIndex);
    // With Xlsx chosen, "a.csv" becomes a UTF-8 CSV; with Shift_JIS chosen it stays Shift_JIS, and
    // a name with neither suffix keeps the chosen kind.
    if (target->Path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        format = Format::Xlsx;
    else if (format == Format::Xlsx && target->Path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        format = Format::CsvUtf8;
    dialogs.SetWaitCursor(true);
    const ReportExport::Encoded encoded = ReportExport::Encode(
        grid, format, viewTitle,
        WorkbookModule::Writer(WorkbookModule::PathFor(QCoreApplication::applicationDirPath())));
    // An encoding message skips WriteFile, so no incomplete bytes reach the target.
    const std::optional<QString> failure =
        encoded.Message ? encoded.Message : ReportExport::WriteFile(target->Path, encoded.Bytes);
    dialogs.SetWaitCursor(false);
    if (failure)
        dialogs.ShowMessage(*failure, title, UserDialogs::Icon::Warning);
}

} // namespace GridExportPrompt
