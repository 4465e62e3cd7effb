#pragma once

#include "endings/EndingList.h"

#include <QList>
#include <QString>

// How the endings not yet marked are told outside their window: a line of the main window (with
// the whole list behind it) and a line of the daily fetch's notification.
namespace EndingNotice {

// "終了・変更のお知らせ 3件：<the largest earner>（<its reasons>）ほか"; empty without endings.
QString Line(const QList<Ending>& unmarked);
// One line per ending: its name and its reasons.
QString Details(const QList<Ending>& unmarked);
// How many endings of after are not in before as they are now: new programs, or programs whose
// row changed since.
int NewCount(const QList<Ending>& before, const QList<Ending>& after);
// "終了・変更のお知らせ: N件".
QString NotificationLine(int count);

} // namespace EndingNotice
