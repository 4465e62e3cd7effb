#pragma once

#include "reports/ViewShape.h"

#include <QVector>

class ReportGrid;

// Where the columns of a report fall on the page, in twips from the left indent.
struct ColumnLayout {
    static constexpr int Indent = 800;
    static constexpr int NameWidth = 2000;
    static constexpr int FigureWidth = 1000;

    // colRight[j]: the right edge of column j; column j spans colRight[j - 1] to colRight[j].
    QVector<int> colRight;
    // The view's key in a last column that is never drawn.
    bool ProgramLayout = false;
    // -1 when the grid has nothing to draw.
    int LastDrawnColumn = -1;

    static ColumnLayout For(const ReportGrid& grid, const PrintColumns& rules, int printWidth);
};
