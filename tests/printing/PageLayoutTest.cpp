/*
 * Checks the arithmetic behind a printed report and its preview: page geometry, rows per page,
 * column widths, titles and scroll bars. Printers come from a fake catalog, so the results do not
 * depend on the machine's own. Lengths are mostly in twips, 20 to a point and 1440 to an inch. The
 * geometry tests go either through a real QPrinter set up by PageSetup or straight into
 * PageGeometry::Measure with a hand-made frame, while the remaining tests call the layout, title
 * and scroll rules directly.
 */
#include "FakePrinterCatalog.h"
#include "SampleGrids.h"
#include "printing/ColumnLayout.h"
#include "printing/PageSetup.h"
#include "printing/PageTitles.h"
#include "printing/PreviewScrollRules.h"
#include "printing/PrinterChoice.h"

#include <QPrinter>
#include <gtest/gtest.h>

namespace {

// One printer setup and the page expected from it. Size 0 is A4 and 1 is B5; orientation 0 is
// upright and 1 is sideways. The expected lengths are in twips, the margins given to the printer
// in points.
struct GeometryCase {
    const char* Target;
    int SizeIndex;
    int OrientationIndex;
    QMarginsF UnprintablePoints; // left, top, right, bottom
    int offsetX, offsetY, marginRight, marginBottom, paperWidth, paperHeight, printWidth, printHeight,
        rowsPerPage, canvasWidth;
};

// The margins of the row matter only for the target "margins"; "pdf" stands for the PDF target,
// which does not come from the catalog. The caller owns the printer, which outlives the local
// PrinterChoice.
std::unique_ptr<QPrinter> PrinterFor(const GeometryCase& row) {
    const QString name = QString::fromLatin1(row.Target);
    PrinterChoice choice(std::make_shared<FakePrinterCatalog>(
        QList<FakePrinterCatalog::Printer>{{QStringLiteral("margins"), row.UnprintablePoints, QString()}}));
    return choice.OpenPrinter(name == QStringLiteral("pdf") ? PrinterChoice::PdfTargetName() : name);
}

} // namespace

// Qt's A4 is 595 × 842 points and JIS B5 516 × 729: 11900 × 16840 and 10320 × 14580 twips.
TEST(PageLayout, GeometryFollowsPaperOrientationAndTheUnprintableMargins) {
    const QMarginsF none(0, 0, 0, 0);
    const QMarginsF narrow(12, 15, 9, 18);     // 240, 300, 180, 360 twips: the right one is raised
    const QMarginsF wideRight(12, 15, 36, 18); // a right margin of 720 twips stays
    // The PDF target keeps 4.2 mm, which the page layout rounds to 12 points: 240 twips.
    const std::vector<GeometryCase> cases{
        {"pdf", 0, 0, none, 240, 240, 567, 240, 11900, 16840, 11093, 16360, 48, 11420},
        {"pdf", 0, 1, none, 240, 240, 567, 240, 16840, 11900, 16033, 11420, 33, 16360},
        {"pdf", 1, 0, none, 240, 240, 567, 240, 10320, 14580, 9513, 14100, 41, 9840},
        {"pdf", 1, 1, none, 240, 240, 567, 240, 14580, 10320, 13773, 9840, 28, 14100},
        {"margins", 0, 0, narrow, 240, 300, 567, 360, 11900, 16840, 11093, 16180, 48, 11480},
        {"margins", 0, 1, narrow, 240, 300, 567, 360, 16840, 11900, 16033, 11240, 32, 16420},
        {"margins", 1, 0, narrow, 240, 300, 567, 360, 10320, 14580, 9513, 13920, 40, 9900},
        {"margins", 1, 1, narrow, 240, 300, 567, 360, 14580, 10320, 13773, 9660, 27, 14160},
        {"margins", 0, 0, wideRight, 240, 300, 720, 360, 11900, 16840, 10940, 16180, 48, 10940},
    };
    for (const GeometryCase& row : cases) {
        SCOPED_TRACE(testing::Message()
                     << row.Target << " size " << row.SizeIndex << " orientation " << row.OrientationIndex);
        // A new printer for each row, so that no paper or orientation carries over from the row
        // before.
        auto printer = PrinterFor(row);
        const auto page =
            PageSetup::SetUpPage(*printer, {row.SizeIndex, row.OrientationIndex, QString()}, 100);
        // Stops here when nothing was set up, since the checks below read through the optional.
        ASSERT_TRUE(page.has_value());
        EXPECT_EQ(page->offsetX, row.offsetX);
        EXPECT_EQ(page->offsetY, row.offsetY);
        EXPECT_EQ(page->marginRight, row.marginRight);
        EXPECT_EQ(page->marginBottom, row.marginBottom);
        EXPECT_EQ(page->paperWidth, row.paperWidth);
        EXPECT_EQ(page->paperHeight, row.paperHeight);
        EXPECT_EQ(page->printWidth, row.printWidth);
        EXPECT_EQ(page->printHeight, row.printHeight);
        EXPECT_EQ(page->rowsPerPage, row.rowsPerPage);
        EXPECT_EQ(page->canvasWidth, row.canvasWidth);
        // Rounds up: 100 rows at 48 a page give 147 ÷ 48, so 3 pages.
        EXPECT_EQ(page->pageCount, (100 + row.rowsPerPage - 1) / row.rowsPerPage);
        // A PDF file is written from the printer's page layout: it must measure the same page.
        const PageGeometry fromLayout =
            PageGeometry::Measure(PageSetup::ReadFrame(printer->pageLayout(), printer->resolution()), 100);
        EXPECT_EQ(fromLayout.offsetX, page->offsetX);
        EXPECT_EQ(fromLayout.offsetY, page->offsetY);
        EXPECT_EQ(fromLayout.printWidth, page->printWidth);
        EXPECT_EQ(fromLayout.printHeight, page->printHeight);
        EXPECT_EQ(fromLayout.rowsPerPage, page->rowsPerPage);
    }
}

TEST(PageLayout, AnUnknownPaperOrOrientationSetsNothingUp) {
    auto printer =
        PrinterChoice(std::make_shared<FakePrinterCatalog>()).OpenPrinter(PrinterChoice::PdfTargetName());
    // Both indexes accept only 0 and 1. A value outside that range must give an empty result, not
    // fall back to some paper.
    EXPECT_FALSE(PageSetup::SetUpPage(*printer, {-1, 0, QString()}, 10).has_value());
    EXPECT_FALSE(PageSetup::SetUpPage(*printer, {0, 2, QString()}, 10).has_value());
    EXPECT_FALSE(PageSetup::SheetSize(2, 0).has_value());
}

TEST(PageLayout, TheDrawnSheetIsTheDesignsMillimetresInTwips) {
    // At 56.7 twips a millimetre the A4 sheet is 11907 wide, slightly more than the 11900 measured
    // from Qt's whole points, so the two sizes must not be compared for equality.
    EXPECT_EQ(*PageSetup::SheetSize(0, 0), QSizeF(210 * 56.7, 297 * 56.7));
    // Sideways B5 has its sides exchanged: 257 mm wide and 182 mm high.
    EXPECT_EQ(*PageSetup::SheetSize(1, 1), QSizeF(257 * 56.7, 182 * 56.7));
}

TEST(PageLayout, DevicePixelsBecomeTwipsRoundedHalfToEven) {
    // At 2880 dots per inch a pixel is half a twip.
    const PageFrame frame{QRectF(0, 0, 23801, 33680), QRectF(1, 3, 21003, 32000), 2880, 2880};
    const PageGeometry page = PageGeometry::Measure(frame, 0);
    EXPECT_EQ(page.offsetX, 0);        // 0.5
    EXPECT_EQ(page.offsetY, 2);        // 1.5
    EXPECT_EQ(page.paperWidth, 11900); // 11900.5
    EXPECT_EQ(page.marginRight, 1398); // 11900.5 − (10501.5 + 0.5) = 1398.5
    EXPECT_EQ(page.marginBottom, 838); // 16840 − (16000 + 1.5) = 838.5
    // An exact half goes to the even neighbour, also below zero, where std::round would turn 2.5
    // into 3 and -0.5 into -1. Other fractions go to the nearest whole number.
    const std::vector<std::pair<double, int>> halves{{2.5, 2},   {3.5, 4}, {-0.5, 0},
                                                     {-1.5, -2}, {2.4, 2}, {2.6, 3}};
    for (const auto& [twips, rounded] : halves)
        EXPECT_EQ(PageGeometry::RoundHalfToEven(twips), rounded) << twips;
}

TEST(PageLayout, RowsPerPageAndPageCount) {
    // At 1440 dots per inch a pixel is one twip, so the frame can be read as twips directly.
    const PageFrame frame{QRectF(0, 0, 11900, 16840), QRectF(0, 920, 11900, 15000), 1440, 1440};
    EXPECT_EQ(PageGeometry::Measure(frame, 0).rowsPerPage, 44); // (15000 − 820) ÷ 320
    // A full last page must not start another one: 88 rows fill two pages of 44, and row 89 opens
    // the third.
    const std::vector<std::pair<int, int>> counts{{0, 0}, {1, 1}, {44, 1}, {45, 2}, {88, 2}, {89, 3}};
    for (const auto& [rows, pages] : counts)
        EXPECT_EQ(PageGeometry::Measure(frame, rows).pageCount, pages) << rows;
    // A sheet too small for one row has no page instead of a division by zero.
    EXPECT_EQ(PageGeometry::PageCountFor(10, 0), 0);
}

// Widths from the texts, measured here at 100 twips a character, so that no font matters.
TEST(PageLayout, ColumnsAreAsWideAsTheirFiguresAndContinueOnFollowingPages) {
    const ColumnLayout::Measure measure = [](const QString& text) { return 100.0 * text.size(); };
    const auto layout = [&](const ReportGrid& grid, int printWidth) {
        return ColumnLayout::For(grid, SampleGrids::ColumnsFor(grid), printWidth, measure);
    };
    const ColumnLayout months = layout(SampleGrids::MonthTotals(3), 11000);
    EXPECT_FALSE(months.ProgramLayout);
    // Only the name column and one figure column are drawn. Without the program layout the names
    // keep their 2000 twips, although the paper has room for more.
    EXPECT_EQ(months.LastDrawnColumn, 1);
    EXPECT_EQ(months.RightEdges(0), (QVector<int>{2000, 3000})); // 800 to 2800, then right at 3800
    EXPECT_EQ(months.BandCount(), 1);

    const ColumnLayout day = layout(SampleGrids::DayByProgram(3), 11000);
    EXPECT_TRUE(day.ProgramLayout);
    EXPECT_EQ(day.LastDrawnColumn, 8); // the tenth column holds the program key
    // The indent of 800, names of 2000 and eight columns of 1000 make 10800; the 200 left over go
    // to the names, so the last column ends at the print width.
    EXPECT_EQ(day.Widths.first(), 2200);
    EXPECT_EQ(ColumnLayout::Indent + day.RightEdges(0).at(8), 11000);

    // Narrow paper: the name column keeps its 2000 and the columns that do not fit go on.
    const ColumnLayout narrow = layout(SampleGrids::DayByProgram(3), 9000);
    EXPECT_EQ(narrow.Widths.first(), 2000);
    // Beside the indent and the names 6200 twips remain, enough for six columns of 1000. Columns 7
    // and 8 form the second band, which repeats the names.
    ASSERT_EQ(narrow.BandCount(), 2);
    EXPECT_EQ(narrow.Bands.at(0).First, 1);
    EXPECT_EQ(narrow.Bands.at(0).Last, 6);
    EXPECT_EQ(narrow.Bands.at(1).First, 7);
    EXPECT_EQ(narrow.RightEdges(1).at(7), 3000) << "beside the names again";
    EXPECT_EQ(narrow.RightEdges(1).at(8), 4000);

    // A figure wider than 1000 twips widens its column by a gap, and the stretched names give it back.
    ReportGrid wide = SampleGrids::DayByProgram(2);
    // Eleven characters measure 1100 twips. With the gap the column is 160 wider than its usual
    // 1000, which is what the names lose below.
    wide.SetText(2, 3, QStringLiteral("399,999,999"));
    const ColumnLayout widened = layout(wide, 11000);
    EXPECT_EQ(widened.Widths.at(3), 1100 + ColumnLayout::TextGap);
    EXPECT_EQ(widened.Widths.first(), 2200 - 160);
    EXPECT_EQ(ColumnLayout::Indent + widened.RightEdges(0).at(8), 11000);
}

TEST(PageLayout, TitleIsTheMonthLabelThenTheDayItem) {
    // The month item carries its key after 13 spaces, and the title must not show it. The expected
    // titles agree with taking the first ten characters and adding one space: the label has 8
    // characters, so two spaces of the filling and the added one make three.
    const QString month =
        QStringLiteral("2005年01月") + QString(13, QLatin1Char(' ')) + QStringLiteral("200501");
    EXPECT_EQ((PageTitles{month, QStringLiteral("2005/01/17")}.Title()),
              QStringLiteral("2005年01月   2005/01/17"));
    EXPECT_EQ((PageTitles{QStringLiteral("月ごとの合計"), QString()}.Title()),
              QStringLiteral("月ごとの合計 "));
    // This label fills all ten characters, so a single space is left before the day item.
    const QString older =
        QStringLiteral("2004年11月以前") + QString(13, QLatin1Char(' ')) + QStringLiteral("200411");
    EXPECT_EQ((PageTitles{older, QStringLiteral("この月の合計")}.Title()),
              QStringLiteral("2004年11月以前 この月の合計"));
}

TEST(PageLayout, ScrollBarRules) {
    const auto wider = PreviewScrollRules::ForViewport(11907, 11707);
    // The bar covers the hidden part, 11907 − 11707 = 200, and a large step is a third of it. When
    // the sheet just fits, as in the last check, the bar is off.
    EXPECT_TRUE(wider.Enabled);
    EXPECT_EQ(wider.Maximum, 200);
    EXPECT_EQ(wider.LargeStep, 66);
    EXPECT_EQ(PreviewScrollRules::ForViewport(11907.4, 11905).LargeStep, 1); // a third of 2, at least 1
    EXPECT_FALSE(PreviewScrollRules::ForViewport(11907, 11907).Enabled);

    struct PageBarCase {
        int Pages, Shown;
        bool Enabled;
        int Maximum, Value;
    };
    // With at most one page the bar is off but still has the range 1 to 2. A shown page beyond the
    // last, as page 3 of 2, goes back to page 1 and not to the last page.
    const std::vector<PageBarCase> bars{
        {1, 1, false, 2, 1}, {0, 1, false, 2, 1}, {3, 2, true, 3, 2}, {2, 3, true, 2, 1}, {5, 5, true, 5, 5}};
    for (const auto& bar : bars) {
        const auto rule = PreviewScrollRules::ForPages(bar.Pages, bar.Shown);
        EXPECT_EQ(rule.Minimum, 1);
        EXPECT_EQ(rule.Enabled, bar.Enabled) << bar.Pages;
        EXPECT_EQ(rule.Maximum, bar.Maximum) << bar.Pages;
        EXPECT_EQ(rule.Value, bar.Value) << bar.Pages;
    }
}
