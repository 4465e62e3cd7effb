#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Takes a window's input away while it waits: every control but the ones kept is disabled
// until the hold ends, so that nothing the user does in that time can run beside the wait.
// The window itself stays enabled, so that its close box and the kept controls still work.
class InputHold {
public:
    InputHold(QWidget* window, const QList<QWidget*>& kept);
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

private:
    // Only what this hold disabled is enabled again; a control disabled before stays so.
    QList<QPointer<QWidget>> Held;
};
