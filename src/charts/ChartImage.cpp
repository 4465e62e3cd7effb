#include "charts/ChartImage.h"

#include "charts/ReportChart.h"

#include <QBuffer>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

namespace ChartImage {

namespace {

// Lays the chart out at the size and draws it on the painter's device.
void Draw(const ChartData& data, const QSize& size, QPainter& painter) {
    QGraphicsScene scene;
    QChart* chart = ReportChart::Build(data);
    scene.addItem(chart); // the scene owns the chart from here
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    // The names under the bars are chosen once the plot's width is known, which lays it out again.
    for (int pass = 0; pass < 2; ++pass)
        chart->layout()->activate();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
}

} // namespace

QImage Render(const ChartData& data, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    Draw(data, size, painter);
    return image;
}

QByteArray Png(const ChartData& data, const QSize& size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Render(data, size).save(&buffer, "PNG");
    return bytes;
}

QByteArray Pdf(const ChartData& data, const QSize& size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // This block ends before bytes is returned: the painter and then the writer are destroyed,
        // which finishes the PDF in the buffer.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(96);
        // Pixels at 96 to the inch become points at 72: 1000x700 gives a page of 750x525 points.
        pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / 96.0, QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(data.Title);
        pdf.setCreator(QStringLiteral("ペルキオン"));
        QPainter painter(&pdf);
        Draw(data, size, painter);
    }
    return bytes;
}

} // namespace ChartImage
