/*
 * Builds small ReportGrids whose texts are fixed, counted up or handed in by the caller, so a test
 * can look for an exact figure on a printed page. Each builder resets the grid to its fixed rows,
 * sets the column kinds and then appends data rows, filling them by the index AppendRow returns.
 * ColumnsFor reads the finished grid's last column to pick the matching print rules.
 */
#include "SampleGrids.h"

#include <QStringList>

namespace SampleGrids {

ReportGrid MonthTotals(int periods) {
    ReportGrid grid;
    grid.Reset(2, 2, 0);
    grid.SetText(0, 0, QStringLiteral("年月"));
    grid.SetText(0, 1, QStringLiteral("合計(円)"));
    grid.SetColumnKind(1, ReportGrid::ColumnKind::Money);
    grid.SetText(1, 0, QStringLiteral("これまでの累計"));
    // The total agrees with the rows below it: three periods of "1,000" give "3000", written
    // without a thousands separator.
    grid.SetText(1, 1, QString::number(periods * 1000));
    for (int period = 0; period < periods; ++period) {
        const int row = grid.AppendRow();
        grid.SetText(row, 0, QStringLiteral("2005年%1月").arg(period + 1, 2, 10, QLatin1Char('0')));
        grid.SetText(row, 1, QStringLiteral("1,000"));
    }
    return grid;
}

ReportGrid DayByProgram(int programs) {
    const QStringList headers{QStringLiteral("広告名"),     QStringLiteral("今月確定"),
                              QStringLiteral("昨日売上"),   QStringLiteral("未確定累計"),
                              QStringLiteral("個数"),       QStringLiteral("Read"),
                              QStringLiteral("クリック数"), QStringLiteral("表示回数"),
                              QStringLiteral("クリック率"), QString()};
    ReportGrid grid;
    grid.Reset(1, static_cast<int>(headers.size()), 0);
    for (int column = 0; column < headers.size(); ++column)
        grid.SetText(0, column, headers.at(column));
    for (int column = 1; column <= 7; ++column)
        grid.SetColumnKind(column,
                           column <= 3 ? ReportGrid::ColumnKind::Money : ReportGrid::ColumnKind::Count);
    grid.SetColumnKind(8, ReportGrid::ColumnKind::Rate);
    grid.SetColumnKind(9, ReportGrid::ColumnKind::Hidden);
    for (int program = 1; program <= programs; ++program) {
        const int row = grid.AppendRow();
        grid.SetText(row, 0, QStringLiteral("Program %1").arg(row));
        // The digits name the cell: row 12, column 3 reads "12,003".
        for (int column = 1; column <= 7; ++column)
            grid.SetText(row, column, QStringLiteral("%1,00%2").arg(row).arg(column));
        grid.SetText(row, 8, QStringLiteral("1.25%"));
        grid.SetText(row, 9, QStringLiteral("P%1").arg(row));
    }
    return grid;
}

ReportGrid ProgramTotals(const QStringList& names, const QStringList& totals) {
    ReportGrid grid;
    grid.Reset(1, 3, 0);
    grid.SetText(0, 0, QStringLiteral("広告名"));
    grid.SetText(0, 1, QStringLiteral("合計(円)"));
    grid.SetColumnKind(1, ReportGrid::ColumnKind::Money);
    grid.SetColumnKind(2, ReportGrid::ColumnKind::Hidden);
    for (int index = 0; index < names.size(); ++index) {
        const int row = grid.AppendRow();
        grid.SetText(row, 0, names.at(index));
        // The row count comes from names; value() gives an empty text where totals is the shorter
        // list.
        grid.SetText(row, 1, totals.value(index));
        grid.SetText(row, 2, QString::number(row));
    }
    return grid;
}

PrintColumns ColumnsFor(const ReportGrid& grid) {
    // Needs a grid with at least one column. Data rows play no part, so DayByProgram(0) gives the
    // same rules as a full grid.
    if (grid.Kind(grid.ColumnCount() - 1) == ReportGrid::ColumnKind::Hidden)
        return {PrintColumns::FirstColumn::Stretched, true};
    return {};
}

} // namespace SampleGrids
