#pragma once

#include "printing/ColumnLayout.h"
#include "printing/PageGeometry.h"
#include "printing/PageTitles.h"
#include "reports/ViewShape.h"

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;
class ReportGrid;

// Draws one page of a report grid in twips, the same way on the preview canvas and on paper.
class ReportPageRenderer {
public:
    // The grid must outlive the renderer.
    ReportPageRenderer(const ReportGrid& grid, PageTitles titles, QString fontName, PrintColumns columns);

    // False when nothing would be drawn: no font chosen, or a page outside 1 to pageCount.
    bool CanRender(const PageGeometry& geometry, int page) const;

    // The page measured for the grid's rows, as this renderer lays them out: the heading's height,
    // the bands of columns that continue on following pages, the rows a page holds and the pages.
    PageGeometry Paginate(PageGeometry geometry, int dataRows) const;

    // The painter's origin is the printable area's corner; dotsPerInch is the device's resolution.
    // Returns whether anything was drawn.
    bool RenderPage(QPainter& painter, QSizeF dotsPerInch, const PageGeometry& geometry, int page,
                    const QColor& textColour = Qt::black) const;

    static constexpr int TitleTop = 100;
    static constexpr int GuideLineRise = 70;
    static constexpr int TitlePoints = 15;
    static constexpr int BodyPoints = 9;

private:
    ColumnLayout Layout(int printWidth) const;
    QStringList HeadingLines(const QString& text, double width) const;
    int HeadingRise(const ColumnLayout& layout) const;
    static double HeadingRoom(const ColumnLayout& layout, int column);

    const ReportGrid& Grid;
    PageTitles Titles;
    QString FontName;
    PrintColumns Columns;
};
