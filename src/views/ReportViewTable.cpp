/*
 * Holds the one table of report views and answers lookups in it by kind, by command name and by
 * place. Each entry carries the functions that build, title, chart and print its view, and small
 * helpers above the table give them shared month names, chart shapes and print columns. The table
 * is made once, on the first call of All(), and the references and pointers handed out lead into
 * that static vector, so they stay valid while the program runs normally.
 */
#include "views/ReportViewTable.h"

#include "endings/EndingsView.h"
#include "program/AffiliateServices.h"
#include "reports/MonthViews.h"
#include "reports/PeriodList.h"
#include "reports/TotalsViews.h"
#include "services/AllServicesView.h"

namespace {

using Kind = ReportView::Kind;
using Argument = ReportView::Argument;
using Place = ReportView::Place;
using Form = ChartShape::Form;

const QString MonthTotalsItem = PeriodList::MonthTotalsItem;
const QString ProgramTotalsItem = PeriodList::ProgramTotalsItem;
const QString MonthTotalItem = QStringLiteral("この月の合計");
// A month's views by day and by program come from the day figures, which a period without a
// report of its own (an earlier-months one) does not have.
const QString NoDaysText = QStringLiteral("この月には日ごとの売上データがありません。");

// "200501" becomes "2005/01", the way a yyyy/mm/dd date begins.
QString MonthPattern(const QString& yearMonth) {
    return yearMonth.left(4) + u'/' + yearMonth.mid(4, 2);
}

// The month of a month's views or of a day's view, yyyymm.
QString YearMonth(const ViewArguments& arguments) {
    // A date wins over Month when both are set. "2005/01/15" gives "2005" and, past the slash,
    // "01", so "200501".
    if (!arguments.Date.isEmpty())
        return arguments.Date.left(4) + arguments.Date.mid(5, 2);
    return arguments.Month;
}

// The period's name as the store has it, or as a month is named.
QString PeriodName(const ViewArguments& arguments) {
    if (!arguments.PeriodName.isEmpty())
        return arguments.PeriodName;
    // Without a stored name, "200501" is shown as "2005年01月".
    const QString month = YearMonth(arguments);
    return QStringLiteral("%1年%2月").arg(month.left(4), month.mid(4, 2));
}

QString PeriodItem(const ViewArguments& arguments) {
    return PeriodList::ItemFor(PeriodName(arguments), YearMonth(arguments));
}

QString ServiceName(const QString& afid) {
    for (const AffiliateService& service : AffiliateServices::All()) {
        if (service.AFID == afid)
            return service.AFName;
    }
    // An ID that the service list does not know stands for itself, so a title still tells which
    // service was asked for.
    return afid;
}

// Columns are grid indexes counted from 0; a line of -1 means that the chart has no line.
ChartShape Shape(Form form, int value, int line = -1) {
    ChartShape shape;
    shape.Kind = form;
    shape.ValueColumn = value;
    shape.LineColumn = line;
    return shape;
}

// The views by program: the largest twenty and the rest, told apart by the hidden key.
ChartShape ProgramBars(const ReportGrid& grid) {
    ChartShape shape = Shape(Form::Bars, 1);
    // The key is taken from the last column, however many the grid has. A builder that adds a
    // column after the key would break how the chart tells programs apart.
    shape.KeyColumn = grid.ColumnCount() - 1;
    return shape;
}

// Plain and ByProgram return these two for the entries that always print one way; the
// service-month entry picks between them by its service.
const PrintColumns ProgramColumns{PrintColumns::FirstColumn::Stretched, true};
const PrintColumns PlainColumns{PrintColumns::FirstColumn::Fixed, false};

PrintColumns Plain(const ViewArguments&) {
    return PlainColumns;
}

PrintColumns ByProgram(const ViewArguments&) {
    return ProgramColumns;
}

// Fits ProgramBars to the two parameters that an entry's Chart takes. The service-month entry
// calls ProgramBars directly, as it first has to look at the service.
ChartShape ProgramChart(const ReportGrid& grid, const ViewArguments&) {
    return ProgramBars(grid);
}

// Unlike PeriodName, this ignores the name the store gave the period and works from the digits
// alone.
QString MonthName(const QString& yearMonth) {
    return QStringLiteral("%1年%2月").arg(yearMonth.left(4), yearMonth.mid(4, 2));
}

// The order of the entries is visible outside: Placed, ItemsAt and Syntaxes keep it, so it sets
// the order of the window's fixed items and of the tool's usage text. A field that an entry leaves
// out keeps its default from ReportView, so a view without a ListPlace is placed Elsewhere. The
// designated fields must stay in the order in which the struct declares them, or the table does
// not compile.
std::vector<ReportView> MakeTable() {
    return {
        {.ViewKind = Kind::MonthTotals,
         .CliName = QStringLiteral("months"),
         .ListPlace = Place::PeriodList,
         .ItemText = MonthTotalsItem,
         .Build = [](StoreDb& store, const ViewArguments&,
                     int) { return ReportViews::BuildMonthTotalsView(store); },
         .Title = [](const ViewArguments&) { return MonthTotalsItem; },
         .PageTitles =
             [](const ViewArguments&) {
                 // A view over all periods has no sub-view, so the second text stays empty.
                 return ViewPageTitles{MonthTotalsItem, QString()};
             },
         .Chart = [](const ReportGrid&, const ViewArguments&) { return Shape(Form::Columns, 1); },
         .Print = Plain},
        {.ViewKind = Kind::ProgramTotals,
         .CliName = QStringLiteral("programs"),
         .ListPlace = Place::PeriodList,
         .ItemText = ProgramTotalsItem,
         .Build = [](StoreDb& store, const ViewArguments&,
                     int) { return ReportViews::BuildProgramTotalsView(store); },
         .Title = [](const ViewArguments&) { return ProgramTotalsItem; },
         .PageTitles =
             [](const ViewArguments&) {
                 return ViewPageTitles{ProgramTotalsItem, QString()};
             },
         .Chart = ProgramChart,
         .Print = ByProgram},
        {.ViewKind = Kind::MonthByDay,
         .CliName = QStringLiteral("month-days"),
         .Arguments = {Argument::Month},
         .ListPlace = Place::MonthList,
         .ItemText = MonthTotalItem,
         .EmptyText = NoDaysText,
         .Build = [](StoreDb& store, const ViewArguments& arguments,
                     int) { return ReportViews::BuildMonthByDayView(store, MonthPattern(arguments.Month)); },
         .Title =
             [](const ViewArguments& arguments) { return PeriodName(arguments) + u' ' + MonthTotalItem; },
         .PageTitles =
             [](const ViewArguments& arguments) {
                 // The pages carry the period as the period list words it, while Title above uses
                 // the bare period name.
                 return ViewPageTitles{PeriodItem(arguments), MonthTotalItem};
             },
         // A day's sales as bars; the month's confirmed figure so far, far larger, as a line of its own.
         .Chart = [](const ReportGrid&, const ViewArguments&) { return Shape(Form::ColumnsWithLine, 2, 1); },
         .Print = Plain},
        {.ViewKind = Kind::MonthByProgram,
         .CliName = QStringLiteral("month-programs"),
         .Arguments = {Argument::Month},
         .ListPlace = Place::MonthList,
         .ItemText = ProgramTotalsItem,
         .EmptyText = NoDaysText,
         .Build =
             [](StoreDb& store, const ViewArguments& arguments, int gridWidth) {
                 return ReportViews::BuildMonthByProgramView(store, MonthPattern(arguments.Month), gridWidth);
             },
         .Title =
             [](const ViewArguments& arguments) { return PeriodName(arguments) + u' ' + ProgramTotalsItem; },
         .PageTitles =
             [](const ViewArguments& arguments) {
                 // The total-by-program view of all periods has this same item text. Only the
                 // place tells the two apart, so a search by item text must be limited to one
                 // place.
                 return ViewPageTitles{PeriodItem(arguments), ProgramTotalsItem};
             },
         .Chart = ProgramChart,
         .Print = ByProgram},
        {.ViewKind = Kind::DayByProgram,
         .CliName = QStringLiteral("day"),
         .Arguments = {Argument::Date},
         .ListPlace = Place::MonthDates,
         .Build =
             [](StoreDb& store, const ViewArguments& arguments, int gridWidth) {
                 // The view has no ItemText, since its place stands for each of a month's dates
                 // and not for one fixed item.
                 return ReportViews::BuildDayByProgramView(store, arguments.Date, gridWidth);
             },
         .Title =
             [](const ViewArguments& arguments) { return PeriodName(arguments) + u' ' + arguments.Date; },
         .PageTitles =
             [](const ViewArguments& arguments) {
                 // Date alone is enough here: PeriodItem takes the month from its digits when it
                 // needs one.
                 return ViewPageTitles{PeriodItem(arguments), arguments.Date};
             },
         .Chart = ProgramChart,
         .Print = ByProgram},
        {.ViewKind = Kind::AllServices,
         .CliName = QStringLiteral("services"),
         .FlagName = QStringLiteral("--years"),
         .Build = [](StoreDb& store, const ViewArguments& arguments,
                     int) { return AllServicesView::Build(store, arguments.Flag).Grid; },
         .Title =
             [](const ViewArguments& arguments) {
                 // The single Flag argument serves whichever flag the entry names: --years here,
                 // --all for the endings.
                 return AllServicesView::Title + u' ' + AllServicesView::ChoiceName(arguments.Flag);
             },
         .PageTitles =
             [](const ViewArguments& arguments) {
                 return ViewPageTitles{AllServicesView::Title, AllServicesView::ChoiceName(arguments.Flag)};
             },
         // The yen confirmed as bars, the yen pending as a line on the same scale, oldest first.
         .Chart =
             [](const ReportGrid& grid, const ViewArguments&) {
                 const AllServicesView::TotalColumns totals = AllServicesView::YenTotalColumns(grid);
                 // A negative Confirmed index means that there is no column to draw bars from, and
                 // the chart is then turned off by Form::None.
                 ChartShape shape = Shape(totals.Confirmed < 0 ? Form::None : Form::ColumnsWithLine,
                                          totals.Confirmed, totals.Pending);
                 shape.NewestFirst = true;
                 // The month-by-day chart leaves this as Shape gives it, because its line is far
                 // larger than its bars. Here both are yen totals, and one scale lets them be
                 // compared.
                 shape.LineOnOwnAxis = false;
                 return shape;
             },
         .Print =
             [](const ViewArguments&) {
                 return PrintColumns{PrintColumns::FirstColumn::FromTexts, false};
             }},
        {.ViewKind = Kind::ServiceMonth,
         .CliName = QStringLiteral("service-month"),
         .Arguments = {Argument::Service, Argument::Month},
         .Build =
             [](StoreDb& store, const ViewArguments& arguments, int gridWidth) {
                 return AllServicesView::BuildServiceMonth(store, arguments.Service, arguments.Month,
                                                           gridWidth);
             },
         .Title =
             [](const ViewArguments& arguments) {
                 // ServiceName falls back to the ID, so an unknown service still gets a title.
                 return AllServicesView::ServiceMonthTitle(ServiceName(arguments.Service), arguments.Month);
             },
         .PageTitles =
             [](const ViewArguments& arguments) {
                 // The month first: the pages keep the first ten characters of the period's text.
                 return ViewPageTitles{MonthName(arguments.Month),
                                       ServiceName(arguments.Service) + QStringLiteral(" の成果")};
             },
         // A8's month is its month by program view; another service's results are bars of their rewards.
         .Chart =
             [](const ReportGrid& grid, const ViewArguments& arguments) {
                 // The chart has to match the grid that BuildServiceMonth made for the same
                 // service. The Result columns below apply only to the grid of results; A8's grid
                 // has its programs' key last, as ProgramBars expects.
                 if (arguments.Service == AffiliateServices::A8())
                     return ProgramBars(grid);
                 ChartShape shape = Shape(Form::Bars, AllServicesView::ResultRewardColumn);
                 shape.NameColumn = AllServicesView::ResultNameColumn;
                 shape.KeyColumn = AllServicesView::ResultIdColumn;
                 return shape;
             },
         .Print =
             [](const ViewArguments& arguments) {
                 // The same test as in Chart, so a change to which services show programs must be
                 // made in both.
                 return arguments.Service == AffiliateServices::A8() ? ProgramColumns : PlainColumns;
             }},
        {.ViewKind = Kind::Endings,
         .CliName = QStringLiteral("endings"),
         .FlagName = QStringLiteral("--all"),
         .Build = [](StoreDb& store, const ViewArguments& arguments,
                     int) { return EndingsView::Build(store, arguments.Endings, arguments.Flag); },
         .Title =
             [](const ViewArguments& arguments) {
                 return EndingsView::Title() + u' ' + EndingsView::ChoiceName(arguments.Flag);
             },
         .PageTitles =
             [](const ViewArguments& arguments) {
                 return ViewPageTitles{EndingsView::Title(), EndingsView::ChoiceName(arguments.Flag)};
             },
         // What each program earned within the earning days, the largest first.
         .Chart =
             [](const ReportGrid& grid, const ViewArguments&) {
                 // Like ProgramBars, but with EarnedColumn in place of its fixed column 1; the key
                 // is again the last column.
                 ChartShape shape = Shape(Form::Bars, EndingsView::EarnedColumn);
                 shape.KeyColumn = grid.ColumnCount() - 1;
                 return shape;
             },
         .Print = ByProgram},
    };
}

} // namespace

namespace ReportViewTable {

const std::vector<ReportView>& All() {
    // Initialized once, even when several threads call first. MakeTable copies the item texts
    // defined at the top, so the first call must not come from another file's static initializer,
    // which might run before they are set.
    static const std::vector<ReportView> views = MakeTable();
    return views;
}

const ReportView& Of(ReportView::Kind kind) {
    for (const ReportView& view : All()) {
        if (view.ViewKind == kind)
            return view;
    }
    // Every kind has its entry; a kind without one is a fault of this table.
    std::abort();
}

// The match is exact and case-sensitive. An unknown name gives null, which the caller has to check
// before use.
const ReportView* Named(const QString& name) {
    for (const ReportView& view : All()) {
        if (view.CliName == name)
            return &view;
    }
    return nullptr;
}

// The pointers lead into the static table, so the caller must not delete them. A place without
// views gives an empty vector.
std::vector<const ReportView*> Placed(ReportView::Place place) {
    std::vector<const ReportView*> views;
    for (const ReportView& view : All()) {
        if (view.ListPlace == place)
            views.push_back(&view);
    }
    return views;
}

// The fixed items come first, then the store's months. With two views placed in the period list,
// the months start at index 2.
QStringList PeriodItems(StoreDb& store) {
    return ItemsAt(Place::PeriodList) + PeriodList::MonthItems(store);
}

// Meant for PeriodList and MonthList, whose entries have an ItemText. For the other two places
// each view would add an empty string.
QStringList ItemsAt(ReportView::Place place) {
    QStringList items;
    for (const ReportView* view : Placed(place))
        items << view->ItemText;
    return items;
}

// The result begins "months | programs | month-days YYYYMM", in table order, so a new entry
// appears in it without further work.
QString Syntaxes() {
    QStringList syntaxes;
    for (const ReportView& view : All())
        syntaxes << view.Syntax();
    return syntaxes.join(QStringLiteral(" | "));
}

} // namespace ReportViewTable
