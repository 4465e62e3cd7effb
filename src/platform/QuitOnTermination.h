#pragma once

#include <QObject>

class QSocketNotifier;

// A desktop session that ends sends SIGTERM or SIGHUP; the program then quits its event loop
// as if its main window were closed, so the exit is still counted and the store closed.
class QuitOnTermination : public QObject {
    Q_OBJECT

public:
    explicit QuitOnTermination(QObject* parent = nullptr);
    ~QuitOnTermination() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void End();

    QSocketNotifier* Notifier = nullptr;
    bool QuitDelivered = false;
};
