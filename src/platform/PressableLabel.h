#pragma once

#include <QLabel>

// A label that can offer one action, as a strip that opens a window. While it offers it, the
// label is a Tab stop that Enter and Space press as a click does, marked when it has the focus,
// and a screen reader reads it as a push button named by its text with a press action; while
// it offers none, it is a plain label that takes no focus.
class PressableLabel : public QLabel {
    Q_OBJECT

public:
    explicit PressableLabel(QWidget* parent = nullptr);

    void SetPressable(bool pressable);
    bool IsPressable() const { return Pressable; }

signals:
    // Only while pressable: a left click, Enter, Space or a screen reader's press.
    void Pressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool Pressable = false;
};
