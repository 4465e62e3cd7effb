/*
 * Works out the periods an import touches by cutting and rebuilding yyyymm texts, without checking
 * that the input is a valid date.
 */
#include "import/MonthRule.h"

namespace MonthRule {

namespace {

QString Ymid(int year, int month) {
    return QStringLiteral("%1%2").arg(year, 4, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0'));
}

} // namespace

QString ReportMonth(const QString& reportDate) {
    return reportDate.left(4) + reportDate.mid(5, 2);
}

Periods ForReportMonth(const QString& reportMonth) {
    const int year = reportMonth.left(4).toInt();
    const int month = reportMonth.mid(4, 2).toInt();
    Periods periods;
    periods.ReportMonth = reportMonth;
    // January and February reach back into the year before: 202401 gives 202312 and 202311, and
    // 202402 gives 202401 and 202312. From March on the year stays the same.
    if (month == 1) {
        periods.PreviousMonth = Ymid(year - 1, 12);
        periods.MonthBefore = Ymid(year - 1, 11);
    } else if (month == 2) {
        periods.PreviousMonth = Ymid(year, 1);
        periods.MonthBefore = Ymid(year - 1, 12);
    } else {
        periods.PreviousMonth = Ymid(year, month - 1);
        periods.MonthBefore = Ymid(year, month - 2);
    }
    return periods;
}

QString PeriodName(const QString& ymid, bool earlierMonths) {
    return ymid.left(4) + QStringLiteral("年") + ymid.mid(4, 2) +
           (earlierMonths ? QStringLiteral("月以前") : QStringLiteral("月"));
}

} // namespace MonthRule
