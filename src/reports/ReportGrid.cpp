#include "reports/ReportGrid.h"

void ReportGrid::Reset(int rows, int columns, int fixedColumns) {
    Columns = columns;
    Fixed = fixedColumns;
    Cells = QVector<QVector<Cell>>(rows, QVector<Cell>(columns));
    Widths = QVector<int>(columns, 0);
    Alignments = QVector<Qt::Alignment>(columns, Qt::AlignRight | Qt::AlignVCenter);
    Heights = QVector<int>(rows, DefaultRowHeight);
    NoticeKind = Notice::Cleared;
}

int ReportGrid::AppendRow(int height) {
    Cells.append(QVector<Cell>(Columns));
    Heights.append(height);
    return RowCount() - 1;
}

QString ReportGrid::Text(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= Columns)
        return QString();
    return Cells[row][column].Text;
}

void ReportGrid::SetText(int row, int column, const QString& text) {
    if (row >= 0 && row < RowCount() && column >= 0 && column < Columns)
        Cells[row][column].Text = text;
}

std::optional<QColor> ReportGrid::Background(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= Columns)
        return std::nullopt;
    return Cells[row][column].Background;
}

void ReportGrid::SetBackground(int row, int column, const QColor& colour) {
    if (row >= 0 && row < RowCount() && column >= 0 && column < Columns)
        Cells[row][column].Background = colour;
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

bool ReportGrid::HasProgramKeyColumn() const {
    return Text(0, 0) == QStringLiteral("広告名");
}
