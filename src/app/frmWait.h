#pragma once

#include <QWidget>

class QLabel;

// The small window shown while a start waits: for the earlier copy to finish ending, or for an
// older store to be brought up to date.
class frmWait : public QWidget {
    Q_OBJECT

public:
    explicit frmWait(QWidget* parent = nullptr);

    // Shows the window and returns once it is drawn on screen (or after half a second), for a
    // caller that holds the thread next.
    void ShowDrawn();

    QLabel* lblWait;
};
