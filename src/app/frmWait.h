#pragma once

#include <QWidget>

class QLabel;

// The small window shown while a start waits: for the earlier copy to finish ending, or for an
// older store to be brought up to date.
class frmWait : public QWidget {
    Q_OBJECT

public:
    explicit frmWait(QWidget* parent = nullptr);

    QLabel* lblWait;
};
