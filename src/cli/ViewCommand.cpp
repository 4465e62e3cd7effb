#include "cli/CliCommands.h"
#include "platform/ProgramFolder.h"
#include "reports/MonthViews.h"
#include "reports/PeriodList.h"
#include "reports/ReportGridTsv.h"
#include "reports/TotalsViews.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QRegularExpression>
#include <functional>
#include <map>

namespace {

const char* const ViewUsage =
    "使い方: perukion-cli [--home DIR] view periods | dates YYYYMM | months | programs"
    " | month-days YYYYMM | month-programs YYYYMM | day YYYY/MM/DD\n";

bool IsYearMonth(const QString& text) {
    static const QRegularExpression yearMonth(QStringLiteral("^[0-9]{6}$"));
    return yearMonth.match(text).hasMatch();
}

bool IsDate(const QString& text) {
    static const QRegularExpression date(QStringLiteral("^[0-9]{4}/[0-9]{2}/[0-9]{2}$"));
    return date.match(text).hasMatch();
}

QString Lines(const QStringList& items) {
    QString text;
    for (const QString& item : items)
        text += item + u'\n';
    return text;
}

struct ViewKind {
    std::function<bool(const QString&)> AcceptsArgument; // empty: takes none
    std::function<QString(StoreDb&, const QString&)> Print;
};

const std::map<QString, ViewKind>& ViewKinds() {
    using namespace ReportViews;
    static const std::map<QString, ViewKind> kinds{
        {QStringLiteral("periods"),
         {{}, [](StoreDb& store, const QString&) { return Lines(PeriodList::Items(store)); }}},
        {QStringLiteral("dates"),
         {IsYearMonth,
          [](StoreDb& store, const QString& month) {
              return Lines(PeriodList::MonthDates(store, PeriodList::MonthPattern(month)));
          }}},
        {QStringLiteral("months"),
         {{},
          [](StoreDb& store, const QString&) { return ReportGridTsv::Write(BuildMonthTotalsView(store)); }}},
        {QStringLiteral("programs"),
         {{},
          [](StoreDb& store, const QString&) {
              return ReportGridTsv::Write(BuildProgramTotalsView(store));
          }}},
        {QStringLiteral("month-days"),
         {IsYearMonth,
          [](StoreDb& store, const QString& month) {
              return ReportGridTsv::Write(BuildMonthByDayView(store, PeriodList::MonthPattern(month)));
          }}},
        {QStringLiteral("month-programs"),
         {IsYearMonth,
          [](StoreDb& store, const QString& month) {
              return ReportGridTsv::Write(
                  BuildMonthByProgramView(store, PeriodList::MonthPattern(month), DesignGridWidth));
          }}},
        {QStringLiteral("day"),
         {IsDate,
          [](StoreDb& store, const QString& date) {
              return ReportGridTsv::Write(BuildDayByProgramView(store, date, DesignGridWidth));
          }}},
    };
    return kinds;
}

} // namespace

int RunViewCommand(const CliContext& context, const QStringList& arguments) {
    const auto kind = arguments.isEmpty() ? ViewKinds().end() : ViewKinds().find(arguments.first());
    if (kind == ViewKinds().end()) {
        context.Err << ViewUsage;
        return 1;
    }
    const bool takesArgument = static_cast<bool>(kind->second.AcceptsArgument);
    const QString argument = arguments.value(1);
    if (arguments.size() != (takesArgument ? 2 : 1) ||
        (takesArgument && !kind->second.AcceptsArgument(argument))) {
        context.Err << ViewUsage;
        return 1;
    }
    StoreDb::OpenResult opened =
        StoreDb::Open(ProgramFolder::StorePath(context.ProgramFolder), context.AppSettings.DatabasePassword);
    if (!opened.Store) {
        context.Err
            << StoreDb::DescribeOpenError(opened.Error).replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            << "\n";
        return 1;
    }
    try {
        context.Out << kind->second.Print(*opened.Store, argument);
        context.Out.flush();
    } catch (const StoreError& error) {
        context.Err << "売上データを読み込めません: " << error.Message().simplified() << "\n";
        return 1;
    }
    return 0;
}
