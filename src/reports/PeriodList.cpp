#include "reports/PeriodList.h"

#include "store/StoreDb.h"
#include "store/StoreValue.h"

namespace PeriodList {

namespace {

const QString KeyGap = QString(13, u' ');
constexpr int KeyLength = 6;

} // namespace

QStringList MonthItems(StoreDb& store) {
    QStringList items;
    QSqlQuery periods = store.Run(QStringLiteral("SELECT YMID, YMName FROM TYMMaster ORDER BY YMID DESC"));
    while (periods.next())
        items.append(
            ItemFor(StoreValue::TextOrEmpty(periods.value(1)), StoreValue::TextOrEmpty(periods.value(0))));
    return items;
}

QString ItemFor(const QString& name, const QString& ymid) {
    return name + KeyGap + ymid;
}

QString PeriodName(StoreDb& store, const QString& ymid) {
    QSqlQuery period = store.Run(QStringLiteral("SELECT YMName FROM TYMMaster WHERE YMID = ?"), {ymid});
    return period.next() ? StoreValue::TextOrEmpty(period.value(0)) : QString();
}

QString ItemName(const QString& periodItemText) {
    const qsizetype nameLength = periodItemText.size() - KeyGap.size() - KeyLength;
    if (nameLength < 0 || periodItemText.mid(nameLength, KeyGap.size()) != KeyGap)
        return periodItemText;
    return periodItemText.left(nameLength);
}

QString LongestName(QChar digit) {
    return QString(4, digit) + u'年' + QString(2, digit) + QStringLiteral("月以前");
}

QString MonthPattern(const QString& periodItemText) {
    const QString yearMonth = periodItemText.right(6);
    return yearMonth.left(4) + u'/' + yearMonth.right(2);
}

TextRange PrefixRange(const QString& prefix) {
    QString high = prefix;
    if (!high.isEmpty())
        high[high.size() - 1] = QChar(high.back().unicode() + 1);
    return {prefix, high};
}

QStringList MonthDates(StoreDb& store, const QString& monthPattern) {
    const TextRange month = PrefixRange(monthPattern);
    QSqlQuery dates =
        store.Run(QStringLiteral("SELECT ActDate FROM QADateMaster WHERE ActDate >= ? AND ActDate < ?"),
                  {month.Low, month.High});
    QStringList result;
    while (dates.next())
        result.append(StoreValue::TextOrEmpty(dates.value(0)));
    return result;
}

} // namespace PeriodList
