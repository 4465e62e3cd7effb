/*
 * Checks where the page renderer puts its texts and lines by drawing onto a device that records
 * them instead of painting. The device has 1440 dots per inch, so coordinates can be compared
 * directly in twips, of which a point has 20. Record does the whole run for a ready-made page
 * geometry; the wrapping test calls Paginate itself, because a tall heading changes that geometry.
 * The tests share one layout: the table starts at x 800, the headings at y 500 and the first row
 * at y 820, with 320 for each row.
 */
#include "printing/ReportPageRenderer.h"
#include "RecordingPaintDevice.h"
#include "SampleGrids.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

const QColor Cyan(0, 255, 255);
const QColor White(255, 255, 255);
const QString Font = QStringLiteral("ＭＳ Ｐ明朝");

// A4 portrait with a printable width of 11000 twips and 44 rows a page.
PageGeometry FortyFourRowPage(int dataRows) {
    PageGeometry page;
    page.paperWidth = 11900;
    page.paperHeight = 16840;
    page.printWidth = 11000;
    page.printHeight = 15000;
    page.rowsPerPage = 44;
    // 44 rows fit one page, and 45 already need a second.
    page.pageCount = PageGeometry::PageCountFor(dataRows, 44);
    return page;
}

// Draws one page, counted from 1, and hands back the recording. The size of 1440 by 1440 is the
// resolution, so the renderer scales a twip to one dot.
std::unique_ptr<RecordingPaintDevice> Record(const ReportGrid& grid, const PageTitles& titles,
                                             const PageGeometry& page, int number,
                                             const QString& font = Font) {
    auto device = std::make_unique<RecordingPaintDevice>();
    QPainter painter(device.get());
    ReportPageRenderer(grid, titles, font, SampleGrids::ColumnsFor(grid))
        .RenderPage(painter, QSizeF(1440, 1440), page, number);
    painter.end();
    return device;
}

// Right-aligned text starts further left the longer it is, so tests compare this edge, left corner
// plus width, with the column's edge.
double RightEdge(const RecordingPaintDevice::Drawing& text) {
    return text.Origin.x() + text.Advance;
}

} // namespace

// Page two of 100 rows holds rows 45 to 88. Their neighbours 44 and 89 must be absent, which would
// show a page start that is off by one.
TEST(ReportPageRenderer, PageTwoStartsWithRowFortyFiveAtTheTopOfTheTable) {
    const ReportGrid grid = SampleGrids::DayByProgram(100);
    const auto recorded = Record(grid, {}, FortyFourRowPage(100), 2);
    const RecordingPaintDevice& device = *recorded;

    EXPECT_EQ(device.FindText(QStringLiteral("Program 44")), nullptr);
    const auto* first = device.FindText(QStringLiteral("Program 45"));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->Origin.x(), 800, 0.01);
    EXPECT_NEAR(first->Origin.y(), 820, 0.01);
    const auto* last = device.FindText(QStringLiteral("Program 88"));
    ASSERT_NE(last, nullptr);
    // Row 88 is the 44th on its page, so 43 rows lie above it: 820 + 43 * 320 = 14580.
    EXPECT_NEAR(last->Origin.y(), 820 + 43 * 320, 0.01);
    EXPECT_EQ(device.FindText(QStringLiteral("Program 89")), nullptr);

    // A guide line above the 1st, 6th, 11th … row of the page, across the drawn columns.
    const auto lines = device.LinesIn(Cyan);
    // Guide lines stand above rows 1, 6 and so on up to 41, which makes nine for 44 rows. Each
    // lies 70 twips above its row's text, the first at 750 and the last at 750 + 8 * 1600 = 13550.
    ASSERT_EQ(lines.size(), 9);
    for (int index = 0; index < lines.size(); ++index) {
        const QLineF line = lines.at(index).Line;
        EXPECT_NEAR(line.y1(), 750 + index * 5 * 320, 0.01);
        EXPECT_EQ(line.y1(), line.y2());
        EXPECT_NEAR(line.x1(), 800, 0.01);
        EXPECT_NEAR(line.x2(), 11000, 0.01);
    }
}

TEST(ReportPageRenderer, RowsKeepTheirColumnsAndTheHiddenKeyIsNotDrawn) {
    const ReportGrid grid = SampleGrids::DayByProgram(3);
    const auto recorded = Record(grid, {}, FortyFourRowPage(3), 1);
    const RecordingPaintDevice& device = *recorded;

    // Header row at 500: the figures' headers right-aligned on their columns' edges.
    const auto* header = device.FindText(QStringLiteral("Read"));
    ASSERT_NE(header, nullptr);
    EXPECT_NEAR(header->Origin.y(), 500, 0.01);
    // The name column takes 2200 twips after the left edge at 800 and a figure column 1000, so
    // column 5 ends at 8000. By the same sum the first figure column ends at 4000 and the eighth
    // at 11000, the printable width.
    EXPECT_NEAR(RightEdge(*header), 800 + 2200 + 5 * 1000, 0.5); // column 5

    const auto* name = device.FindText(QStringLiteral("Program 2"));
    const auto* figure = device.FindText(QStringLiteral("2,001"));
    const auto* rate = device.FindText(QStringLiteral("1.25%"));
    ASSERT_TRUE(name && figure && rate);
    EXPECT_NEAR(figure->Origin.y(), 820 + 320, 0.01);
    EXPECT_NEAR(RightEdge(*figure), 800 + 3200, 0.5);
    EXPECT_NEAR(RightEdge(*rate), 11000, 0.5);
    // The keys P1 to P3 are in the grid but must not reach the device at all. The check for white
    // rectangles adds that nothing was drawn and then covered.
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(device.FindText(QStringLiteral("P%1").arg(row)), nullptr);

    EXPECT_TRUE(device.RectsIn(White).isEmpty());
}

TEST(ReportPageRenderer, TitleAndPageIndicatorAreItalicAndUnderlined) {
    const ReportGrid grid = SampleGrids::MonthTotals(3);
    const auto recorded =
        Record(grid, {QStringLiteral("Monthly totals"), QStringLiteral("all")}, FortyFourRowPage(4), 1);
    const RecordingPaintDevice& device = *recorded;
    const auto texts = device.Texts();
    ASSERT_FALSE(texts.isEmpty());
    const auto& title = texts.first();
    // The first title is cut to ten characters, "Monthly to", before a space and the second title
    // follow.
    EXPECT_EQ(title.Text.toStdString(), "Monthly to all");
    EXPECT_NEAR(title.Origin.x(), 800, 0.01);
    EXPECT_NEAR(title.Origin.y(), 100, 0.01);
    EXPECT_EQ(title.Font.pixelSize(), 300); // 15 points in twips
    EXPECT_TRUE(title.Font.italic());
    EXPECT_TRUE(title.Font.underline());

    // The indicator ends at the printable width; its last piece is the closing parenthesis.
    qsizetype header = 0;
    // Title and indicator are drawn before the column headings, so the text just before the first
    // heading is the indicator's last piece. If the heading were missing, the loop would stop at
    // the end of the list.
    while (header < texts.size() && texts.at(header).Text != QStringLiteral("年月"))
        ++header;
    ASSERT_GT(header, 1);
    const auto& indicatorEnd = texts.at(header - 1);
    EXPECT_TRUE(indicatorEnd.Text.endsWith(QLatin1Char(')'))) << qPrintable(indicatorEnd.Text);
    EXPECT_NEAR(RightEdge(indicatorEnd), 11000, 0.5);
    // 9 points in twips.
    EXPECT_EQ(indicatorEnd.Font.pixelSize(), 180);
    EXPECT_TRUE(indicatorEnd.Font.italic());

    // The plain layout draws both of its columns; the body is upright and not underlined.
    const auto* total = device.FindText(QStringLiteral("3000"));
    ASSERT_NE(total, nullptr);
    EXPECT_NEAR(RightEdge(*total), 3800, 0.5);
    EXPECT_FALSE(total->Font.italic());
    EXPECT_FALSE(total->Font.underline());
    // Four rows need one guide line only; the next would stand above the sixth row.
    EXPECT_EQ(device.LinesIn(Cyan).size(), 1);
}

TEST(ReportPageRenderer, DrawsNothingWithoutAFontOrOutsideThePages) {
    const ReportGrid grid = SampleGrids::DayByProgram(45);
    const PageGeometry page = FortyFourRowPage(45);
    // 45 rows make two pages, so 0 and 3 lie just outside the range on either side.
    EXPECT_TRUE(Record(grid, {}, page, 0)->Drawings.isEmpty());
    EXPECT_TRUE(Record(grid, {}, page, 3)->Drawings.isEmpty());
    EXPECT_TRUE(Record(grid, {}, page, 1, QString())->Drawings.isEmpty());
    const ReportGrid headerOnly = SampleGrids::DayByProgram(0);
    EXPECT_TRUE(Record(headerOnly, {}, FortyFourRowPage(0), 1)->Drawings.isEmpty());
    // Page 2 holds row 45 alone.
    const auto second = Record(grid, {}, page, 2);
    // The same grid and geometry do draw on a valid page, so the empty recordings above are not
    // due to a faulty setup.
    EXPECT_NE(second->FindText(QStringLiteral("Program 45")), nullptr);
}

// A long name ends in "…" inside its column; a figure wider than 1000 twips widens its column,
// and the stretched name column gives the width back, so no digit is ever covered.
TEST(ReportPageRenderer, ALongNameIsClippedWithAnEllipsisAndAWideFigureKeepsEveryDigit) {
    const QString longName(100, u'W');
    const ReportGrid grid = SampleGrids::ProgramTotals(
        {longName, QStringLiteral("Short")}, {QStringLiteral("1,000"), QStringLiteral("3,999,999,999")});
    PageGeometry page = FortyFourRowPage(2);
    // A narrow page leaves the name column too little room for a hundred letters.
    page.printWidth = 6000;
    const auto recorded = Record(grid, {}, page, 1);
    const auto* figure = recorded->FindText(QStringLiteral("3,999,999,999"));
    ASSERT_NE(figure, nullptr);
    EXPECT_NEAR(RightEdge(*figure), 6000, 0.5);
    const auto* shortName = recorded->FindText(QStringLiteral("Short"));
    ASSERT_NE(shortName, nullptr);
    // "Short" shares its row with the wide figure, so the two must not meet.
    EXPECT_LT(RightEdge(*shortName), figure->Origin.x());
    EXPECT_EQ(recorded->FindText(longName), nullptr);
    const RecordingPaintDevice::Drawing* clipped = nullptr;
    for (const auto& text : recorded->Drawings)
        if (text.What == RecordingPaintDevice::Kind::Text && text.Text.endsWith(QChar(0x2026)))
            clipped = &text;
    ASSERT_NE(clipped, nullptr);
    EXPECT_TRUE(clipped->Text.startsWith(u'W'));
    // The widest figure sets its column's width, so the clipped name in the other row must also
    // end before that figure's left edge, less the gap. The 1 allows for rounding.
    EXPECT_LT(RightEdge(*clipped), figure->Origin.x() - ColumnLayout::TextGap + 1);
    EXPECT_TRUE(recorded->RectsIn(White).isEmpty()) << "nothing is hidden under a white cover";
}

// A heading wider than its column wraps within it, and the rows begin below its last line.
TEST(ReportPageRenderer, AHeadingTooWideForItsColumnWrapsWithinIt) {
    ReportGrid grid = SampleGrids::MonthTotals(2);
    grid.SetText(0, 1, QStringLiteral("Confirmed sum of months"));
    PageGeometry page = FortyFourRowPage(3);
    const ReportPageRenderer renderer(grid, {}, Font, SampleGrids::ColumnsFor(grid));
    // The page has to be paginated before it is rendered: the extra heading lines give
    // headingRise, and the room they take leaves fewer rows for the page.
    page = renderer.Paginate(page, 3);
    EXPECT_GT(page.headingRise, 0);
    EXPECT_LT(page.rowsPerPage, 44);
    auto device = std::make_unique<RecordingPaintDevice>();
    QPainter painter(device.get());
    renderer.RenderPage(painter, QSizeF(1440, 1440), page, 1);
    painter.end();
    QList<RecordingPaintDevice::Drawing> heading;
    // Column 1 lies between 2800 and 3800. The x limit leaves out the heading of column 0, and the
    // y range ends where the first data row's text would be too low to belong to the heading.
    for (const auto& text : device->Texts())
        if (text.Origin.y() >= 500 && text.Origin.y() < 500 + page.headingRise + 1 && text.Origin.x() > 2800)
            heading << text;
    ASSERT_GE(heading.size(), 2);
    QStringList lines;
    for (const auto& line : heading) {
        EXPECT_NEAR(RightEdge(line), 3800, 0.5);
        EXPECT_GE(line.Origin.x(), 2800 + ColumnLayout::TextGap - 0.5);
        lines << line.Text;
    }
    // The lines joined by spaces give the heading again, so it was broken between words and no
    // word was lost or cut.
    EXPECT_EQ(lines.join(u' '), grid.Text(0, 1));
    const auto* total = device->FindText(QStringLiteral("2000")); // the running total
    ASSERT_NE(total, nullptr);
    // The running total is the first data row, so it moves down by exactly the rise.
    EXPECT_NEAR(total->Origin.y(), 820 + page.headingRise, 0.01);
}
