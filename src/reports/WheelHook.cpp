/*
 * Installs one event filter on the grid and its inner widgets and turns vertical wheel movement
 * into calls on the target window. HookWheel must run before anything is redirected, and
 * UnhookWheel ends it.
 */
#include "reports/WheelHook.h"

#include "reports/ReportGridView.h"
#include "reports/frmTotal.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>

void WheelHook::HookWheel(ReportGridView* grid, frmTotal* target) {
    // Drops an earlier hook first, so that no part stays filtered for a former grid or is listed
    // twice.
    UnhookWheel();
    // Every part of the grid that a wheel event can land on.
    for (QObject* part : {static_cast<QObject*>(grid), static_cast<QObject*>(grid->viewport()),
                          static_cast<QObject*>(grid->verticalHeader()->viewport()),
                          static_cast<QObject*>(grid->horizontalHeader()->viewport()),
                          static_cast<QObject*>(grid->verticalScrollBar())}) {
        part->installEventFilter(this);
        Hooked.append(part);
    }
    WheelTarget = target;
}

void WheelHook::UnhookWheel() {
    for (const QPointer<QObject>& part : Hooked) {
        // A part destroyed since it was hooked reads as null here.
        if (part)
            part->removeEventFilter(this);
    }
    Hooked.clear();
    WheelTarget = nullptr;
}

bool WheelHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || !WheelTarget)
        return QObject::eventFilter(watched, event);
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    // A purely horizontal movement is left to the grid.
    if (delta == 0)
        return QObject::eventFilter(watched, event);
    // Moving the top row can send the grid further events; they must not scroll again.
    if (!InWheel) {
        InWheel = true;
        if (delta < 0)
            WheelTarget->vbWheelMinus();
        else
            WheelTarget->vbWheelPlus();
        InWheel = false;
    }
    // Consumed even when InWheel skipped the call; otherwise the grid would scroll on its own.
    return true;
}
