/*
 * Turns grid cells into the text that a file export writes. Row 0 supplies the header names, and
 * data rows start at 1.
 */
#include "reports/ExportCells.h"

namespace ExportCells {

QString Header(const ReportGrid& grid, int column) {
    switch (grid.Kind(column)) {
    case ReportGrid::ColumnKind::Hidden:
        return QStringLiteral("プログラムID");
    case ReportGrid::ColumnKind::Rate:
        return grid.Text(0, column) + QStringLiteral("(%)");
    default:
        return grid.Text(0, column);
    }
}

bool IsExportedRow(const ReportGrid& grid, int row) {
    if (row < 1 || row >= grid.RowCount())
        return false;
    // One filled cell is enough, and a cell with blank text can still count through its number.
    for (int column = 0; column < grid.ColumnCount(); ++column)
        if (!grid.Text(row, column).isEmpty() || grid.Number(row, column))
            return true;
    return false;
}

QString Plain(const ReportGrid& grid, int row, int column) {
    // The figures are tried before the text, because the text carries display formatting: a whole
    // number first, then a percentage.
    if (const auto whole = grid.Whole(row, column))
        return QString::number(*whole);
    if (const auto percent = grid.Percent(row, column))
        return QString::number(*percent, 'f', 2);
    return grid.Text(row, column);
}

} // namespace ExportCells
