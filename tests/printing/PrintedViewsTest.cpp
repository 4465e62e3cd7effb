/*
 * Prints the report views on two paper sizes in both orientations and compares the PDF's words
 * with the grid they came from. For each view the words are parsed into a choice, the choice
 * builds the grid from the filled store, and a print job writes the PDF that PdfWordBoxes reads
 * back. Layout is checked per page by comparing word boxes, while figures are checked over the
 * whole print, since a wide grid may spread its columns over several pages.
 */
#include "LargeFigureStore.h"
#include "PdfText.h"
#include "printing/PrinterChoice.h"
#include "printing/ReportPrintJob.h"
#include "reports/MonthViews.h"
#include "support/TempProgramFolder.h"
#include "views/ReportViewTable.h"
#include "views/ViewChoice.h"

#include <QPrinter>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every printed view of a store with 100-character names and ten-digit figures, read back from the
// PDF word by word: no word runs into another and every figure prints as the grid holds it.
namespace {

TEST(PrintedViews, NeverRunWordsTogetherNorLoseADigitOnAnyPaper) {
    TempProgramFolder home;
    const auto store = home.OpenStore();
    LargeFigureStore::Fill(*store);
    QTemporaryDir folder;
    // One PDF target serves all the jobs; opening it takes no printer catalog.
    const auto target = PrinterChoice(nullptr).OpenPrinter(PrinterChoice::PdfTargetName());
    QStringList choices;
    std::vector<QStringList> views;
    for (const ReportView& view : ReportViewTable::All()) {
        views.push_back(LargeFigureStore::Words(view));
        // A view with a flag is printed twice, without and with it.
        if (!view.FlagName.isEmpty())
            views.push_back(LargeFigureStore::Words(view) << view.FlagName);
    }
    views.push_back({QStringLiteral("service-month"), QStringLiteral("a8net"), QStringLiteral("200501")});
    for (const QStringList& words : views) {
        ViewChoice choice = ViewChoice::Parse(words);
        ASSERT_TRUE(choice.View) << choice.Message.toStdString();
        const ReportGrid grid = choice.Build(*store, ReportViews::DesignGridWidth);
        // Row 0 holds the headings, so more than one row means there is data. Without this the
        // figure check below could pass on an empty grid.
        ASSERT_GT(grid.RowCount(), 1) << words.join(u' ').toStdString();
        const ViewPageTitles titles = choice.PageTitles();
        for (const int size : {0, 1}) {
            for (const int orientation : {0, 1}) {
                SCOPED_TRACE(QStringLiteral("%1 on paper %2, orientation %3")
                                 .arg(words.join(u' '))
                                 .arg(size)
                                 .arg(orientation)
                                 .toStdString());
                // The path is the same for each print, so a job has to replace the file of the one
                // before.
                const QString path = folder.filePath(QStringLiteral("view.pdf"));
                const ReportPrintJob job(grid, {titles.PeriodItemText, titles.DayItemText},
                                         {size, orientation, QStringLiteral("ＭＳ Ｐゴシック")},
                                         choice.Print());
                ASSERT_EQ(job.SaveAllPdf(*target, path), ReportPrintJob::Outcome::Printed);
                const QList<PdfPageBoxes> pages = PdfWordBoxes(path);
                // A failed read gives an empty list, which this count catches before the loops
                // below could pass without checking a word.
                ASSERT_EQ(pages.size(), job.PagesPrinted());
                QSet<QString> printed;
                for (const PdfPageBoxes& page : pages) {
                    for (int a = 0; a < page.Words.size(); ++a) {
                        printed.insert(page.Texts.at(a));
                        // Starting at a + 1 compares each pair once and never a word with itself.
                        for (int b = a + 1; b < page.Words.size(); ++b) {
                            // Words on one line share their height and words in one column share
                            // their width, so only an overlap in both directions counts. A word
                            // ending at 100.05 beside one starting at 100 overlaps by 0.05 and
                            // passes.
                            const QRectF overlap = page.Words.at(a).intersected(page.Words.at(b));
                            // Touching edges are not an overlap; a tenth of a point is.
                            EXPECT_FALSE(overlap.width() > 0.1 && overlap.height() > 0.1)
                                << page.Texts.at(a).toStdString() << " / " << page.Texts.at(b).toStdString();
                        }
                    }
                    // The row headings come again on every page of further columns.
                    EXPECT_TRUE(page.Texts.contains(grid.Text(0, 0).section(u' ', 0, 0)))
                        << grid.Text(0, 0).toStdString();
                }
                for (int row = 1; row < grid.RowCount(); ++row) {
                    for (int column = 1; column < grid.ColumnCount(); ++column) {
                        // Only figures are looked up, because a long name may be cut with an
                        // ellipsis. The set holds whole words, so 1,234 does not pass for a
                        // printed 11,234.
                        if (ReportGrid::IsFigure(grid.Kind(column)) && !grid.Text(row, column).isEmpty()) {
                            EXPECT_TRUE(printed.contains(grid.Text(row, column)))
                                << grid.Text(row, column).toStdString() << " at " << row << "," << column;
                        }
                    }
                }
            }
        }
    }
}

} // namespace
