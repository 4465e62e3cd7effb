#include "endings/EndingsView.h"
#include "generator/StoreGenerator.h"
#include "platform/ProgramFolder.h"
#include "program/Settings.h"
#include "reports/MonthViews.h"
#include "reports/PeriodList.h"
#include "reports/ReportGridView.h"
#include "reports/TotalsViews.h"
#include "reports/frmTotal.h"
#include "store/StoreDb.h"
#include "support/NullDialogs.h"
#include "views/ReportViewTable.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <benchmark/benchmark.h>
#include <map>
#include <stdexcept>

namespace {

// The ten-year store of 1,000 programs, opened once for every benchmark.
StoreDb& TenYearStore() {
    static const std::unique_ptr<StoreDb> store = [] {
        const QString password = Settings::Defaults().DatabasePassword;
        const QString folder = StoreGenerator::EnsureStore(GeneratedStoreShape{}, password);
        StoreDb::OpenResult opened = StoreDb::Open(ProgramFolder::StorePath(folder), password);
        if (!opened.Store)
            throw std::runtime_error("cannot open the benchmark store");
        return std::move(opened.Store);
    }();
    return *store;
}

// A month and a day in the middle of the ten years.
const QString Month = QStringLiteral("2010/06");
const QString Day = QStringLiteral("2010/06/15");
constexpr int MaximisedGridWidth = 26880; // a 1920-pixel screen, less the list on the left

void MonthTotalsView(benchmark::State& state) {
    StoreDb& store = TenYearStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportViews::BuildMonthTotalsView(store));
}
BENCHMARK(MonthTotalsView)->Unit(benchmark::kMillisecond);

void ProgramTotalsView(benchmark::State& state) {
    StoreDb& store = TenYearStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportViews::BuildProgramTotalsView(store));
}
BENCHMARK(ProgramTotalsView)->Unit(benchmark::kMillisecond);

void MonthByDayView(benchmark::State& state) {
    StoreDb& store = TenYearStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportViews::BuildMonthByDayView(store, Month));
}
BENCHMARK(MonthByDayView)->Unit(benchmark::kMillisecond);

void MonthByProgramView(benchmark::State& state) {
    StoreDb& store = TenYearStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportViews::BuildMonthByProgramView(store, Month, MaximisedGridWidth));
}
BENCHMARK(MonthByProgramView)->Unit(benchmark::kMillisecond);

void DayByProgramView(benchmark::State& state) {
    StoreDb& store = TenYearStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportViews::BuildDayByProgramView(store, Day, MaximisedGridWidth));
}
BENCHMARK(DayByProgramView)->Unit(benchmark::kMillisecond);

void PeriodItemsAndMonthDates(benchmark::State& state) {
    StoreDb& store = TenYearStore();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReportViewTable::PeriodItems(store));
        benchmark::DoNotOptimize(PeriodList::MonthDates(store, Month));
    }
}
BENCHMARK(PeriodItemsAndMonthDates)->Unit(benchmark::kMillisecond);

// The endings of the ten-year stores of 1,000 and 5,000 programs: what the main window reads at
// its start and the endings window shows.
void EndingsView(benchmark::State& state) {
    static std::map<int, std::unique_ptr<StoreDb>> stores;
    const int programs = static_cast<int>(state.range(0));
    std::unique_ptr<StoreDb>& store = stores[programs];
    if (!store) {
        const QString password = Settings::Defaults().DatabasePassword;
        const QString folder = StoreGenerator::EnsureStore(GeneratedStoreShape{programs}, password);
        store = std::move(StoreDb::Open(ProgramFolder::StorePath(folder), password).Store);
        if (!store) {
            state.SkipWithError("cannot open the benchmark store");
            return;
        }
    }
    int rows = 0;
    for (auto _ : state) {
        const ReportGrid grid = EndingsView::Build(*store, EndingRules(), true);
        rows = grid.RowCount() - 1;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(EndingsView)->ArgName("programs")->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// From the click on the main window's button to the report window drawn on the screen:
// the period list, the month totals and the first paint.
void OpenReportWindow(benchmark::State& state) {
    StoreDb& store = TenYearStore();
    NullDialogs dialogs;
    for (auto _ : state) {
        frmTotal window(store, QString(), dialogs, {});
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.msgList->Grid().RowCount());
    }
}
BENCHMARK(OpenReportWindow)->Unit(benchmark::kMillisecond);

// Two clicks that refill the shown grid: every program's total, then the month totals.
void SwitchTheWindowToProgramTotalsAndBack(benchmark::State& state) {
    StoreDb& store = TenYearStore();
    NullDialogs dialogs;
    frmTotal window(store, QString(), dialogs, {});
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        window.cboYM->setCurrentIndex(1);
        QApplication::processEvents();
        window.cboYM->setCurrentIndex(0);
        QApplication::processEvents();
    }
}
BENCHMARK(SwitchTheWindowToProgramTotalsAndBack)->Unit(benchmark::kMillisecond);

} // namespace
