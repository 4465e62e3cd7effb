/*
 * Times the painting of report charts and the export of a month's view, both fed from one large
 * generated store. Each benchmark builds its report grid once before its loop, so reading the
 * store is not in the figures. The chart benchmarks hand their grid to ChartOf, which times the
 * step from grid to painted image; the export times encoding and writing the file. The store is
 * opened by whichever benchmark first asks for it, and generated then if it is not yet on the
 * disk.
 */
#include "charts/ChartData.h"
#include "charts/ChartImage.h"
#include "generator/StoreGenerator.h"
#include "platform/ProgramFolder.h"
#include "program/Settings.h"
#include "reports/MonthViews.h"
#include "reports/ReportExport.h"
#include "reports/TotalsViews.h"
#include "store/StoreDb.h"
#include "views/ViewChoice.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

// The ten-year store of 1,000 programs, opened once for every benchmark.
StoreDb& TenYearStore() {
    // The static is set up on the first call only. If the lambda throws, it stays unset and the
    // next call tries again.
    static const std::unique_ptr<StoreDb> store = [] {
        const QString password = Settings::Defaults().DatabasePassword;
        // The same password must serve for generating and opening, since a store left by an
        // earlier run is opened with it too.
        const QString folder = StoreGenerator::EnsureStore(GeneratedStoreShape{}, password);
        StoreDb::OpenResult opened = StoreDb::Open(ProgramFolder::StorePath(folder), password);
        if (!opened.Store)
            throw std::runtime_error("cannot open the benchmark store");
        return std::move(opened.Store);
    }();
    return *store;
}

// Written as yyyy/MM, the way the generated daily dates begin, not as the yyyyMM of the period
// IDs.
const QString Month = QStringLiteral("2010/06");
constexpr int MaximisedGridWidth = 26880;
// A chart window on a 1920 × 1080 screen, most of it.
const QSize ChartSize(1600, 900);

// From the grid the report window shows to the chart painted: its figures, its axes, every bar.
void ChartOf(benchmark::State& state, ReportView::Kind kind, const ReportGrid& grid) {
    // Chosen once, as it depends on the grid and the kind of view and not on the iteration.
    const ChartShape shape = ViewChoice::Of(kind).Chart(grid);
    for (auto _ : state) {
        const ChartData data = ReportChartData::For(grid, QStringLiteral("題"), shape);
        benchmark::DoNotOptimize(ChartImage::Render(data, ChartSize));
    }
    // Counted after the loop and so not timed. Only the names are needed, hence the empty title.
    state.counters["bars"] = static_cast<double>(ReportChartData::For(grid, QString(), shape).Names.size());
}

void MonthTotalsChart(benchmark::State& state) {
    ChartOf(state, ReportView::Kind::MonthTotals, ReportViews::BuildMonthTotalsView(TenYearStore()));
}
BENCHMARK(MonthTotalsChart)->Unit(benchmark::kMillisecond);

void MonthByDayChart(benchmark::State& state) {
    ChartOf(state, ReportView::Kind::MonthByDay, ReportViews::BuildMonthByDayView(TenYearStore(), Month));
}
BENCHMARK(MonthByDayChart)->Unit(benchmark::kMillisecond);

void ProgramTotalsChart(benchmark::State& state) {
    ChartOf(state, ReportView::Kind::ProgramTotals, ReportViews::BuildProgramTotalsView(TenYearStore()));
}
BENCHMARK(ProgramTotalsChart)->Unit(benchmark::kMillisecond);

// The largest view, every program of a month, encoded and put on the disk whole.
void ExportMonthByProgram(benchmark::State& state) {
    const ReportGrid grid = ReportViews::BuildMonthByProgramView(TenYearStore(), Month, MaximisedGridWidth);
    // Benchmark arguments are plain integers, so the format is registered as its number and turned
    // back here.
    const auto format = static_cast<ReportExport::Format>(state.range(0));
    QTemporaryDir folder;
    // Every iteration writes to this one path, so the folder does not fill up with copies.
    const QString path = folder.filePath(QStringLiteral("view.") + ReportExport::Suffix(format));
    for (auto _ : state) {
        const ReportExport::Encoded encoded =
            ReportExport::Encode(grid, format, QStringLiteral("2010年06月"));
        // A message from the encoder or a result from WriteFile that tests true means failure.
        // Nothing is written when the encoding has already failed.
        if (encoded.Message || ReportExport::WriteFile(path, encoded.Bytes))
            state.SkipWithError("the export failed");
    }
    state.counters["rows"] = grid.RowCount() - 1;
}
BENCHMARK(ExportMonthByProgram)
    ->Arg(static_cast<int>(ReportExport::Format::CsvUtf8))
    ->Arg(static_cast<int>(ReportExport::Format::CsvCp932))
    ->Arg(static_cast<int>(ReportExport::Format::Xlsx))
    ->Unit(benchmark::kMillisecond);

} // namespace
