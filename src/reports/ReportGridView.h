#pragma once

#include "reports/ReportGrid.h"

#include <QTableView>

class ReportGridModel;

// The report grid of the report window: shows one ReportGrid at a time with its widths,
// heights, colours and fixed column, and speaks in grid rows (row 0 is the header row, the
// top row is the first data row shown under it).
class ReportGridView : public QTableView {
    Q_OBJECT

public:
    explicit ReportGridView(QWidget* parent = nullptr);

    void ShowGrid(ReportGrid grid);
    const ReportGrid& Grid() const;

    int TopRow() const;
    // False, and no change, when the grid has no such data row. A row the grid cannot bring
    // to the top (too near the end) scrolls as far as the grid allows.
    bool SetTopRow(int row);

signals:
    // A click, with the grid row under the pointer: 0 for the header row, -1 for no row; also
    // a row that the arrow keys move to.
    void Clicked(int row);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintCorner();
    // What the texts of the fixed column need, margins included, in pixels.
    int FixedColumnTextWidth() const;
    // What the widest figure of a grid column needs, margins included, in pixels.
    int FigureTextWidth(int gridColumn) const;

    ReportGridModel* Model;
    QWidget* Corner = nullptr;
    int DefaultRowHeight = 0;
};
