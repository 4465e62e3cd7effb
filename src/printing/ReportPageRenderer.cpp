#include "printing/ReportPageRenderer.h"

#include "printing/ColumnLayout.h"
#include "reports/ReportGrid.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

namespace {

constexpr int TwipsPerPoint = 20;
const QColor GuideLineColour(0, 255, 255);
const QColor CoverColour(255, 255, 255);
// Below the name's line the cover reaches into the next row, which is drawn over it.
constexpr int CoverExtraDepth = 250;

// In twips the pixel size of a font is its point size × 20, whatever the device.
QFont PageFont(const QString& name, int points, bool emphasised) {
    QFont font(name);
    font.setPixelSize(points * TwipsPerPoint);
    font.setItalic(emphasised);
    font.setUnderline(emphasised);
    return font;
}

class TextPen {
public:
    TextPen(QPainter& painter, const QFont& font) : Painter(painter), Metrics(font) { Painter.setFont(font); }

    void DrawAt(double left, double top, const QString& text) {
        if (!text.isEmpty())
            Painter.drawText(QPointF(left, top + Metrics.ascent()), text);
    }
    void DrawRightAligned(double right, double top, const QString& text) {
        if (!text.isEmpty())
            DrawAt(right - Metrics.horizontalAdvance(text), top, text);
    }
    double Width(const QString& text) const { return Metrics.horizontalAdvance(text); }
    double LineHeight() const { return Metrics.height(); }

private:
    QPainter& Painter;
    QFontMetricsF Metrics;
};

} // namespace

ReportPageRenderer::ReportPageRenderer(const ReportGrid& grid, PageTitles titles, QString fontName,
                                       PrintColumns columns)
    : Grid(grid), Titles(std::move(titles)), FontName(std::move(fontName)), Columns(columns) {}

bool ReportPageRenderer::CanRender(const PageGeometry& geometry, int page) const {
    return !FontName.isEmpty() && page >= 1 && page <= geometry.pageCount;
}

bool ReportPageRenderer::RenderPage(QPainter& painter, QSizeF dotsPerInch, const PageGeometry& geometry,
                                    int page, const QColor& textColour) const {
    if (!CanRender(geometry, page))
        return false;
    const ColumnLayout columns = ColumnLayout::For(Grid, Columns, geometry.printWidth);
    const int indent = ColumnLayout::Indent;

    painter.save();
    painter.scale(dotsPerInch.width() / 1440.0, dotsPerInch.height() / 1440.0);
    painter.setPen(textColour);

    {
        TextPen title(painter, PageFont(FontName, TitlePoints, true));
        title.DrawAt(indent, TitleTop, Titles.Title());
    }
    {
        TextPen indicator(painter, PageFont(FontName, BodyPoints, true));
        const QString text = QStringLiteral("(%1 / %2ページ)").arg(page).arg(geometry.pageCount);
        indicator.DrawAt(geometry.printWidth - indicator.Width(text), TitleTop, text);
    }

    TextPen body(painter, PageFont(FontName, BodyPoints, false));
    for (int column = 0; column < Grid.ColumnCount(); ++column) {
        if (column == 0)
            body.DrawAt(indent, PageGeometry::HeaderTop, Grid.Text(0, 0));
        else
            body.DrawRightAligned(indent + columns.colRight[column], PageGeometry::HeaderTop,
                                  Grid.Text(0, column));
    }

    QPen guidePen(GuideLineColour);
    guidePen.setCosmetic(true);
    guidePen.setWidth(1);
    const int last = columns.LastDrawnColumn;
    const int firstRow = (page - 1) * geometry.rowsPerPage + 1;
    int y = PageGeometry::HeaderTop;
    for (int row = firstRow, onPage = 1; last >= 0 && row < Grid.RowCount() && onPage <= geometry.rowsPerPage;
         ++row, ++onPage) {
        y += PageGeometry::RowPitch;
        body.DrawAt(indent, y, Grid.Text(row, 0));
        if (last >= 1) {
            // Hides whatever part of a long name ran past its column.
            const QPointF from(indent + columns.colRight[0], y);
            const QPointF to(geometry.paperWidth, y + body.LineHeight() + CoverExtraDepth);
            painter.fillRect(QRectF(from, to), CoverColour);
        }
        for (int column = 1; column <= last; ++column)
            body.DrawRightAligned(indent + columns.colRight[column], y, Grid.Text(row, column));
        if (onPage % 5 == 1) {
            const QPen textPen = painter.pen();
            painter.setPen(guidePen);
            const int lineY = y - GuideLineRise;
            painter.drawLine(QPointF(indent, lineY), QPointF(indent + columns.colRight[last], lineY));
            painter.setPen(textPen);
        }
    }
    painter.restore();
    return true;
}
