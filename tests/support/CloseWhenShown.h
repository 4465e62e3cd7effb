#pragma once

#include <QString>
#include <QTimer>

// While it lives, closes the top-level window of that objectName as soon as it is shown, so that
// a test that runs the program's loop ends when that window has opened.
class CloseWhenShown {
public:
    explicit CloseWhenShown(const QString& windowName);

    // How often the window was closed.
    int Closed() const { return Closings; }

private:
    QTimer Poll;
    int Closings = 0;
};
