/*
 * Holds a report table as rows of cells, with the settings of columns and rows kept in lists
 * beside them. Reset must give the grid its shape first; AppendRow then adds rows of that width,
 * and the setters fill them. Reading a cell or setting outside the grid yields a default and
 * writing one there does nothing. ReorderRows is the exception: it indexes directly and relies on
 * its caller.
 */
#include "reports/ReportGrid.h"

// Discards all former content. Cells and Heights get the same number of rows, and Widths,
// Alignments and Kinds the same number of columns; the bounds checks of the getters and setters
// rely on these lengths agreeing.
void ReportGrid::Reset(int rows, int columns, int fixedColumns) {
    Columns = columns;
    Fixed = fixedColumns;
    Total = NoRow;
    Summaries.clear();
    Cells = QVector<QVector<Cell>>(rows, QVector<Cell>(columns));
    Widths = QVector<int>(columns, 0);
    Alignments = QVector<Qt::Alignment>(columns, Qt::AlignRight | Qt::AlignVCenter);
    Kinds = QVector<ColumnKind>(columns, ColumnKind::Text);
    Heights = QVector<int>(rows, DefaultRowHeight);
    NoticeKind = Notice::Cleared;
}

// Cells and Heights must grow together. The result is the new row's index: after a Reset with one
// row, the first call returns 1.
int ReportGrid::AppendRow(int height) {
    Cells.append(QVector<Cell>(Columns));
    Heights.append(height);
    return RowCount() - 1;
}

// order holds present row numbers and must name each row of the stretch that begins at first
// exactly once: with first 1, the order 3, 1, 2 brings row 3 up to row 1. A row named twice would
// be read after its cells had been moved out. Only cells and heights move; Total and Summaries
// stay as they are.
void ReportGrid::ReorderRows(int first, const std::vector<int>& order) {
    QVector<QVector<Cell>> cells;
    QVector<int> heights;
    cells.reserve(static_cast<qsizetype>(order.size()));
    heights.reserve(static_cast<qsizetype>(order.size()));
    for (const int row : order) {
        cells.append(std::move(Cells[row]));
        heights.append(Heights[row]);
    }
    // Written back only after all rows are collected, so that no row is overwritten before it is
    // read.
    std::move(cells.begin(), cells.end(), Cells.begin() + first);
    std::copy(heights.begin(), heights.end(), Heights.begin() + first);
}

QString ReportGrid::Text(int row, int column) const {
    return Contains(row, column) ? Cells[row][column].Text : QString();
}

void ReportGrid::SetText(int row, int column, const QString& text) {
    if (Contains(row, column))
        Cells[row][column].Text = text;
}

void ReportGrid::SetText(int row, int column, QString&& text) {
    if (Contains(row, column))
        Cells[row][column].Text = std::move(text);
}

std::optional<QColor> ReportGrid::Background(int row, int column) const {
    return Contains(row, column) ? Cells[row][column].Background : std::nullopt;
}

void ReportGrid::SetBackground(int row, int column, const QColor& colour) {
    if (Contains(row, column))
        Cells[row][column].Background = colour;
}

ReportGrid::ColumnKind ReportGrid::Kind(int column) const {
    return column >= 0 && column < Columns ? Kinds[column] : ColumnKind::Text;
}

void ReportGrid::SetColumnKind(int column, ColumnKind kind) {
    if (column >= 0 && column < Columns)
        Kinds[column] = kind;
}

std::optional<std::int64_t> ReportGrid::Whole(int row, int column) const {
    if (!Contains(row, column))
        return std::nullopt;
    // Figure holds one kind of number at a time: SetPercent replaces a whole number and SetWhole a
    // percent, so a percent cell has no Whole.
    if (const auto* value = std::get_if<std::int64_t>(&Cells[row][column].Figure))
        return *value;
    return std::nullopt;
}

void ReportGrid::SetWhole(int row, int column, std::int64_t value) {
    if (Contains(row, column))
        Cells[row][column].Figure = value;
}

std::optional<double> ReportGrid::Percent(int row, int column) const {
    if (!Contains(row, column))
        return std::nullopt;
    if (const auto* value = std::get_if<double>(&Cells[row][column].Figure))
        return *value;
    return std::nullopt;
}

void ReportGrid::SetPercent(int row, int column, double percent) {
    if (Contains(row, column))
        Cells[row][column].Figure = percent;
}

// Serves readers that do not care which kind of figure a cell holds; a cell with neither gives an
// empty result.
std::optional<double> ReportGrid::Number(int row, int column) const {
    if (const auto whole = Whole(row, column))
        return static_cast<double>(*whole);
    return Percent(row, column);
}

int ReportGrid::ColumnWidth(int column) const {
    return column >= 0 && column < Columns ? Widths[column] : 0;
}

void ReportGrid::SetColumnWidth(int column, int twips) {
    if (column >= 0 && column < Columns)
        Widths[column] = twips;
}

Qt::Alignment ReportGrid::ColumnAlignment(int column) const {
    return column >= 0 && column < Columns ? Alignments[column] : Qt::AlignRight | Qt::AlignVCenter;
}

void ReportGrid::SetColumnAlignment(int column, Qt::Alignment alignment) {
    if (column >= 0 && column < Columns)
        Alignments[column] = alignment;
}

int ReportGrid::RowHeight(int row) const {
    return row >= 0 && row < RowCount() ? Heights[row] : DefaultRowHeight;
}

void ReportGrid::SetRowHeight(int row, int twips) {
    if (row >= 0 && row < RowCount())
        Heights[row] = twips;
}

// Goes by the first header alone, not by the column kinds, so a view with this header must also
// keep ProID in its last column. On a grid without rows the text is empty and the answer is false.
bool ReportGrid::HasProgramKeyColumn() const {
    return Text(0, 0) == QStringLiteral("広告名");
}
