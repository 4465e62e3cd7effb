#include "cli/CliViews.h"

#include "endings/EndingsView.h"
#include "platform/ProgramFolder.h"
#include "program/AffiliateServices.h"
#include "reports/MonthViews.h"
#include "reports/PeriodList.h"
#include "reports/TotalsViews.h"
#include "services/AllServicesView.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QRegularExpression>

namespace {

bool IsKnownService(const QString& afid) {
    for (const AffiliateService& service : AffiliateServices::All()) {
        if (service.AFID == afid)
            return true;
    }
    return false;
}

} // namespace

namespace CliViews {

bool IsYearMonth(const QString& text) {
    static const QRegularExpression yearMonth(QStringLiteral("^[0-9]{6}$"));
    return yearMonth.match(text).hasMatch();
}

bool IsDate(const QString& text) {
    static const QRegularExpression date(QStringLiteral("^[0-9]{4}/[0-9]{2}/[0-9]{2}$"));
    return date.match(text).hasMatch();
}

bool IsGridView(const QStringList& view) {
    const QString kind = view.value(0);
    if (kind == QStringLiteral("months") || kind == QStringLiteral("programs"))
        return view.size() == 1;
    if (kind == QStringLiteral("month-days") || kind == QStringLiteral("month-programs"))
        return view.size() == 2 && IsYearMonth(view.at(1));
    if (kind == QStringLiteral("day"))
        return view.size() == 2 && IsDate(view.at(1));
    if (kind == QStringLiteral("services"))
        return view.size() == 1 || (view.size() == 2 && view.at(1) == QStringLiteral("--years"));
    if (kind == QStringLiteral("endings"))
        return view.size() == 1 || (view.size() == 2 && view.at(1) == QStringLiteral("--all"));
    if (kind == QStringLiteral("service-month"))
        return view.size() == 3 && IsKnownService(view.at(1)) && IsYearMonth(view.at(2));
    return false;
}

ReportGrid BuildGrid(StoreDb& store, const QStringList& view, const EndingRules& endings) {
    using namespace ReportViews;
    const QString& kind = view.first();
    if (kind == QStringLiteral("endings"))
        return EndingsView::Build(store, endings, view.size() == 2);
    if (kind == QStringLiteral("months"))
        return BuildMonthTotalsView(store);
    if (kind == QStringLiteral("programs"))
        return BuildProgramTotalsView(store);
    if (kind == QStringLiteral("services"))
        return AllServicesView::Build(store, view.size() == 2).Grid;
    if (kind == QStringLiteral("service-month"))
        return AllServicesView::BuildServiceMonth(store, view.at(1), view.at(2));
    const QString& argument = view.at(1);
    if (kind == QStringLiteral("month-days"))
        return BuildMonthByDayView(store, PeriodList::MonthPattern(argument));
    if (kind == QStringLiteral("month-programs"))
        return BuildMonthByProgramView(store, PeriodList::MonthPattern(argument), DesignGridWidth);
    return BuildDayByProgramView(store, argument, DesignGridWidth);
}

QString Title(const QStringList& view) {
    const QString& kind = view.first();
    if (kind == QStringLiteral("months"))
        return PeriodList::MonthTotalsItem;
    if (kind == QStringLiteral("programs"))
        return PeriodList::ProgramTotalsItem;
    if (kind == QStringLiteral("services"))
        return QStringLiteral("すべてのサービス");
    if (kind == QStringLiteral("endings"))
        return EndingsView::Title();
    if (kind == QStringLiteral("service-month"))
        return QStringLiteral("%1 %2年%3月").arg(view.at(1), view.at(2).left(4), view.at(2).mid(4, 2));
    const QString& argument = view.at(1);
    const bool day = kind == QStringLiteral("day");
    const QString month = QStringLiteral("%1年%2月").arg(argument.left(4), argument.mid(day ? 5 : 4, 2));
    if (day)
        return month + u' ' + argument;
    return month + u' ' +
           (kind == QStringLiteral("month-days") ? QStringLiteral("この月の合計")
                                                 : PeriodList::ProgramTotalsItem);
}

std::unique_ptr<StoreDb> OpenStore(const CliContext& context) {
    // The views only read: a store in a read-only folder can still be viewed.
    StoreDb::OpenResult opened =
        StoreDb::Open(ProgramFolder::StorePath(context.ProgramFolder), context.AppSettings.DatabasePassword,
                      StoreDb::Access::ReadOnly);
    if (!opened.Store)
        Refuse(context, StoreDb::DescribeOpenFailure(opened));
    return std::move(opened.Store);
}

QString TerminalLines(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text + u'\n';
}

int Refuse(const CliContext& context, const QString& text) {
    QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    lines.removeAll(QString());
    context.Err << lines.join(u' ') << "\n";
    context.Err.flush();
    return 1;
}

void ReportReadError(const CliContext& context, const StoreError& error) {
    Refuse(context, QStringLiteral("売上データを読み込めません。\r\n") + error.Message());
}

} // namespace CliViews
