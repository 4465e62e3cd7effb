#include "endings/EndingList.h"

#include "store/StoreDb.h"
#include "store/StoreValue.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>

namespace {

const QString DateForm = QStringLiteral("yyyy/MM/dd");

QString DateText(const QDate& date) {
    return date.toString(DateForm);
}

// A text that is no date in the report's form stays as it is.
QString EndReason(const QString& endDate, const QDate& newest, int days) {
    const QDate end = QDate::fromString(endDate, DateForm);
    if (!end.isValid())
        return QStringLiteral("終了日は『%1』です").arg(endDate);
    if (end < newest)
        return QStringLiteral("%1 に終了しました").arg(endDate);
    if (end <= newest.addDays(days))
        return QStringLiteral("%1 に終了します").arg(endDate);
    return QString();
}

// The earning days as the month sums kept for each program and month serve them: the whole months
// inside, and the days of the months at either end from the daily rows, each a range of the rows'
// own index. Summing every daily row of the days reads a page a row.
struct EarningDays {
    QString HeadFrom; // [HeadFrom, HeadTo): the days of the first month, when it is not whole
    QString HeadTo;
    QString TailFrom; // [TailFrom, newest]: the days of the newest date's month
    QStringList Months;

    EarningDays(const QDate& newest, int days) {
        const QDate first = newest.addDays(1 - days);
        const QDate newestMonth(newest.year(), newest.month(), 1);
        if (first >= newestMonth) {
            TailFrom = DateText(first);
            return;
        }
        QDate month(first.year(), first.month(), 1);
        if (first.day() != 1) {
            month = month.addMonths(1);
            HeadFrom = DateText(first);
            HeadTo = DateText(month);
        }
        for (; month < newestMonth; month = month.addMonths(1))
            Months << month.toString(QStringLiteral("yyyy/MM"));
        TailFrom = DateText(newestMonth);
    }
};

} // namespace

EndingList::EndingList(StoreDb& store, EndingRules rules) : Store(store), Rules(rules) {}

QList<Ending> EndingList::All() {
    Newest.clear();
    QSqlQuery newestQuery = Store.Run(QStringLiteral("SELECT MAX(ReportDate) FROM TReportDateMaster"));
    if (newestQuery.next())
        Newest = StoreValue::TextOrEmpty(newestQuery.value(0));
    newestQuery.finish();
    const QDate newest = QDate::fromString(Newest, DateForm);
    if (!newest.isValid())
        return {};
    // Missing from the newest reports: listed last before the oldest of them. With fewer reports
    // counted, nothing is missing yet.
    QString oldestOfNewest;
    QSqlQuery nth = Store.Run(
        QStringLiteral("SELECT ReportDate FROM TReportDateMaster ORDER BY ReportDate DESC LIMIT 1 OFFSET ?"),
        {Rules.MissingReports - 1});
    if (nth.next())
        oldestOfNewest = nth.value(0).toString();
    nth.finish();
    const QString earnedAfter = DateText(newest.addDays(-Rules.EarnedDays));

    // A daily row comes only from a report that listed the program, so a program missing since
    // before the earning days cannot have earned within them. The sums and the first report
    // without the program are read in the one query: a query per program would cost more than
    // SQLite's own work.
    const EarningDays earning(newest, Rules.EarnedDays);
    QStringList monthMarks;
    QVariantList params{earning.HeadFrom, earning.HeadTo, earning.TailFrom, Newest};
    for (const QString& month : earning.Months) {
        monthMarks << QStringLiteral("?");
        params << month;
    }
    if (monthMarks.isEmpty()) {
        monthMarks << QStringLiteral("?");
        params << QString();
    }
    params << DateText(newest.addDays(Rules.Days)) << ContractedState() << ContractedState() << earnedAfter
           << oldestOfNewest;
    QSqlQuery candidates = Store.Run(
        QStringLiteral(
            "SELECT r.ProID, p.ProName, r.EndDate, r.EndChanged, r.State, r.StateBefore, r.StateChanged, "
            "r.Listed, r.LastListed, s.Seen, (SELECT COALESCE(SUM(a.YesUri), 0) FROM TActionMaster a WHERE "
            "a.ProID = "
            "r.ProID "
            "AND a.ActDate >= ? AND a.ActDate < ?) + (SELECT COALESCE(SUM(a.YesUri), 0) FROM TActionMaster a "
            "WHERE a.ProID = r.ProID AND a.ActDate >= ? AND a.ActDate <= ?) + (SELECT "
            "COALESCE(SUM(m.YesUri), 0) "
            "FROM TActionMonthSum m WHERE m.ActYM IN (%1) AND m.ProID = r.ProID), (SELECT MIN(d.ReportDate) "
            "FROM "
            "TReportDateMaster d WHERE d.ReportDate > r.LastListed) FROM TProgramReportMaster r JOIN "
            "TProgramMaster p ON p.ProID = r.ProID LEFT JOIN TEndingSeenMaster s ON s.ProID = r.ProID WHERE "
            "(r.State IS NOT NULL AND ((r.EndDate <> '' AND (r.EndDate NOT GLOB "
            "'[0-9][0-9][0-9][0-9]/[0-9][0-9]/[0-9][0-9]' OR r.EndDate <= ?)) OR (r.StateBefore = ? AND "
            "r.State <> ?))) OR (r.Listed = 0 AND r.LastListed > ? AND r.LastListed < ?)")
            .arg(monthMarks.join(u',')),
        params);
    QList<Ending> endings;
    while (candidates.next()) {
        Ending ending;
        ending.ProID = candidates.value(0).toString();
        ending.Name = StoreValue::TextOrEmpty(candidates.value(1));
        const QString endDate = candidates.value(2).toString();
        const QString endChanged = StoreValue::TextOrEmpty(candidates.value(3));
        const std::optional<QString> state = StoreValue::Text(candidates.value(4));
        const QString stateBefore = StoreValue::TextOrEmpty(candidates.value(5));
        const QString stateChanged = StoreValue::TextOrEmpty(candidates.value(6));
        const bool listed = candidates.value(7).toInt() == 1;
        const QString lastListed = StoreValue::TextOrEmpty(candidates.value(8));

        ending.Earned = candidates.value(10).toLongLong();

        if (state && !endDate.isEmpty()) {
            const QString reason = EndReason(endDate, newest, Rules.Days);
            if (!reason.isEmpty())
                ending.Reasons << reason;
        }
        if (state && stateBefore == ContractedState() && *state != ContractedState())
            ending.Reasons << QStringLiteral("状態が『%1』から『%2』に変わりました（%3）")
                                  .arg(stateBefore, *state, stateChanged);
        QString missingSince;
        if (!listed && !lastListed.isEmpty() && lastListed < oldestOfNewest && lastListed > earnedAfter &&
            ending.Earned > 0) {
            missingSince = StoreValue::TextOrEmpty(candidates.value(11));
            ending.Reasons << QStringLiteral("%1 の速報から載っていません").arg(missingSince);
        }
        if (ending.Reasons.isEmpty())
            continue;
        ending.Seen =
            QStringList{endDate, endChanged, state.value_or(QString()), stateChanged, missingSince}.join(
                QChar(0x1f));
        ending.Marked =
            !StoreValue::IsNull(candidates.value(9)) && candidates.value(9).toString() == ending.Seen;
        endings.append(ending);
    }
    std::stable_sort(endings.begin(), endings.end(), [](const Ending& a, const Ending& b) {
        if (a.Earned != b.Earned)
            return a.Earned > b.Earned;
        return a.ProID < b.ProID;
    });
    return endings;
}

QList<Ending> EndingList::Unmarked(const QList<Ending>& endings) {
    QList<Ending> unmarked;
    for (const Ending& ending : endings) {
        if (!ending.Marked)
            unmarked.append(ending);
    }
    return unmarked;
}
