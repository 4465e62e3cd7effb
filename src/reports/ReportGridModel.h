#pragma once

#include "reports/ReportGrid.h"

#include <QAbstractTableModel>

// Shows a ReportGrid in a table view: grid row 0 becomes the horizontal header, the grid's
// fixed columns the vertical header, so both stay in place while the cells scroll. Model row r
// is grid row r + 1; model column c is grid column c + the fixed column count.
class ReportGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetGrid(ReportGrid grid);
    const ReportGrid& Grid() const { return Value; }
    int FixedColumns() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    ReportGrid Value;
};
