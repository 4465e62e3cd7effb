#include "reports/ReportGridView.h"

#include "platform/Twips.h"
#include "reports/ReportGridModel.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <algorithm>
#include <cmath>

ReportGridView::ReportGridView(QWidget* parent) : QTableView(parent), Model(new ReportGridModel(this)) {
    setModel(Model);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionsClickable(true);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    DefaultRowHeight = verticalHeader()->defaultSectionSize();
    verticalHeader()->setDefaultSectionSize(Twips::ToPixels(250));
    verticalHeader()->hide();

    // The fixed column's header text sits in the corner above the vertical header.
    Corner = findChild<QAbstractButton*>();
    if (Corner)
        Corner->installEventFilter(this);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { emit Clicked(0); });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit Clicked(section + 1); });
}

void ReportGridView::ShowGrid(ReportGrid grid) {
    // The headers keep their section sizes and hidden flags across a model reset; passing
    // through an empty grid drops them, so that each view starts from the default sizes.
    Model->SetGrid(ReportGrid());
    Model->SetGrid(std::move(grid));
    const ReportGrid& shown = Model->Grid();
    const int fixed = Model->FixedColumns();
    for (int column = 0; column < Model->columnCount(); ++column) {
        const int twips = shown.ColumnWidth(column + fixed);
        setColumnHidden(column, twips <= 0);
        if (twips <= 0)
            continue;
        int pixels = Twips::ToPixels(twips);
        if (ReportGrid::IsFigure(shown.Kind(column + fixed)))
            pixels = std::max(pixels, FigureTextWidth(column + fixed));
        setColumnWidth(column, pixels);
    }
    for (int row = 0; row < Model->rowCount(); ++row) {
        const int twips = shown.RowHeight(row + 1);
        const int pixels = twips == ReportGrid::DefaultRowHeight ? DefaultRowHeight : Twips::ToPixels(twips);
        if (pixels != verticalHeader()->defaultSectionSize())
            setRowHeight(row, pixels);
    }
    if (fixed > 0) {
        verticalHeader()->setFixedWidth(
            std::max(Twips::ToPixels(shown.ColumnWidth(0)), FixedColumnTextWidth()));
        verticalHeader()->show();
    } else {
        verticalHeader()->hide();
    }
    updateGeometries();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

int ReportGridView::FixedColumnTextWidth() const {
    // The designed width fits a date in the design's font; the substitute font's figures are
    // wider, and a date cut at its last digit would name the wrong day.
    const QHeaderView* header = verticalHeader();
    const QFontMetrics metrics(header->font());
    int widest = 0;
    for (int row = 0; row < Model->Grid().RowCount(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(Model->Grid().Text(row, 0)));
    // The margins either side of the text, and the section's dividing line.
    return widest + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 1;
}

int ReportGridView::FigureTextWidth(int gridColumn) const {
    // The grid never elides: a figure wider than its designed column in the substitute font
    // would lose its leading digits without a sign, so the column grows to the widest one.
    // Fractional advances, rounded up as the text layout rounds its own bounds.
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (int row = 1; row < Model->Grid().RowCount(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(Model->Grid().Text(row, gridColumn)));
    // The item's text margins either side, as the style draws them, and the grid line.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int cells = static_cast<int>(std::ceil(widest)) + 2 * margin + (showGrid() ? 1 : 0);
    // A heading longer than its figures (a service's name over its column) is not cut either.
    const QFontMetricsF headerMetrics(horizontalHeader()->font());
    const int headerMargin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    const int heading =
        static_cast<int>(std::ceil(headerMetrics.horizontalAdvance(Model->Grid().Text(0, gridColumn)))) +
        2 * headerMargin + 1;
    return std::max(cells, heading);
}

const ReportGrid& ReportGridView::Grid() const {
    return Model->Grid();
}

int ReportGridView::TopRow() const {
    return verticalScrollBar()->value() + 1;
}

bool ReportGridView::SetTopRow(int row) {
    if (row < 1 || row >= Model->Grid().RowCount())
        return false;
    verticalScrollBar()->setValue(row - 1);
    return true;
}

void ReportGridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const int row = rowAt(event->position().toPoint().y());
    emit Clicked(row >= 0 ? row + 1 : -1);
}

void ReportGridView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    // A cell reached from the keyboard is taken as a click on it, so the detail follows.
    const QModelIndex now = currentIndex();
    if (now.isValid() && now != before) {
        emit clicked(now);
        if (now.row() != before.row())
            emit Clicked(now.row() + 1);
    }
}

bool ReportGridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Corner && event->type() == QEvent::Paint && Model->FixedColumns() > 0) {
        PaintCorner();
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void ReportGridView::PaintCorner() {
    QStylePainter painter(Corner);
    QStyleOptionHeader option;
    option.initFrom(Corner);
    // The corner button is disabled so that it selects nothing; its text is drawn as enabled.
    option.state |= QStyle::State_Enabled | QStyle::State_Raised;
    option.palette.setCurrentColorGroup(QPalette::Active);
    option.rect = Corner->rect();
    option.text = Model->Grid().Text(0, 0);
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.position = QStyleOptionHeader::OnlyOneSection;
    painter.drawControl(QStyle::CE_Header, option);
}
