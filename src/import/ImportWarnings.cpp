/*
 * Gathers from the import log what is known about a report before it goes in, and words a question
 * for each doubt. Check does the reading; Find hands on only its warnings.
 */
#include "import/ImportWarnings.h"

#include "import/ImportLog.h"
#include "import/MonthRule.h"

namespace ImportWarnings {

Facts Check(StoreDb& store, const QString& fileHash, const QString& reportDate) {
    ImportLog log(store);
    Facts facts;
    QList<Warning>& warnings = facts.Warnings;
    facts.SameFile = log.LatestOfFile(fileHash);
    if (facts.SameFile) {
        // Stays ahead of the date warning, so that a policy which shows only the first one names
        // the repeated file.
        warnings.append({Warning::Kind::SameFile,
                         QStringLiteral("この速報は %1 に読み込み済みです。もう一度読み込みますか？")
                             .arg(facts.SameFile->StartedAt.left(16))});
    }
    facts.NewestDate = log.NewestReportDate();
    const QString& newest = facts.NewestDate;
    // Dates as yyyy/mm/dd sort as text in date order: 2005/01/31 comes before 2005/02/01. Neither
    // an equal date nor an empty store gives this warning.
    if (!newest.isEmpty() && reportDate < newest) {
        const MonthRule::Periods periods = MonthRule::ForReportMonth(MonthRule::ReportMonth(reportDate));
        warnings.append({Warning::Kind::OlderDate,
                         QStringLiteral("この速報の日付 %1 は、読み込み済みの最新の日付 %2 より前です。\r\n"
                                        "読み込むと、%3と%4の報酬が、この速報の古い数字に置き換わります。\r\n"
                                        "読み込みますか？")
                             .arg(reportDate, newest, MonthRule::PeriodName(periods.ReportMonth, false),
                                  MonthRule::PeriodName(periods.PreviousMonth, false))});
    }
    return facts;
}

QList<Warning> Find(StoreDb& store, const QString& fileHash, const QString& reportDate) {
    return Check(store, fileHash, reportDate).Warnings;
}

QString Title() {
    return QStringLiteral("読込みの確認");
}

} // namespace ImportWarnings
