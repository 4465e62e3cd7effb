/*
 * Words the unmarked endings as one line, a full listing or a notification, and counts what is new
 * between two readings of the list.
 */
#include "endings/EndingNotice.h"

#include <QSet>

namespace EndingNotice {

namespace {

QString Described(const Ending& ending) {
    return QStringLiteral("%1（%2）").arg(ending.Name, ending.Reasons.join(QStringLiteral("／")));
}

} // namespace

QString Line(const QList<Ending>& unmarked) {
    if (unmarked.isEmpty())
        return QString();
    // The count is filled in before the description, so a "%1" inside a program's name is not
    // taken for a place marker.
    QString line =
        QStringLiteral("終了・変更のお知らせ %1件：%2").arg(unmarked.size()).arg(Described(unmarked.first()));
    if (unmarked.size() > 1)
        line += QStringLiteral("ほか");
    return line;
}

QString Details(const QList<Ending>& unmarked) {
    QStringList lines;
    for (const Ending& ending : unmarked)
        lines << Described(ending);
    return lines.join(u'\n');
}

int NewCount(const QList<Ending>& before, const QList<Ending>& after) {
    // ProID and Seen together are the key: with A/x before and A/y, B/z after, the count is 2.
    QSet<QString> known;
    for (const Ending& ending : before)
        known.insert(ending.ProID + QChar(0x1e) + ending.Seen);
    int count = 0;
    for (const Ending& ending : after) {
        if (!known.contains(ending.ProID + QChar(0x1e) + ending.Seen))
            ++count;
    }
    return count;
}

QString NotificationLine(int count) {
    return QStringLiteral("終了・変更のお知らせ: %1件").arg(count);
}

} // namespace EndingNotice
