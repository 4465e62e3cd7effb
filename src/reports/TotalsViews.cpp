/*
 * Builds two report grids from the store's totals, one row per period and one row per program.
 * Both lay out the header and columns first, then append a shaded row per query result, setting
 * each sum twice: as formatted text for display and as a whole number for exports and charts. A
 * query without rows leaves no figures and no Confirmed notice.
 */
#include "reports/TotalsViews.h"

#include "reports/ReportFormats.h"
#include "store/SqliteStatement.h"

namespace ReportViews {

namespace {

// Shading follows the grid's row number, header included. Month rows start at 2, so the first is
// shaded; program rows start at 1, so the first is plain.
int AppendShadedRow(ReportGrid& grid, int shadedColumns) {
    const int row = grid.AppendRow();
    if (row % 2 == 0) {
        for (int column = 0; column < shadedColumns; ++column)
            grid.SetBackground(row, column, ReportFormats::EvenRowShade);
    }
    return row;
}

} // namespace

ReportGrid BuildMonthTotalsView(StoreDb& store) {
    SqliteStatement periods(SqliteHandle(store), "SELECT YMName, Total FROM QRYMTotal");
    ReportGrid grid;
    // Row 1 is reserved for the running total, which is known only after the last period has been
    // read.
    grid.Reset(2, 2, 0);
    grid.SetText(0, 0, QStringLiteral("年月"));
    grid.SetText(0, 1, QStringLiteral("合計(円)"));
    grid.SetColumnWidth(0, 1500);
    grid.SetColumnWidth(1, 1000);
    grid.SetColumnAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    grid.SetColumnKind(1, ReportGrid::ColumnKind::Money);

    // Each period's total fits 32 bits, but their sum need not: it is summed in 64 bits and
    // shown as the true figure rather than wrapping into a wrong one.
    std::int64_t grandTotal = 0;
    bool any = false;
    while (periods.Next()) {
        any = true;
        const std::int64_t total = periods.Integer(1);
        const int row = AppendShadedRow(grid, 2);
        grid.SetText(row, 0, periods.Text(0));
        grid.SetText(row, 1, ReportFormats::Money(total));
        grid.SetWhole(row, 1, total);
        grandTotal += total;
    }
    // Tests for rows rather than for a sum other than zero, so periods that add up to 0 still get
    // their total row.
    if (any) {
        grid.SetText(1, 0, QStringLiteral("これまでの累計"));
        grid.SetText(1, 1, ReportFormats::Money(grandTotal));
        grid.SetWhole(1, 1, grandTotal);
        // The workbook export finds the row to embolden through this number, not through the
        // yellow backgrounds.
        grid.SetTotalRow(1);
        grid.SetBackground(1, 0, ReportFormats::TotalRowYellow);
        grid.SetBackground(1, 1, ReportFormats::TotalRowYellow);
        grid.NoticeKind = ReportGrid::Notice::Confirmed;
    }
    return grid;
}

ReportGrid BuildProgramTotalsView(StoreDb& store) {
    SqliteStatement programs(SqliteHandle(store), "SELECT ProName, Total, ProID FROM QRADTotal");
    ReportGrid grid;
    // Only the header row exists at first, as this view has no total row.
    grid.Reset(1, 3, 0);
    // HasProgramKeyColumn recognises the view by this exact heading; changing it here alone would
    // hide the key column from its readers.
    grid.SetText(0, 0, QStringLiteral("広告名"));
    grid.SetText(0, 1, QStringLiteral("合計(円)"));
    grid.SetColumnWidth(0, 5000);
    grid.SetColumnWidth(1, 1000);
    grid.SetColumnWidth(2, 0);
    grid.SetColumnAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    grid.SetColumnKind(1, ReportGrid::ColumnKind::Money);
    grid.SetColumnKind(2, ReportGrid::ColumnKind::Hidden);

    while (programs.Next()) {
        const int row = AppendShadedRow(grid, 2);
        grid.SetText(row, 0, programs.Text(0));
        const std::int64_t total = programs.Integer(1);
        grid.SetText(row, 1, ReportFormats::Money(total));
        grid.SetWhole(row, 1, total);
        // The key goes in as text without a number; the shading above covers just the two visible
        // columns.
        grid.SetText(row, 2, programs.Text(2));
        grid.NoticeKind = ReportGrid::Notice::Confirmed;
    }
    return grid;
}

} // namespace ReportViews
