#pragma once

#include <QString>
#include <QStringList>

class StoreDb;

// The period selector of the report window and the dates that a month lists.
namespace PeriodList {

inline const QString MonthTotalsItem = QStringLiteral("月ごとの合計");
inline const QString ProgramTotalsItem = QStringLiteral("広告ごとの合計");

// Every period newest first as YMName, 13 spaces and YMID; the fixed items before them come from
// the table of views.
QStringList MonthItems(StoreDb& store);
// A month's item: its name, 13 spaces and its YMID.
QString ItemFor(const QString& name, const QString& ymid);
// The name (YMName) of the period ymid, empty when the store has none.
QString PeriodName(StoreDb& store, const QString& ymid);

// The yyyy/mm pattern of the month that an item names: its last six characters are the YMID.
QString MonthPattern(const QString& periodItemText);
// What the user reads of an item: a month item without its spaces and YMID; a fixed item whole.
QString ItemName(const QString& periodItemText);
// The longest name that a period can have, "yyyy年mm月以前", with the given digit in every place.
QString LongestName(QChar digit);

// Texts that begin with a prefix, as the half-open range [Low, High) of text order, so that a
// prefix match can walk an index where LIKE could not.
struct TextRange {
    QString Low;
    QString High;
};
TextRange PrefixRange(const QString& prefix);

// The report dates of a month (pattern yyyy/mm) in the order QADateMaster gives them.
QStringList MonthDates(StoreDb& store, const QString& monthPattern);

} // namespace PeriodList
