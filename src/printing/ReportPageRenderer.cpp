/*
 * Lays out and draws report pages in twips. Paginate turns a measured page into rows per page,
 * column bands and a page count, and RenderPage later splits a page number back into a band and a
 * block of rows with those same figures. Both compute the column layout afresh from printWidth, so
 * RenderPage needs a geometry that came from Paginate with the same grid, font and column rules.
 * Headings are wrapped by HeadingLines, and HeadingRise gives the extra height that both methods
 * must allow for.
 */
#include "printing/ReportPageRenderer.h"

#include "printing/ColumnLayout.h"
#include "reports/ReportGrid.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace {

constexpr int TwipsPerPoint = 20;
const QColor GuideLineColour(0, 255, 255);

// In twips the pixel size of a font is its point size × 20, whatever the device.
QFont PageFont(const QString& name, int points, bool emphasised) {
    QFont font(name);
    font.setPixelSize(points * TwipsPerPoint);
    font.setItalic(emphasised);
    font.setUnderline(emphasised);
    return font;
}

// Pairs the painter's font with metrics of the same font. Constructing one changes the painter's
// font and nothing sets it back, so of several pens on one painter only the newest draws with the
// font it measures.
class TextPen {
public:
    TextPen(QPainter& painter, const QFont& font) : Painter(painter), Metrics(font) { Painter.setFont(font); }

    // drawText places the baseline, so the ascent is added to make top the upper edge of the line.
    void DrawAt(double left, double top, const QString& text) {
        if (!text.isEmpty())
            Painter.drawText(QPointF(left, top + Metrics.ascent()), text);
    }
    void DrawRightAligned(double right, double top, const QString& text) {
        if (!text.isEmpty())
            DrawAt(right - Metrics.horizontalAdvance(text), top, text);
    }
    double Width(const QString& text) const { return Metrics.horizontalAdvance(text); }
    double LineSpacing() const { return Metrics.lineSpacing(); }
    // The text as it fits the width: whole, or cut with "…" so that the cut shows.
    QString Fitted(const QString& text, double width) const {
        return Metrics.horizontalAdvance(text) <= width ? text
                                                        : Metrics.elidedText(text, Qt::ElideRight, width);
    }

private:
    QPainter& Painter;
    QFontMetricsF Metrics;
};

} // namespace

ReportPageRenderer::ReportPageRenderer(const ReportGrid& grid, PageTitles titles, QString fontName,
                                       PrintColumns columns)
    : Grid(grid), Titles(std::move(titles)), FontName(std::move(fontName)), Columns(columns) {}

// A pageCount of 0 refuses each page number, since no page is both at least 1 and at most 0.
bool ReportPageRenderer::CanRender(const PageGeometry& geometry, int page) const {
    return !FontName.isEmpty() && page >= 1 && page <= geometry.pageCount;
}

ColumnLayout ReportPageRenderer::Layout(int printWidth) const {
    const QFontMetricsF metrics(PageFont(FontName, BodyPoints, false));
    return ColumnLayout::For(Grid, Columns, printWidth,
                             [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
}

// Fills a line character by character until the next one would exceed the width. With room for
// seven equal characters, "Total cost" grows to "Total c"; the "o" no longer fits, so "Total" is
// stored and "c" carries on into "cost".
QStringList ReportPageRenderer::HeadingLines(const QString& text, double width) const {
    const QFontMetricsF metrics(PageFont(FontName, BodyPoints, false));
    QStringList lines;
    QString line;
    for (const QChar character : text) {
        // An empty line takes its first character even when that alone is too wide, so a very
        // narrow column still makes progress and yields no empty lines.
        if (!line.isEmpty() && metrics.horizontalAdvance(line + character) > width) {
            // At a space when the line has one, so that a word stays whole.
            const qsizetype space = line.lastIndexOf(u' ');
            if (space > 0) {
                lines << line.left(space);
                line = line.mid(space + 1);
            } else {
                // A word without a space is cut where it stops fitting, and the current character
                // opens the next line.
                lines << line;
                line.clear();
            }
        }
        // A line never begins with the space it was broken at.
        if (!line.isEmpty() || character != u' ')
            line += character;
    }
    // An empty or all-space heading still gives one empty line, so the line counts of the callers
    // start at 1.
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

// The height that the tallest heading needs beyond its first line. It looks at the columns of all
// bands, not just one, so rows start at the same height on each page and one rowsPerPage serves
// them all.
int ReportPageRenderer::HeadingRise(const ColumnLayout& layout) const {
    if (FontName.isEmpty())
        return 0;
    qsizetype most = 1;
    for (int column = 0; column <= layout.LastDrawnColumn; ++column)
        most = std::max(most, HeadingLines(Grid.Text(0, column), HeadingRoom(layout, column)).size());
    const QFontMetricsF metrics(PageFont(FontName, BodyPoints, false));
    return static_cast<int>(std::ceil((most - 1) * metrics.lineSpacing()));
}

// The first column is drawn from its left edge and may use its full width; the others give up the
// gap that separates them from the column before.
double ReportPageRenderer::HeadingRoom(const ColumnLayout& layout, int column) {
    return layout.Widths.value(column) - (column == 0 ? 0 : ColumnLayout::TextGap);
}

PageGeometry ReportPageRenderer::Paginate(PageGeometry geometry, int dataRows) const {
    if (FontName.isEmpty())
        return geometry;
    const ColumnLayout layout = Layout(geometry.printWidth);
    geometry.headingRise = HeadingRise(layout);
    geometry.columnBands = layout.BandCount();
    // One extra row pitch is taken off because the first row starts a full pitch below the
    // heading. A printHeight of 15000 with no rise gives 14180 / 320 = 44 rows; a rise of 420
    // leaves 13760 / 320 = 43.
    geometry.rowsPerPage =
        (geometry.printHeight - PageGeometry::HeaderTop - geometry.headingRise - PageGeometry::RowPitch) /
        PageGeometry::RowPitch;
    // Each block of rows is repeated once for each band: two blocks across three bands make six
    // pages.
    geometry.pageCount = PageGeometry::PageCountFor(dataRows, geometry.rowsPerPage) * geometry.columnBands;
    return geometry;
}

bool ReportPageRenderer::RenderPage(QPainter& painter, QSizeF dotsPerInch, const PageGeometry& geometry,
                                    int page, const QColor& textColour) const {
    if (!CanRender(geometry, page))
        return false;
    const ColumnLayout columns = Layout(geometry.printWidth);
    const int indent = ColumnLayout::Indent;
    // Pages in reading order: across the bands of columns, then down to the next rows.
    const int bands = std::max(1, geometry.columnBands);
    // Both results count from 0. With three bands, page 5 gives band 4 % 3 = 1 and row block 4 / 3
    // = 1, the second band of the second block.
    const int band = (page - 1) % bands;
    const int rowPage = (page - 1) / bands;
    const QVector<int> right = columns.RightEdges(band);
    QList<int> drawn;
    if (columns.LastDrawnColumn >= 0)
        drawn << 0;
    // A grid whose only drawn column is the first has no bands, and its page then shows that
    // column alone.
    if (band < columns.Bands.size()) {
        for (int column = columns.Bands[band].First; column <= columns.Bands[band].Last; ++column)
            drawn << column;
    }

    painter.save();
    // There are 1440 twips to an inch, so at 96 dots per inch a twip is 1/15 pixel. The
    // surrounding save and restore keep the scale from multiplying when several pages share one
    // painter.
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

    // Created after the title and indicator pens, because its font has to stay set for the
    // headings and all the rows.
    TextPen body(painter, PageFont(FontName, BodyPoints, false));
    // Headings too wide for their column wrap within it, their last lines on one level.
    const int rise = HeadingRise(columns);
    // Recovers the line count from the rounded-up rise. With a line spacing of 209.4, three lines
    // give a rise of 419; 419 / 209.4 rounds to 2, plus 1 is 3.
    const int headingLines = 1 + static_cast<int>(std::lround(rise / body.LineSpacing()));
    for (const int column : drawn) {
        const QStringList lines = HeadingLines(Grid.Text(0, column), HeadingRoom(columns, column));
        // Shorter headings start lower: where the tallest has three lines, a heading of one line
        // is moved down by two.
        double top = PageGeometry::HeaderTop + (headingLines - lines.size()) * body.LineSpacing();
        for (const QString& line : lines) {
            if (column == 0)
                body.DrawAt(indent, top, line);
            else
                body.DrawRightAligned(indent + right[column], top, line);
            top += body.LineSpacing();
        }
    }

    QPen guidePen(GuideLineColour);
    // A cosmetic pen keeps its width of one device pixel despite the twips scale.
    guidePen.setCosmetic(true);
    guidePen.setWidth(1);
    const int lastRight = drawn.isEmpty() ? 0 : right[drawn.last()];
    // Row 0 holds the headings, so data starts at 1. With 44 rows to a page, the second block
    // starts at row 45.
    const int firstRow = rowPage * geometry.rowsPerPage + 1;
    int y = PageGeometry::HeaderTop + rise;
    for (int row = firstRow, onPage = 1;
         !drawn.isEmpty() && row < Grid.RowCount() && onPage <= geometry.rowsPerPage; ++row, ++onPage) {
        y += PageGeometry::RowPitch;
        for (const int column : drawn) {
            const QString& text = Grid.Text(row, column);
            if (column == 0) {
                body.DrawAt(indent, y, body.Fitted(text, columns.Widths[0] - ColumnLayout::TextGap));
                continue;
            }
            // A figure's column is as wide as its widest figure: only a text is ever cut.
            const bool figure = ReportGrid::IsFigure(Grid.Kind(column));
            body.DrawRightAligned(indent + right[column], y,
                                  figure ? text : body.Fitted(text, HeadingRoom(columns, column)));
        }
        // Draws a line above rows 1, 6, 11 and so on of the page, counted afresh on each page. The
        // text pen is put back afterwards because the following rows are drawn with it.
        if (onPage % 5 == 1) {
            const QPen textPen = painter.pen();
            painter.setPen(guidePen);
            const int lineY = y - GuideLineRise;
            painter.drawLine(QPointF(indent, lineY), QPointF(indent + lastRight, lineY));
            painter.setPen(textPen);
        }
    }
    painter.restore();
    return true;
}
