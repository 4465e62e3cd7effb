#pragma once

#include "reports/ViewShape.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class ReportGrid;

// Where the columns of a report fall on the page, in twips from the left indent. A figure column
// is as wide as its widest figure needs, so that no digit is ever hidden; the columns that do not
// fit the page's width continue on the following pages (bands), each band after the first column.
struct ColumnLayout {
    static constexpr int Indent = 800;
    static constexpr int NameWidth = 2000;
    static constexpr int FigureWidth = 1000;
    // Room between a column's widest text and the column before it.
    static constexpr int TextGap = 60;

    // The width of a text in the body font, in twips.
    using Measure = std::function<double(const QString& text)>;

    // Column widths; 0 for the hidden key column.
    QVector<int> Widths;
    // The view's key in a last column that is never drawn.
    bool ProgramLayout = false;
    // -1 when the grid has nothing to draw.
    int LastDrawnColumn = -1;
    // The columns after the first that each band of pages shows, first and last.
    struct Band {
        int First;
        int Last;
    };
    QVector<Band> Bands;

    // colRight[j] of the columns of a band: the right edge of column j; column j spans from the
    // right edge of the column before it on the page. Column 0 always comes first.
    QVector<int> RightEdges(int band) const;
    int BandCount() const { return std::max(1, static_cast<int>(Bands.size())); }

    static ColumnLayout For(const ReportGrid& grid, const PrintColumns& rules, int printWidth,
                            const Measure& measure);
};
