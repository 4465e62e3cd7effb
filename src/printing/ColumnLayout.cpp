#include "printing/ColumnLayout.h"

#include "reports/ReportGrid.h"

#include <algorithm>
#include <cmath>

namespace {

int Widest(const ReportGrid& grid, int column, int firstRow, const ColumnLayout::Measure& measure) {
    double widest = 0;
    for (int row = firstRow; row < grid.RowCount(); ++row)
        widest = std::max(widest, measure(grid.Text(row, column)));
    return static_cast<int>(std::ceil(widest));
}

} // namespace

QVector<int> ColumnLayout::RightEdges(int band) const {
    QVector<int> edges(Widths.size(), 0);
    if (Widths.isEmpty())
        return edges;
    edges[0] = Widths[0];
    if (band < 0 || band >= Bands.size())
        return edges;
    int right = Widths[0];
    for (int column = Bands[band].First; column <= Bands[band].Last; ++column) {
        right += Widths[column];
        edges[column] = right;
    }
    return edges;
}

ColumnLayout ColumnLayout::For(const ReportGrid& grid, const PrintColumns& rules, int printWidth,
                               const Measure& measure) {
    ColumnLayout layout;
    const int columns = grid.ColumnCount();
    layout.ProgramLayout = rules.HiddenLastColumn;
    layout.LastDrawnColumn = layout.ProgramLayout ? columns - 2 : columns - 1;
    if (columns <= 0)
        return layout;

    layout.Widths = QVector<int>(columns, 0);
    // Every further column: its widest text and a gap, at least the page's figure width. A text
    // column other than the first keeps to the grid's own width for it, and is clipped there.
    int others = 0;
    for (int column = 1; column <= layout.LastDrawnColumn; ++column) {
        int width = std::max(FigureWidth, Widest(grid, column, 1, measure) + TextGap);
        if (!ReportGrid::IsFigure(grid.Kind(column)) && grid.ColumnWidth(column) > 0)
            width = std::min(width, std::max(FigureWidth, grid.ColumnWidth(column)));
        layout.Widths[column] = width;
        others += width;
    }
    const int room = printWidth - Indent;
    int first = NameWidth;
    if (rules.First == PrintColumns::FirstColumn::FromTexts)
        first = std::max(NameWidth, Widest(grid, 0, 0, measure) + TextGap);
    else if (rules.First == PrintColumns::FirstColumn::Stretched)
        first = std::max(NameWidth, room - others); // gives back what wider figures take
    layout.Widths[0] = first;

    // Bands: as many columns as fit beside the first, one at least.
    for (int column = 1; column <= layout.LastDrawnColumn;) {
        Band band{column, column};
        int used = first + layout.Widths[column];
        while (band.Last + 1 <= layout.LastDrawnColumn && used + layout.Widths[band.Last + 1] <= room)
            used += layout.Widths[++band.Last];
        layout.Bands.append(band);
        column = band.Last + 1;
    }
    return layout;
}
