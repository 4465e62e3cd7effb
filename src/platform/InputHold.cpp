/*
 * Disables a window's direct child widgets on construction and re-enables them on destruction.
 */
#include "platform/InputHold.h"

InputHold::InputHold(QWidget* window, const QList<QWidget*>& kept) {
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (kept.contains(control) || control->isWindow() || !control->isEnabled())
            continue;
        control->setEnabled(false);
        Held.append(control);
    }
}

InputHold::~InputHold() {
    // A control deleted during the hold has become null and is skipped.
    for (const QPointer<QWidget>& control : Held) {
        if (control)
            control->setEnabled(true);
    }
}
