#pragma once

#include <QPicture>
#include <QWidget>

// The printable area of the preview sheet. It keeps its drawing as a picture, so covering and
// uncovering the window never needs the page to be rendered again.
class PreviewCanvas : public QWidget {
    Q_OBJECT

public:
    explicit PreviewCanvas(QWidget* parent = nullptr);

    void Clear();
    void SetDrawing(QPicture drawing);
    const QPicture& Drawing() const { return Picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPicture Picture;
};
