#include "cli/CliCommands.h"
#include "cli/CliViews.h"
#include "reports/PeriodList.h"
#include "reports/ReportGridTsv.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

namespace {

const char* const ViewUsage =
    "使い方: perukion-cli [--home DIR] view periods | dates YYYYMM | months | programs"
    " | month-days YYYYMM | month-programs YYYYMM | day YYYY/MM/DD | services [--years]"
    " | service-month SERVICE YYYYMM\n";

QString Lines(const QStringList& items) {
    QString text;
    for (const QString& item : items)
        text += item + u'\n';
    return text;
}

// The two lists of the report window's period selector, then the grid views.
bool IsKnownView(const QStringList& view) {
    const QString kind = view.value(0);
    if (kind == QStringLiteral("periods"))
        return view.size() == 1;
    if (kind == QStringLiteral("dates"))
        return view.size() == 2 && CliViews::IsYearMonth(view.at(1));
    return CliViews::IsGridView(view);
}

// Throws StoreError.
QString ViewText(StoreDb& store, const QStringList& view) {
    const QString& kind = view.first();
    if (kind == QStringLiteral("periods"))
        return Lines(PeriodList::Items(store));
    if (kind == QStringLiteral("dates"))
        return Lines(PeriodList::MonthDates(store, PeriodList::MonthPattern(view.at(1))));
    return ReportGridTsv::Write(CliViews::BuildGrid(store, view));
}

} // namespace

int RunViewCommand(const CliContext& context, const QStringList& arguments) {
    if (!IsKnownView(arguments)) {
        context.Err << ViewUsage;
        return 1;
    }
    const std::unique_ptr<StoreDb> store = CliViews::OpenStore(context);
    if (!store)
        return 1;
    try {
        context.Out << ViewText(*store, arguments);
        context.Out.flush();
    } catch (const StoreError& error) {
        CliViews::ReportReadError(context, error);
        return 1;
    }
    return 0;
}
