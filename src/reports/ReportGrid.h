#pragma once

#include <QColor>
#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// One view of the report window as a value: what the grid shows, what the printing draws, what
// the command-line tool prints, and what charts and file exports read. Sizes are in twips.
// Beside its display text, each figure cell keeps its number, so that no reader parses a
// formatted text back (an emptied zero cell still holds 0).
class ReportGrid {
public:
    enum class Notice { Cleared, Confirmed, IncludesUnconfirmed };
    // What a column holds: names and dates, whole yen, counts, click rates, or the hidden key.
    enum class ColumnKind { Text, Money, Count, Rate, Hidden };

    static constexpr int DefaultRowHeight = -1;
    static constexpr int NoRow = -1;

    void Reset(int rows, int columns, int fixedColumns);
    // Appends a data row of the view's height (250 twips) and returns its number.
    int AppendRow(int height = 250);
    // Puts the rows from first on in the order given: the row order[i] becomes row first + i.
    // order holds each of those rows once.
    void ReorderRows(int first, const std::vector<int>& order);

    int RowCount() const { return static_cast<int>(Cells.size()); }
    int ColumnCount() const { return Columns; }
    int FixedColumns() const { return Fixed; }

    QString Text(int row, int column) const;
    void SetText(int row, int column, const QString& text);
    void SetText(int row, int column, QString&& text);
    std::optional<QColor> Background(int row, int column) const;
    void SetBackground(int row, int column, const QColor& colour);

    ColumnKind Kind(int column) const; // Text for a column out of range
    void SetColumnKind(int column, ColumnKind kind);
    static bool IsFigure(ColumnKind kind) {
        return kind == ColumnKind::Money || kind == ColumnKind::Count || kind == ColumnKind::Rate;
    }

    // The exact number of a money or count cell.
    std::optional<std::int64_t> Whole(int row, int column) const;
    void SetWhole(int row, int column, std::int64_t value);
    // A click rate cell's percent, as its text shows it (1.25 for "1.25%").
    std::optional<double> Percent(int row, int column) const;
    void SetPercent(int row, int column, double percent);
    // Either of the two, for a reader that draws rather than counts; empty for a cell without one.
    std::optional<double> Number(int row, int column) const;

    // The row of a running total over the other rows (これまでの累計), or NoRow.
    int TotalRow() const { return Total; }
    void SetTotalRow(int row) { Total = row; }
    // Rows that sum other rows (the running total, a year's total, several months in one), which a
    // chart of the rows leaves out.
    void SetSummaryRow(int row) { Summaries.append(row); }
    bool IsSummaryRow(int row) const { return row == Total || Summaries.contains(row); }

    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int twips);
    Qt::Alignment ColumnAlignment(int column) const;
    void SetColumnAlignment(int column, Qt::Alignment alignment);
    int RowHeight(int row) const; // DefaultRowHeight: the grid's own height
    void SetRowHeight(int row, int twips);

    // Cell (0, 0) reading "広告名" marks the hidden last column that holds ProID.
    bool HasProgramKeyColumn() const;

    Notice NoticeKind = Notice::Cleared;

private:
    struct Cell {
        QString Text;
        std::optional<QColor> Background;
        std::variant<std::monostate, std::int64_t, double> Figure;
    };

    bool Contains(int row, int column) const {
        return row >= 0 && row < RowCount() && column >= 0 && column < Columns;
    }

    int Columns = 0;
    int Fixed = 0;
    int Total = NoRow;
    QVector<int> Summaries;
    QVector<QVector<Cell>> Cells;
    QVector<int> Widths;
    QVector<Qt::Alignment> Alignments;
    QVector<ColumnKind> Kinds;
    QVector<int> Heights;
};
