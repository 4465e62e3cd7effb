#pragma once

#include <QObject>
#include <QPointer>
#include <QVector>

class frmTotal;
class ReportGridView;

// Turns every wheel event over the report grid into one call of the report window's
// vbWheelMinus (wheel toward the user) or vbWheelPlus, and keeps the grid from scrolling
// on its own as well, so that each notch moves exactly the window's step.
class WheelHook : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void HookWheel(ReportGridView* grid, frmTotal* target);
    void UnhookWheel();
    bool IsHooked() const { return !Hooked.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVector<QPointer<QObject>> Hooked;
    frmTotal* WheelTarget = nullptr;
    bool InWheel = false;
};
