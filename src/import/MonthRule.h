#pragma once

#include <QString>

// The periods of one import: the report month and the two months before it, each yyyymm.
namespace MonthRule {

struct Periods {
    QString ReportMonth;
    QString PreviousMonth;
    QString MonthBefore; // the earlier-months period
};

// The first four characters of the yyyy/mm/dd date and its sixth and seventh.
QString ReportMonth(const QString& reportDate);
Periods ForReportMonth(const QString& reportMonth);
// "2005年01月", or "2004年11月以前" for an earlier-months period.
QString PeriodName(const QString& ymid, bool earlierMonths);

} // namespace MonthRule
