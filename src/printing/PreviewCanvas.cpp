/*
 * Shows a recorded picture of the page and replays it at each paint; a new picture replaces the
 * old one and schedules a repaint.
 */
#include "printing/PreviewCanvas.h"

#include <QMouseEvent>
#include <QPainter>

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setForegroundRole(QPalette::Text);
    // Without tracking, moves arrive only while a button is held, and hovering would not take the
    // focus.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void PreviewCanvas::Clear() {
    SetDrawing(QPicture());
}

void PreviewCanvas::SetDrawing(QPicture drawing) {
    Picture = std::move(drawing);
    update();
}

void PreviewCanvas::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    if (Picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPicture(0, 0, Picture);
}

void PreviewCanvas::mouseMoveEvent(QMouseEvent* event) {
    setFocus();
    QWidget::mouseMoveEvent(event);
}
