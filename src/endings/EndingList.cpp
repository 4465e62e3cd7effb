#include "endings/EndingList.h"

#include "store/SqliteStatement.h"
#include "store/StoreDb.h"

#include <QDate>
#include <algorithm>
#include <vector>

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

// The earning days as the sums kept for each program and month serve them, since every daily row
// read costs a page: a month whose days mostly lie inside is its month sum less the daily rows of
// its days outside, any other month's days inside are its daily rows. Each range of daily rows is
// a range of their (ProID, ActDate) index.
class EarningDays {
public:
    // rowsAfterNewest: whether the store has daily rows after the newest report date (a stopped
    // import of a later report), which a month sum would count.
    EarningDays(const QDate& newest, int days, bool rowsAfterNewest) {
        const QDate first = newest.addDays(1 - days);
        const QDate end = newest.addDays(1);
        for (QDate month(first.year(), first.month(), 1); month < end; month = month.addMonths(1)) {
            const QDate monthEnd = month.addMonths(1);
            const QDate from = std::max(first, month);
            const QDate to = std::min(end, monthEnd);
            const qint64 before = month.daysTo(from);
            const qint64 after = rowsAfterNewest || monthEnd <= end ? to.daysTo(monthEnd) : 0;
            if (before + after < from.daysTo(to)) {
                Months << month.toString(QStringLiteral("yyyy/MM"));
                if (before > 0)
                    Ranges.push_back({month, from, false});
                if (after > 0)
                    Ranges.push_back({to, monthEnd, false});
            } else {
                Ranges.push_back({from, to, true});
            }
        }
    }

    // The sum for the program of the row r, and its parameters in order.
    QString Expression() const {
        QString sum;
        if (!Months.isEmpty()) {
            QStringList marks;
            for (qsizetype i = 0; i < Months.size(); ++i)
                marks << QStringLiteral("?");
            sum = QStringLiteral(
                      "(SELECT COALESCE(SUM(m.YesUri), 0) FROM TActionMonthSum m WHERE m.ActYM IN (%1) "
                      "AND m.ProID = r.ProID)")
                      .arg(marks.join(u','));
        }
        for (const Range& range : Ranges) {
            if (!sum.isEmpty() || !range.Add)
                sum += range.Add ? QStringLiteral(" + ") : QStringLiteral(" - ");
            sum += QStringLiteral(
                "(SELECT COALESCE(SUM(a.YesUri), 0) FROM TActionMaster a WHERE a.ProID = r.ProID "
                "AND a.ActDate >= ? AND a.ActDate < ?)");
        }
        return sum.isEmpty() ? QStringLiteral("0") : QStringLiteral("(%1)").arg(sum);
    }
    QStringList Parameters() const {
        QStringList parameters = Months;
        for (const Range& range : Ranges)
            parameters << DateText(range.From) << DateText(range.To);
        return parameters;
    }

private:
    struct Range {
        QDate From; // [From, To)
        QDate To;
        bool Add;
    };

    QStringList Months;
    std::vector<Range> Ranges;
};

} // namespace

EndingList::EndingList(StoreDb& store, EndingRules rules) : Store(store), Rules(rules) {}

QList<Ending> EndingList::All() {
    sqlite3* db = SqliteHandle(Store);
    Newest =
        SqliteStatement(db, "SELECT MAX(ReportDate) FROM TReportDateMaster").FirstText().value_or(QString());
    const QDate newest = QDate::fromString(Newest, DateForm);
    if (!newest.isValid())
        return {};
    // Missing from the newest reports: listed last before the oldest of them. With fewer reports
    // counted, nothing is missing yet.
    const QString oldestOfNewest =
        SqliteStatement(db,
                        "SELECT ReportDate FROM TReportDateMaster ORDER BY ReportDate DESC LIMIT 1 OFFSET ?")
            .Bind(1, std::int64_t{Rules.MissingReports - 1})
            .FirstText()
            .value_or(QString());
    const QString earnedAfter = DateText(newest.addDays(-Rules.EarnedDays));
    const bool rowsAfterNewest =
        SqliteStatement(db, "SELECT MAX(ActDate) FROM TActionDaySum").FirstText().value_or(QString()) >
        Newest;
    const EarningDays earning(newest, Rules.EarnedDays, rowsAfterNewest);

    // A daily row comes only from a report that listed the program, so a program missing since
    // before the earning days cannot have earned within them. The sums and the first report
    // without the program are read in the one query.
    const QByteArray sql =
        QStringLiteral(
            "SELECT r.ProID, p.ProName, r.EndDate, r.EndChanged, r.State, r.StateBefore, r.StateChanged, "
            "r.Listed, r.LastListed, s.Seen, %1, (SELECT MIN(d.ReportDate) FROM TReportDateMaster d WHERE "
            "d.ReportDate > r.LastListed) FROM TProgramReportMaster r JOIN TProgramMaster p ON p.ProID = "
            "r.ProID "
            "LEFT JOIN TEndingSeenMaster s ON s.ProID = r.ProID WHERE (r.State IS NOT NULL AND ((r.EndDate "
            "<> '' "
            "AND (r.EndDate NOT GLOB '[0-9][0-9][0-9][0-9]/[0-9][0-9]/[0-9][0-9]' OR r.EndDate <= ?)) OR "
            "(r.StateBefore = ? AND r.State <> ?))) OR (r.Listed = 0 AND r.LastListed > ? AND r.LastListed < "
            "?)")
            .arg(earning.Expression())
            .toUtf8();
    SqliteStatement candidates(db, sql.constData());
    int index = 0;
    for (const QString& parameter : earning.Parameters())
        candidates.Bind(++index, parameter);
    for (const QString& parameter : {DateText(newest.addDays(Rules.Days)), ContractedState(),
                                     ContractedState(), earnedAfter, oldestOfNewest})
        candidates.Bind(++index, parameter);

    QList<Ending> endings;
    while (candidates.Next()) {
        Ending ending;
        ending.ProID = candidates.Text(0);
        ending.Name = candidates.Text(1);
        const QString endDate = candidates.Text(2);
        const QString endChanged = candidates.Text(3);
        const bool stated = !candidates.IsNull(4);
        const QString state = candidates.Text(4);
        const QString stateBefore = candidates.Text(5);
        const QString stateChanged = candidates.Text(6);
        const bool listed = candidates.Integer(7) == 1;
        const QString lastListed = candidates.Text(8);
        ending.Earned = candidates.Integer(10);

        if (stated && !endDate.isEmpty()) {
            const QString reason = EndReason(endDate, newest, Rules.Days);
            if (!reason.isEmpty())
                ending.Reasons << reason;
        }
        if (stated && stateBefore == ContractedState() && state != ContractedState())
            ending.Reasons << QStringLiteral("状態が『%1』から『%2』に変わりました（%3）")
                                  .arg(stateBefore, state, stateChanged);
        QString missingSince;
        if (!listed && !lastListed.isEmpty() && lastListed < oldestOfNewest && lastListed > earnedAfter &&
            ending.Earned > 0) {
            missingSince = candidates.Text(11);
            ending.Reasons << QStringLiteral("%1 の速報から載っていません").arg(missingSince);
        }
        if (ending.Reasons.isEmpty())
            continue;
        ending.Seen = QStringList{endDate, endChanged, state, stateChanged, missingSince}.join(QChar(0x1f));
        ending.Marked = !candidates.IsNull(9) && candidates.Text(9) == ending.Seen;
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
