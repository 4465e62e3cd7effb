/*
 * Lists the report periods and turns a list item back into the month it stands for. ItemFor packs
 * name and YMID into one text, ItemName and MonthPattern take it apart again by position, and
 * PrefixRange turns a month pattern into bounds that a query can compare.
 */
#include "reports/PeriodList.h"

#include "store/SqliteStatement.h"

namespace PeriodList {

namespace {

const QString KeyGap = QString(13, u' ');
constexpr int KeyLength = 6;

} // namespace

QStringList MonthItems(StoreDb& store) {
    QStringList items;
    SqliteStatement periods(SqliteHandle(store), "SELECT YMID, YMName FROM TYMMaster ORDER BY YMID DESC");
    while (periods.Next())
        items.append(ItemFor(periods.Text(1), periods.Text(0)));
    return items;
}

QString ItemFor(const QString& name, const QString& ymid) {
    return name + KeyGap + ymid;
}

QString PeriodName(StoreDb& store, const QString& ymid) {
    return SqliteStatement(SqliteHandle(store), "SELECT YMName FROM TYMMaster WHERE YMID = ?")
        .Bind(1, ymid)
        .FirstText()
        .value_or(QString());
}

QString ItemName(const QString& periodItemText) {
    // "2024年05月" with its gap and YMID has 27 characters, and 27 - 13 - 6 leaves 8 for the name.
    // The fixed items are shorter than 19, so the result is negative and they come back whole.
    const qsizetype nameLength = periodItemText.size() - KeyGap.size() - KeyLength;
    if (nameLength < 0 || periodItemText.mid(nameLength, KeyGap.size()) != KeyGap)
        return periodItemText;
    return periodItemText.left(nameLength);
}

QString LongestName(QChar digit) {
    return QString(4, digit) + u'年' + QString(2, digit) + QStringLiteral("月以前");
}

QString MonthPattern(const QString& periodItemText) {
    // An item ending in "202405" gives "2024/05".
    const QString yearMonth = periodItemText.right(6);
    return yearMonth.left(4) + u'/' + yearMonth.right(2);
}

TextRange PrefixRange(const QString& prefix) {
    QString high = prefix;
    // Raising the last character gives the first text past the prefix: "2024/05" stops before
    // "2024/06", and "2024/09" before "2024/0:". An empty prefix gives a range that holds nothing.
    if (!high.isEmpty())
        high[high.size() - 1] = QChar(high.back().unicode() + 1);
    return {prefix, high};
}

QStringList MonthDates(StoreDb& store, const QString& monthPattern) {
    const TextRange month = PrefixRange(monthPattern);
    SqliteStatement dates(SqliteHandle(store),
                          "SELECT ActDate FROM QADateMaster WHERE ActDate >= ? AND ActDate < ?");
    dates.Bind(1, month.Low).Bind(2, month.High);
    QStringList result;
    while (dates.Next())
        result.append(dates.Text(0));
    return result;
}

} // namespace PeriodList
