#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QString>
#include <memory>

// A paint device at 1440 dots per inch, so its pixels are twips, that notes every text, line and
// filled rectangle drawn on it, in order.
class RecordingPaintDevice : public QPaintDevice {
public:
    enum class Kind { Text, Line, Rect };
    struct Drawing {
        Kind What;
        QString Text;   // Text
        QPointF Origin; // Text: the top-left corner of the text; Rect: its top-left corner
        QFont Font;     // Text
        QLineF Line;    // Line
        QRectF Rect;    // Rect
        QColor Colour;  // the pen of a text or line, the brush of a rectangle
        double Advance; // Text: its width
    };

    RecordingPaintDevice();
    ~RecordingPaintDevice() override;

    QPaintEngine* paintEngine() const override;
    QList<Drawing> Drawings;

    QList<Drawing> Texts() const;
    QList<Drawing> LinesIn(const QColor& colour) const;
    QList<Drawing> RectsIn(const QColor& colour) const;
    // The drawings of a text; nullptr when it was not drawn.
    const Drawing* FindText(const QString& text) const;
    int IndexOf(const Drawing* drawing) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<QPaintEngine> Engine;
};
