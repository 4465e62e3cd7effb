#pragma once

#include <QDateTime>
#include <functional>

// The date and time as the program reads them: every class and command that takes a date is given
// one, so that tests run on a fixed day.
using Clock = std::function<QDateTime()>;

inline Clock SystemClock() {
    return [] { return QDateTime::currentDateTime(); };
}
