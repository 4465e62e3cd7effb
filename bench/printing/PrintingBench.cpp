/*
 * Times the two costly paths of printing on the same grid of 5,000 rows: saving the whole report
 * as a PDF, and redrawing the preview window. DayByProgramGrid fills the grid from the row and
 * column numbers, so each run prints the same texts. The grid is built before the timed loops and
 * is not part of the figures.
 */
#include "printing/PrinterChoice.h"
#include "printing/ReportPrintJob.h"
#include "printing/frmPrint.h"
#include "reports/ReportGrid.h"
#include "support/NullDialogs.h"

#include <QDir>
#include <QLocale>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Ties the row count to the page count: 100 times 50 rows must fill exactly 100 pages. A change of
// layout or font that fits another number of rows makes HundredPagesToPdf report an error until
// this is adjusted.
constexpr int RowsPerA4PortraitPdfPage = 50;

// The day by program view with Japanese names, so the PDF embeds a realistic set of glyphs.
ReportGrid DayByProgramGrid(int rows) {
    const QStringList headers{QStringLiteral("広告名"),     QStringLiteral("今月確定"),
                              QStringLiteral("昨日売上"),   QStringLiteral("未確定累計"),
                              QStringLiteral("個数"),       QStringLiteral("Read"),
                              QStringLiteral("クリック数"), QStringLiteral("表示回数"),
                              QStringLiteral("クリック率"), QString()};
    const QStringList names{
        QStringLiteral("旅行予約サイト 国内ツアー特集"), QStringLiteral("クレジットカード新規発行"),
        QStringLiteral("英会話スクール 無料体験レッスン申込"), QStringLiteral("格安スマホ 乗り換え")};
    ReportGrid grid;
    grid.Reset(1, static_cast<int>(headers.size()), 0);
    for (int column = 0; column < headers.size(); ++column)
        grid.SetText(0, column, headers.at(column));
    for (int index = 0; index < rows; ++index) {
        const int row = grid.AppendRow();
        // The row number after the name keeps the texts of the four repeating names distinct.
        grid.SetText(row, 0, names.at(index % names.size()) + QString::number(row));
        // Row 1, column 1 gives 37 + 1009 = 1046; neighbouring cells differ, so digits and widths
        // vary over the page.
        for (int column = 1; column <= 7; ++column)
            grid.SetText(row, column, QLocale::c().toString((row * 37 + column * 1009) % 250000));
        // Runs from 0.00% to 3.99% and starts again every 400 rows: row 150 shows 1.50%.
        grid.SetText(row, 8, QStringLiteral("%1%").arg((row % 400) / 100.0, 0, 'f', 2));
        grid.SetText(row, 9, QString::number(row));
    }
    return grid;
}

void HundredPagesToPdf(benchmark::State& state) {
    const ReportGrid grid = DayByProgramGrid(100 * RowsPerA4PortraitPdfPage);
    const ReportPrintJob job(grid, {QStringLiteral("2005年01月"), QStringLiteral("2005/01/17")},
                             {0, 0, QStringLiteral("ＭＳ Ｐ明朝")},
                             PrintColumns{PrintColumns::FirstColumn::Stretched, true});
    QTemporaryDir folder;
    for (auto _ : state) {
        // A new printer for each run, so opening it is part of the time. The file of the run
        // before is written over.
        auto printer = PrinterChoice().OpenPrinter(PrinterChoice::PdfTargetName());
        if (job.SaveAllPdf(*printer, folder.filePath(QStringLiteral("report.pdf"))) !=
                ReportPrintJob::Outcome::Printed ||
            job.PagesPrinted() != 100)
            state.SkipWithError("the report did not print 100 pages");
    }
}
BENCHMARK(HundredPagesToPdf)->Unit(benchmark::kMillisecond);

// One redraw of the preview: page setup, the sheet and bars, recording the page, painting it.
void PreviewRedraw(benchmark::State& state) {
    const ReportGrid grid = DayByProgramGrid(100 * RowsPerA4PortraitPdfPage);
    NullDialogs dialogs;
    PrinterChoice printers;
    frmPrint window(grid, QStringLiteral("2005年01月             200501"), QStringLiteral("2005/01/17"),
                    PrintColumns{PrintColumns::FirstColumn::Stretched, true}, printers, dialogs,
                    OutputFileCheck(QDir::tempPath()));
    // The window must be visible, as Qt does not paint a hidden widget on repaint.
    window.show();
    for (auto _ : state) {
        window.RedrawPreview();
        // repaint paints at once, inside the timed loop; update would leave the painting to an
        // event loop that does not run here.
        window.repaint();
    }
}
BENCHMARK(PreviewRedraw)->Unit(benchmark::kMillisecond);

} // namespace
