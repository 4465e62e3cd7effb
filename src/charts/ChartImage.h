#pragma once

#include "charts/ChartData.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

// A view's chart drawn without a window, as an image or a one-page PDF of the given size in
// pixels (a PDF page at 96 pixels to the inch).
namespace ChartImage {

QImage Render(const ChartData& data, const QSize& size);
QByteArray Png(const ChartData& data, const QSize& size);
QByteArray Pdf(const ChartData& data, const QSize& size);

} // namespace ChartImage
