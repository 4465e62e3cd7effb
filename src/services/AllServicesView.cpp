/*
 * Builds the table of all services' rewards by month or year, and the list of one service's
 * results in a month. For the table, ReadA8 and ReadOthers gather sums into one Figures, Build
 * fixes the order of columns and rows from it, and TableWriter turns each row's sums into cells.
 * Header has to run before the first Row, as it resets the grid and the lists that run beside it.
 * Header and Row walk the same sources and currencies in the same order, which is what keeps
 * figures under their headings.
 */
#include "services/AllServicesView.h"

#include "program/AffiliateServices.h"
#include "reports/MonthViews.h"
#include "reports/ReportFormats.h"
#include "services/ServiceAmount.h"
#include "store/SqliteStatement.h"

#include <map>
#include <set>

namespace {

const QString Yen = QStringLiteral("JPY");
// Marks A8's oldest period, whose months are not told apart and so belong to no year.
const QColor SeveralMonthsShade{255, 224, 192};

// The zero defaults matter: a map entry made by its first lookup starts as an empty sum that can
// be added to.
struct Sums {
    std::int64_t Confirmed = 0;
    std::int64_t Pending = 0;
};

// A service's figures in one currency: what one pair of columns shows.
struct Source {
    QString AFID;
    QString Currency;
    // The order makes this a map and set key. Currency is part of it, so a service paid in yen and
    // dollars is two sources with a pair of columns each.
    bool operator<(const Source& other) const {
        return std::tie(AFID, Currency) < std::tie(other.AFID, other.Currency);
    }
};

// A service that is in the store but not in the table of services sorts as if its Sort were 1000.
int ServiceOrder(const QString& afid) {
    for (const AffiliateService& service : AffiliateServices::All()) {
        if (service.AFID == afid)
            return service.Sort;
    }
    return 1000;
}

// An unknown service is headed by its AFID, so its figures still have a name.
QString ServiceName(const QString& afid) {
    for (const AffiliateService& service : AffiliateServices::All()) {
        if (service.AFID == afid)
            return service.AFName;
    }
    return afid;
}

// Yen headings stay plain: 確定合計 is unchanged for JPY and becomes 確定合計(USD) for USD.
QString InCurrency(const QString& header, const QString& currency) {
    return currency == Yen ? header : QStringLiteral("%1(%2)").arg(header, currency);
}

// A row's key: the month yyyyMM, and after it "<" for A8's earlier-months period of that month, so
// that it sorts just before (below, newest first) the month's own row.
const QChar BeforeMark = u'<';

// What both readers fill in. The oldest several-months period is kept apart from ByMonth, because
// everything in ByMonth is added to the year its key begins with.
struct Figures {
    std::map<QString, std::map<Source, Sums>> ByMonth; // row key → source → sums
    std::map<QString, QString> Labels;                 // row key → A8's name of an earlier-months period
    std::set<Source> Sources;
    QString OldestPeriod; // A8's YMID of the store's oldest period when it holds several months
    QString OldestName;
    Sums OldestSums;
};

// One source, always in yen. For YMID 200501 the pending figure is looked up among dates from
// "2005/01" up to, but not including, "2005/02"; for 200509 the upper end is "2005/0:", as the
// colon follows 9 in the character order.
void ReadA8(StoreDb& store, Figures& figures) {
    const Source a8{AffiliateServices::A8(), Yen};
    // The pending figure of a period is what its month's newest report said was not yet confirmed:
    // the day total of the newest date that begins with the month's "yyyy/MM" (up to the same text
    // with its last character one higher), one key lookup per period.
    SqliteStatement periods(SqliteHandle(store),
                            "SELECT y.YMID, y.YMName, y.Total, (SELECT d.MikakuteiUri FROM QADateMaster d "
                            "WHERE d.ActDate >= substr(y.YMID, 1, 4) || '/' || substr(y.YMID, 5, 2) "
                            "AND d.ActDate < substr(y.YMID, 1, 4) || '/' || substr(y.YMID, 5, 1) || "
                            "char(unicode(substr(y.YMID, 6, "
                            "1)) + 1) ORDER BY d.ActDate DESC LIMIT 1) FROM QRYMTotal y ORDER BY y.YMID");
    // The rows come in ascending YMID, so this holds for the first row alone.
    bool oldest = true;
    while (periods.Next()) {
        // Added only when a period exists: a store without A8 periods gets no A8 columns.
        figures.Sources.insert(a8);
        const QString ymid = periods.Text(0);
        const QString name = periods.Text(1);
        const std::int64_t total = periods.Integer(2);
        const bool severalMonths = name.endsWith(QStringLiteral("以前"));
        // Only the first period holds rewards of months before any report; a later earlier-months
        // period (after a gap in the imports) is of its own month's year.
        if (oldest && severalMonths) {
            // Only the confirmed total is taken; the period's pending sum stays zero. Skipping the
            // rest of the loop keeps it out of each year's total.
            figures.OldestPeriod = ymid;
            figures.OldestName = name;
            figures.OldestSums.Confirmed = total;
            oldest = false;
            continue;
        }
        oldest = false;
        // The mark gives an earlier-months period a row of its own beside a month with the same
        // YMID, instead of overwriting its sums.
        const QString key = severalMonths ? ymid + BeforeMark : ymid;
        if (severalMonths)
            figures.Labels[key] = name;
        Sums& sums = figures.ByMonth[key][a8];
        sums.Confirmed = total;
        sums.Pending = periods.Integer(3);
    }
}

// The query lets only confirmed and pending through, so whatever is not confirmed below is
// pending. Rejected results do not enter the table.
void ReadOthers(StoreDb& store, Figures& figures) {
    SqliteStatement results(SqliteHandle(store),
                            "SELECT ResultYM, AFID, Currency, Status, Total FROM TServiceMonthSum "
                            "WHERE Status IN ('confirmed', 'pending')");
    while (results.Next()) {
        const Source source{results.Text(1), results.Text(2)};
        figures.Sources.insert(source);
        // ResultYM is the same kind of key as A8's YMID, so the services' sums for one month meet
        // in one row.
        Sums& sums = figures.ByMonth[results.Text(0)][source];
        (results.Text(3) == QStringLiteral("confirmed") ? sums.Confirmed : sums.Pending) +=
            results.Integer(4);
    }
}

// Writes into the caller's table through a reference, so the table must outlive the writer.
// RowPeriods grows with the grid's rows and ColumnServices has one entry per column, so both can
// be read by grid index.
class TableWriter {
public:
    TableWriter(AllServicesTable& table, std::vector<Source> sources, std::vector<QString> currencies)
        : Table(table), Sources(std::move(sources)), Currencies(std::move(currencies)) {}

    void Header() {
        ReportGrid& grid = Table.Grid;
        // One label column, two per source and three per currency: a yen source, a second yen
        // source and a dollar source give 1 + 2*3 + 3*2 = 13.
        const int columns =
            1 + 2 * static_cast<int>(Sources.size()) + 3 * static_cast<int>(Currencies.size());
        grid.Reset(1, columns, 1);
        // The header has an empty entry too, so that an index into RowPeriods is the grid's row.
        Table.RowPeriods = {QString()};
        // The label and the totals keep an empty AFID, as they belong to no single service.
        Table.ColumnServices.assign(columns, QString());
        grid.SetText(0, 0, QStringLiteral("年月"));
        grid.SetColumnWidth(0, 2400);
        grid.SetColumnAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
        int column = 1;
        for (const Source& source : Sources) {
            // Confirmed before pending, the order in which Row writes the figures.
            for (const char* part : {" 確定", " 未確定"}) {
                Table.ColumnServices[column] = source.AFID;
                FigureColumn(column++,
                             InCurrency(ServiceName(source.AFID) + QString::fromUtf8(part), source.Currency),
                             source.Currency);
            }
        }
        for (const QString& currency : Currencies) {
            FigureColumn(column++, InCurrency(QStringLiteral("確定合計"), currency), currency);
            FigureColumn(column++, InCurrency(QStringLiteral("未確定合計"), currency), currency);
            FigureColumn(column++, InCurrency(QStringLiteral("合計"), currency), currency);
        }
    }

    // Writes one row in Header's column order and returns its number, which Build needs to mark
    // summary rows. The period goes to RowPeriods only; the label is what the grid shows.
    int Row(const QString& label, const QString& period, const std::map<Source, Sums>& sums,
            std::optional<QColor> shade) {
        ReportGrid& grid = Table.Grid;
        const int row = grid.AppendRow();
        Table.RowPeriods.push_back(period);
        grid.SetText(row, 0, label);
        std::map<QString, Sums> totals;
        int column = 1;
        for (const Source& source : Sources) {
            // A source without results in this period is written as zero, since leaving it out
            // would shift the later figures to the left.
            const auto found = sums.find(source);
            const Sums value = found == sums.end() ? Sums{} : found->second;
            Figure(row, column++, value.Confirmed, source.Currency);
            Figure(row, column++, value.Pending, source.Currency);
            // Added up per currency, so yen and dollars are not mixed in a total.
            totals[source.Currency].Confirmed += value.Confirmed;
            totals[source.Currency].Pending += value.Pending;
        }
        for (const QString& currency : Currencies) {
            const Sums total = totals[currency];
            Figure(row, column++, total.Confirmed, currency);
            Figure(row, column++, total.Pending, currency);
            Figure(row, column++, total.Confirmed + total.Pending, currency);
        }
        if (shade) {
            for (int c = 0; c < grid.ColumnCount(); ++c)
                grid.SetBackground(row, c, *shade);
        }
        return row;
    }

private:
    void FigureColumn(int column, const QString& header, const QString& currency) {
        ReportGrid& grid = Table.Grid;
        grid.SetText(0, column, header);
        grid.SetColumnWidth(column, 1400);
        grid.SetColumnAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        // A figure in cents is shown and exported as its text; only yen are whole numbers.
        grid.SetColumnKind(column,
                           currency == Yen ? ReportGrid::ColumnKind::Money : ReportGrid::ColumnKind::Text);
    }

    // A yen figure is stored as a whole number beside its text, matching the Money kind of its
    // column; another currency has its text alone.
    void Figure(int row, int column, std::int64_t value, const QString& currency) {
        ReportGrid& grid = Table.Grid;
        if (currency == Yen) {
            grid.SetText(row, column, ReportFormats::Money(value));
            grid.SetWhole(row, column, value);
        } else {
            grid.SetText(row, column, ServiceAmount::Format(value, currency));
        }
    }

    AllServicesTable& Table;
    std::vector<Source> Sources;
    std::vector<QString> Currencies;
};

} // namespace

namespace AllServicesView {

QString ChoiceName(bool yearsOnly) {
    return yearsOnly ? QStringLiteral("年ごと") : QStringLiteral("月ごと");
}

// Expects yyyyMM: 200501 gives 2005年01月.
QString ServiceMonthTitle(const QString& serviceName, const QString& yearMonth) {
    return QStringLiteral("%1 の %2年%3月の成果").arg(serviceName, yearMonth.left(4), yearMonth.mid(4, 2));
}

TotalColumns YenTotalColumns(const ReportGrid& grid) {
    // Only yen columns are money columns (another currency's figures are text), and the yen totals,
    // confirmed, pending and both, come after every service's own: they are the last three.
    std::vector<int> yen;
    for (int column = 1; column < grid.ColumnCount(); ++column) {
        if (grid.Kind(column) == ReportGrid::ColumnKind::Money)
            yen.push_back(column);
    }
    // Without a yen source there are no yen totals, and the result is a default TotalColumns.
    if (yen.size() < 3)
        return {};
    // With one yen and one dollar source, columns 1 and 2 are yen, 3 and 4 dollars, 5 to 7 the yen
    // totals. The money columns are then 1, 2, 5, 6, 7, the third from the end is 5, and the
    // result is 5 and 6.
    const int confirmed = yen[yen.size() - 3];
    return {confirmed, confirmed + 1};
}

// Reads everything first, because the columns depend on which services and currencies occur
// anywhere in the store.
AllServicesTable Build(StoreDb& store, bool yearsOnly) {
    Figures figures;
    ReadA8(store, figures);
    ReadOthers(store, figures);

    std::vector<Source> sources(figures.Sources.begin(), figures.Sources.end());
    // The set is ordered by AFID; this puts the services in their own order, then by currency. The
    // stable sort leaves equal ones in AFID order.
    std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
        return std::make_pair(ServiceOrder(a.AFID), a.Currency) <
               std::make_pair(ServiceOrder(b.AFID), b.Currency);
    });
    std::vector<QString> currencies;
    for (const Source& source : sources) {
        if (std::find(currencies.begin(), currencies.end(), source.Currency) == currencies.end())
            currencies.push_back(source.Currency);
    }
    // For yen the first comparison value is false, which sorts before true, so yen leads and the
    // others follow by their code.
    std::sort(currencies.begin(), currencies.end(), [](const QString& a, const QString& b) {
        return std::make_pair(a != Yen, a) < std::make_pair(b != Yen, b);
    });

    AllServicesTable table;
    TableWriter writer(table, sources, currencies);
    writer.Header();
    // Newest year first, each year's total above its months, newest month first.
    for (auto month = figures.ByMonth.rbegin(); month != figures.ByMonth.rend();) {
        const QString year = month->first.left(4);
        std::map<Source, Sums> yearSums;
        // The year's total stands above its months, so the year is walked twice: end runs ahead to
        // sum it while month waits at its first row. With keys 200502, 200501 and 200412, the
        // first round sums two and stops at 200412.
        auto end = month;
        while (end != figures.ByMonth.rend() && end->first.left(4) == year) {
            // Kept per source, so the year row fills the same columns as a month row.
            for (const auto& [source, sums] : end->second) {
                yearSums[source].Confirmed += sums.Confirmed;
                yearSums[source].Pending += sums.Pending;
            }
            ++end;
        }
        // RowPeriods tells the rows apart by length: four digits for a year, six for a month.
        const int yearRow =
            writer.Row(QStringLiteral("%1年 合計").arg(year), year, yearSums, ReportFormats::TotalRowYellow);
        // With the months shown, a year's row sums them; alone, the years are the rows.
        if (!yearsOnly)
            table.Grid.SetSummaryRow(yearRow);
        if (!yearsOnly) {
            for (; month != end; ++month) {
                // Drops the mark of an earlier-months key, so that row carries the plain month as
                // its period.
                const QString yearMonth = month->first.left(6);
                // Looked up by the whole key, mark included, so the month's own row does not take
                // A8's name for the earlier months.
                const auto label = figures.Labels.find(month->first);
                writer.Row(label != figures.Labels.end()
                               ? label->second
                               : QStringLiteral("%1年%2月").arg(yearMonth.left(4), yearMonth.right(2)),
                           yearMonth, month->second, std::nullopt);
            }
        }
        // The loop header has no step of its own. With years only, month has not moved, and
        // without this line the loop would not end.
        month = end;
    }
    if (!figures.OldestPeriod.isEmpty()) {
        // Written after all the years, at the foot of the table, with an empty period because it
        // stands for no single month or year.
        const int row =
            writer.Row(figures.OldestName + QStringLiteral("（複数月）"), QString(),
                       {{Source{AffiliateServices::A8(), Yen}, figures.OldestSums}}, SeveralMonthsShade);
        table.Grid.SetSummaryRow(row);
    }
    // One row means the header alone: nothing was read, and there is nothing to give notice of.
    table.Grid.NoticeKind =
        table.Grid.RowCount() > 1 ? ReportGrid::Notice::IncludesUnconfirmed : ReportGrid::Notice::Cleared;
    return table;
}

// Lists single results where Build shows sums. A8 has a view of its own, which takes the month
// with a slash: 200501 is passed as 2005/01. The other services are read from TServiceResult.
ReportGrid BuildServiceMonth(StoreDb& store, const QString& afid, const QString& yearMonth, int gridWidth) {
    if (afid == AffiliateServices::A8())
        return ReportViews::BuildMonthByProgramView(store, yearMonth.left(4) + u'/' + yearMonth.right(2),
                                                    gridWidth);
    ReportGrid grid;
    grid.Reset(1, 6, 0);
    const struct {
        const char* Header;
        int Width;
        ReportGrid::ColumnKind Kind;
    } columns[] = {
        {"成果日", 1200, ReportGrid::ColumnKind::Text}, {"名前", 3600, ReportGrid::ColumnKind::Text},
        {"売上", 1300, ReportGrid::ColumnKind::Money},  {"報酬", 1300, ReportGrid::ColumnKind::Money},
        {"状態", 900, ReportGrid::ColumnKind::Text},    {"成果ID", 1800, ReportGrid::ColumnKind::Text},
    };
    // The count has to agree with the column table above and with the width given to Reset.
    for (int c = 0; c < 6; ++c) {
        grid.SetText(0, c, QString::fromUtf8(columns[c].Header));
        grid.SetColumnWidth(c, columns[c].Width);
        grid.SetColumnKind(c, columns[c].Kind);
        const bool figure = ReportGrid::IsFigure(columns[c].Kind);
        grid.SetColumnAlignment(c, (figure ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    SqliteStatement results(SqliteHandle(store),
                            "SELECT ResultDate, ItemName, Sales, Reward, Currency, Status, "
                            "ServiceResultID FROM TServiceResult WHERE AFID = ? AND ResultYM = ? "
                            "ORDER BY ResultDate, ResultID");
    results.Bind(1, afid).Bind(2, yearMonth);
    // Rejected results are listed here with their status, although the table of sums leaves them
    // out.
    const std::map<QString, QString> statusNames{{QStringLiteral("confirmed"), QStringLiteral("確定")},
                                                 {QStringLiteral("pending"), QStringLiteral("未確定")},
                                                 {QStringLiteral("rejected"), QStringLiteral("否認")}};
    while (results.Next()) {
        const int row = grid.AppendRow();
        const QString currency = results.Text(4);
        grid.SetText(row, 0, results.Text(0));
        grid.SetText(row, 1, results.Text(1));
        // Sales and reward have the same numbers in the query as in the grid, so one index serves
        // for both.
        for (const int column : {2, 3}) {
            const int field = column;
            // A missing amount leaves the cell empty, which tells it from an amount of zero.
            if (results.IsNull(field))
                continue;
            const std::int64_t amount = results.Integer(field);
            grid.SetText(row, column, ServiceAmount::Format(amount, currency));
            if (currency == Yen)
                grid.SetWhole(row, column, amount);
        }
        // The status must be one of the three names: at() throws std::out_of_range for another.
        grid.SetText(row, 4, statusNames.at(results.Text(5)));
        grid.SetText(row, 5, results.Text(6));
        // Set by the first result; a month without results keeps the notice of a new grid.
        grid.NoticeKind = ReportGrid::Notice::IncludesUnconfirmed;
    }
    return grid;
}

} // namespace AllServicesView
