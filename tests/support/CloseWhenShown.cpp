/*
 * Checks the application's top-level windows every 20 ms, closes each visible one with the given
 * objectName and counts the closings.
 */
#include "support/CloseWhenShown.h"

#include <QApplication>
#include <QWidget>

CloseWhenShown::CloseWhenShown(const QString& windowName) {
    QObject::connect(&Poll, &QTimer::timeout, [this, windowName] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == windowName && window->isVisible()) {
                window->close();
                ++Closings;
            }
        }
    });
    Poll.start(20);
}
