/*
 * Captures what a QPainter draws as a list of plain records, so that tests can ask what was drawn,
 * where and in which order. The paint engine keeps the latest pen, brush and transform and stamps
 * them on each text, line and rectangle it appends to the device's Drawings. Positions are stored
 * in device coordinates. The lookup methods then scan that list; Texts, LinesIn and RectsIn return
 * copies, while FindText returns a pointer into the list for use with IndexOf.
 */
#include "RecordingPaintDevice.h"

#include <QFontMetricsF>
#include <QPaintEngineState>
#include <QTextItem>

namespace {

class RecordingEngine : public QPaintEngine {
public:
    // AllFeatures tells QPainter that the engine handles transforms itself, so coordinates arrive
    // unmapped and each draw method maps them.
    explicit RecordingEngine(QList<RecordingPaintDevice::Drawing>& drawings)
        : QPaintEngine(QPaintEngine::AllFeatures), Drawings(drawings) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

    // QPainter passes only what changed since the last call, so a part is read only when its flag
    // is set and is kept for later drawings.
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & DirtyPen)
            Pen = state.pen();
        if (state.state() & DirtyBrush)
            Brush = state.brush();
        if (state.state() & DirtyTransform)
            Transform = state.transform();
    }

    void drawTextItem(const QPointF& baseline, const QTextItem& item) override {
        RecordingPaintDevice::Drawing drawing{};
        drawing.What = RecordingPaintDevice::Kind::Text;
        drawing.Text = item.text();
        drawing.Font = item.font();
        const QFontMetricsF metrics(item.font());
        // Qt gives the baseline, but tests compare top-left corners. The ascent is taken off
        // before mapping, so a scaling transform applies to it as well: baseline 650 with ascent
        // 150 gives 500.
        drawing.Origin = Transform.map(baseline - QPointF(0, metrics.ascent()));
        // The width stays in the painter's units. It can be added to Origin as long as the
        // transform does not scale.
        drawing.Advance = metrics.horizontalAdvance(item.text());
        drawing.Colour = Pen.color();
        Drawings.append(drawing);
    }

    void drawLines(const QLineF* lines, int count) override {
        for (int index = 0; index < count; ++index) {
            RecordingPaintDevice::Drawing drawing{};
            drawing.What = RecordingPaintDevice::Kind::Line;
            drawing.Line = Transform.map(lines[index]);
            drawing.Colour = Pen.color();
            Drawings.append(drawing);
        }
    }
    void drawLines(const QLine* lines, int count) override {
        for (int index = 0; index < count; ++index) {
            const QLineF line(lines[index]);
            // Goes through the QLineF overload, so mapping and recording happen in one place.
            drawLines(&line, 1);
        }
    }

    void drawRects(const QRectF* rects, int count) override {
        for (int index = 0; index < count; ++index) {
            RecordingPaintDevice::Drawing drawing{};
            drawing.What = RecordingPaintDevice::Kind::Rect;
            drawing.Rect = Transform.mapRect(rects[index]);
            drawing.Origin = drawing.Rect.topLeft();
            // The brush identifies a rectangle; the pen of an outline is not noted.
            drawing.Colour = Brush.color();
            Drawings.append(drawing);
        }
    }
    void drawRects(const QRect* rects, int count) override {
        for (int index = 0; index < count; ++index) {
            const QRectF rect(rects[index]);
            drawRects(&rect, 1);
        }
    }

    // Polygons leave no entry, so a rectangle filled as a polygon would be missing from RectsIn.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}

private:
    // Refers to the device's own list, so the engine must not outlive the device.
    QList<RecordingPaintDevice::Drawing>& Drawings;
    QPen Pen;
    QBrush Brush;
    QTransform Transform;
};

} // namespace

// Drawings is declared before Engine, so the list exists when the engine takes its reference and
// is destroyed after it.
RecordingPaintDevice::RecordingPaintDevice() : Engine(std::make_unique<RecordingEngine>(Drawings)) {}

RecordingPaintDevice::~RecordingPaintDevice() = default;

QPaintEngine* RecordingPaintDevice::paintEngine() const {
    return Engine.get();
}

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
        return 30000;
    case PdmWidthMM:
    case PdmHeightMM:
        // 30000 dots at 1440 an inch are 529 millimetres. The multiplication comes first because
        // 254 / 14400 is 0 in integers.
        return 30000 * 254 / 14400;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 1440;
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt expects this ratio multiplied by its fixed scale, so this value stands for a ratio of
        // 1.
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}

QList<RecordingPaintDevice::Drawing> RecordingPaintDevice::Texts() const {
    QList<Drawing> found;
    for (const Drawing& drawing : Drawings)
        if (drawing.What == Kind::Text)
            found.append(drawing);
    return found;
}

QList<RecordingPaintDevice::Drawing> RecordingPaintDevice::LinesIn(const QColor& colour) const {
    QList<Drawing> found;
    for (const Drawing& drawing : Drawings)
        if (drawing.What == Kind::Line && drawing.Colour == colour)
            found.append(drawing);
    return found;
}

QList<RecordingPaintDevice::Drawing> RecordingPaintDevice::RectsIn(const QColor& colour) const {
    QList<Drawing> found;
    for (const Drawing& drawing : Drawings)
        if (drawing.What == Kind::Rect && drawing.Colour == colour)
            found.append(drawing);
    return found;
}

// Matches the whole text, not a part of it, and returns the first in drawing order. The pointer
// goes stale once Drawings grows.
const RecordingPaintDevice::Drawing* RecordingPaintDevice::FindText(const QString& text) const {
    for (const Drawing& drawing : Drawings)
        if (drawing.What == Kind::Text && drawing.Text == text)
            return &drawing;
    return nullptr;
}

// Pointer arithmetic, so the drawing must lie in this device's list, as FindText's result does; an
// element of Texts() is a copy and will not do. The third drawing gives 2, nullptr gives -1.
int RecordingPaintDevice::IndexOf(const Drawing* drawing) const {
    return drawing ? static_cast<int>(drawing - Drawings.constData()) : -1;
}
