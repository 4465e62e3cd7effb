#include "reports/ReportGridModel.h"

#include <QBrush>
#include <algorithm>

void ReportGridModel::SetGrid(ReportGrid grid) {
    // The reset pair makes attached views drop their indexes and read the counts again, so the
    // grid may change size only between the two calls.
    beginResetModel();
    Value = std::move(grid);
    endResetModel();
}

int ReportGridModel::FixedColumns() const {
    // One fixed column is all the views use; the vertical header can show only one.
    return std::clamp(Value.FixedColumns(), 0, std::min(1, Value.ColumnCount()));
}

// A table has no child rows, so a valid parent gives 0. A grid of 12 rows gives 11, and an empty
// one 0 rather than -1.
int ReportGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(Value.RowCount() - 1, 0);
}

int ReportGridModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // Columns of no width at the end hold the grid's keys (a program's ProID): they are read
    // from the grid value, never shown, and not offered to a screen reader as columns.
    int shown = Value.ColumnCount();
    while (shown > FixedColumns() && Value.ColumnWidth(shown - 1) <= 0)
        --shown;
    return shown - FixedColumns();
}

QVariant ReportGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const int row = index.row() + 1;
    const int column = index.column() + FixedColumns();
    switch (role) {
    case Qt::DisplayRole:
        return Value.Text(row, column);
    case Qt::BackgroundRole:
        if (const auto colour = Value.Background(row, column))
            return QBrush(*colour);
        return QVariant();
    case Qt::TextAlignmentRole:
        return static_cast<int>(Value.ColumnAlignment(column).toInt());
    default:
        return QVariant();
    }
}

QVariant ReportGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount())
            return QVariant();
        if (role == Qt::DisplayRole)
            return Value.Text(0, section + FixedColumns());
        return QVariant();
    }
    // Without a fixed column, grid column 0 is an ordinary cell column and must not appear as row
    // headings too.
    if (section < 0 || section >= rowCount() || FixedColumns() == 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return Value.Text(section + 1, 0);
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Value.ColumnAlignment(0).toInt());
    return QVariant();
}

Qt::ItemFlags ReportGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
