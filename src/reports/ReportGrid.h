#pragma once

#include <QColor>
#include <QString>
#include <QVector>
#include <optional>

// One view of the report window as a value: what the grid shows, what the printing draws
// and what the command-line tool prints. Sizes are in twips.
class ReportGrid {
public:
    enum class Notice { Cleared, Confirmed, IncludesUnconfirmed };

    static constexpr int DefaultRowHeight = -1;

    void Reset(int rows, int columns, int fixedColumns);
    // Appends a data row of the view's height (250 twips) and returns its number.
    int AppendRow(int height = 250);

    int RowCount() const { return static_cast<int>(Cells.size()); }
    int ColumnCount() const { return Columns; }
    int FixedColumns() const { return Fixed; }

    QString Text(int row, int column) const;
    void SetText(int row, int column, const QString& text);
    std::optional<QColor> Background(int row, int column) const;
    void SetBackground(int row, int column, const QColor& colour);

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
    };

    int Columns = 0;
    int Fixed = 0;
    QVector<QVector<Cell>> Cells;
    QVector<int> Widths;
    QVector<Qt::Alignment> Alignments;
    QVector<int> Heights;
};
