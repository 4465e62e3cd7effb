#pragma once

#include <QRectF>

// Where the printer can put ink, as it reports it: the whole sheet and the printable area in
// device pixels (the printable area positioned on the sheet) and the resolution of each axis.
struct PageFrame {
    QRectF PaperPixels;
    QRectF PrintablePixels;
    double DotsPerInchX = 0;
    double DotsPerInchY = 0;
};

// The page in twips, measured from the printer; drawing starts at the printable area's corner.
struct PageGeometry {
    int offsetX = 0;
    int offsetY = 0;
    int marginRight = 0; // at least 10 mm, so the table never ends at the very edge of the paper
    int marginBottom = 0;
    int paperWidth = 0;
    int paperHeight = 0;
    int printWidth = 0;
    int printHeight = 0;
    int rowsPerPage = 0;
    int pageCount = 0;
    // The true printable width, before the right margin is raised: the preview canvas covers it.
    int canvasWidth = 0;
    // Set by the renderer for a grid: the rows' drop below headings of several lines, and how many
    // pages the columns take across (each band of columns on pages of its own).
    int headingRise = 0;
    int columnBands = 1;

    static constexpr int MinimumRightMargin = 567;
    static constexpr int HeaderTop = 500;
    static constexpr int RowPitch = 320;

    // dataRows: the grid's rows below its header row.
    static PageGeometry Measure(const PageFrame& frame, int dataRows);
    static int PageCountFor(int dataRows, int rowsPerPage);
    static int RoundHalfToEven(double twips);
};
