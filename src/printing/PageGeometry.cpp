/*
 * Converts the printer's pixel rectangles to twips, 1440 to the inch, derives the margins and the
 * printable area from them, and divides the height into rows and pages. Lengths stay fractional
 * until the offsets, paper size and margins are rounded; the rest is whole-number arithmetic on
 * those results.
 */
#include "printing/PageGeometry.h"

#include <cmath>

namespace {

double PixelsToTwips(double pixels, double dotsPerInch) {
    return pixels * 1440.0 / dotsPerInch;
}

} // namespace

// 2.5 gives 2 and 3.5 gives 4. Because floor goes downwards, the fraction is also right below
// zero: -1.5 splits into -2 and 0.5 and gives -2.
int PageGeometry::RoundHalfToEven(double twips) {
    const double lower = std::floor(twips);
    const double fraction = twips - lower;
    double rounded = lower;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0))
        rounded = lower + 1.0;
    return static_cast<int>(rounded);
}

int PageGeometry::PageCountFor(int dataRows, int rowsPerPage) {
    // A sheet too small for a single row holds no page at all rather than dividing by zero.
    if (dataRows <= 0 || rowsPerPage <= 0)
        return 0;
    // Rounds up, so a part-filled last page counts: 41 rows at 20 a page give 60 / 20 = 3.
    return (dataRows + rowsPerPage - 1) / rowsPerPage;
}

PageGeometry PageGeometry::Measure(const PageFrame& frame, int dataRows) {
    const double dpiX = frame.DotsPerInchX;
    const double dpiY = frame.DotsPerInchY;
    const double physicalOffsetX =
        PixelsToTwips(frame.PrintablePixels.left() - frame.PaperPixels.left(), dpiX);
    const double physicalOffsetY = PixelsToTwips(frame.PrintablePixels.top() - frame.PaperPixels.top(), dpiY);
    const double physicalWidth = PixelsToTwips(frame.PaperPixels.width(), dpiX);
    const double physicalHeight = PixelsToTwips(frame.PaperPixels.height(), dpiY);
    const double printableWidth = PixelsToTwips(frame.PrintablePixels.width(), dpiX);
    const double printableHeight = PixelsToTwips(frame.PrintablePixels.height(), dpiY);

    PageGeometry page;
    page.offsetX = RoundHalfToEven(physicalOffsetX);
    page.offsetY = RoundHalfToEven(physicalOffsetY);
    page.paperWidth = RoundHalfToEven(physicalWidth);
    page.paperHeight = RoundHalfToEven(physicalHeight);
    // What remains of the sheet to the right of the printable area.
    page.marginRight = RoundHalfToEven(physicalWidth - (printableWidth + physicalOffsetX));
    page.marginBottom = RoundHalfToEven(physicalHeight - (printableHeight + physicalOffsetY));
    // Has to be taken before the right margin is raised below; printWidth is taken after it.
    page.canvasWidth = page.paperWidth - page.offsetX - page.marginRight;
    if (page.marginRight < MinimumRightMargin)
        page.marginRight = MinimumRightMargin;
    page.printHeight = page.paperHeight - page.offsetY - page.marginBottom;
    page.printWidth = page.paperWidth - page.offsetX - page.marginRight;
    // One pitch is set aside for the header row. A printHeight of 16000 gives 15180 / 320 = 47
    // rows, the remainder being dropped.
    page.rowsPerPage = (page.printHeight - HeaderTop - RowPitch) / RowPitch;
    page.pageCount = PageCountFor(dataRows, page.rowsPerPage);
    return page;
}
