/*
 * Measures two costs of the services beside A8: importing a month's file of 10,000 results, and
 * building the grid of all services over ten years. The import runs against a new store in a
 * temporary folder, with its rows deleted before each pass. The grid reads a temporary copy of the
 * generated store, filled once with the other services' rows and kept until the process ends.
 */
#include "generator/StoreGenerator.h"
#include "platform/ProgramFolder.h"
#include "program/AffiliateServices.h"
#include "program/Settings.h"
#include "services/AllServicesView.h"
#include "services/OtherServiceRows.h"
#include "services/ServiceMapping.h"
#include "services/ServiceReportFile.h"
#include "services/ServiceResultImport.h"
#include "store/StoreDb.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

// Throws instead of returning null, so callers use the store without a check.
std::unique_ptr<StoreDb> OpenIn(const QString& folder) {
    StoreDb::OpenResult opened =
        StoreDb::Open(ProgramFolder::StorePath(folder), Settings::Defaults().DatabasePassword);
    if (!opened.Store)
        throw std::runtime_error("cannot open the benchmark store");
    return std::move(opened.Store);
}

// A month's file of another service: 10,000 results with IDs, yen signs and two statuses.
ServiceReportFile TenThousandRows() {
    QString text = QStringLiteral("成果ID,発生日時,プログラム名,売上金額,報酬額,ステータス\r\n");
    // Row 0 has ID R0, day 1, sales of ¥1000, a reward of ¥100 and the status 未確定. Days stay
    // within 1 to 28, and the IDs never repeat, so each row is a result of its own.
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral("R%1,2024/01/%2 12:00:00,プログラム%3,\"¥%4\",\"¥%5\",%6\r\n")
                    .arg(i)
                    .arg(1 + i % 28)
                    .arg(i % 300)
                    .arg(1000 + i)
                    .arg(100 + i % 900)
                    .arg(i % 3 == 0 ? QStringLiteral("未確定") : QStringLiteral("承認"));
    return ServiceReportFile::FromBytes(QByteArray("\xEF\xBB\xBF") + text.toUtf8(),
                                        QStringLiteral("bench.csv"));
}

// These names are the header cells that TenThousandRows writes; change both together.
ServiceMapping Mapping() {
    ServiceMapping mapping;
    mapping.DateColumn = QStringLiteral("発生日時");
    mapping.NameColumn = QStringLiteral("プログラム名");
    mapping.RewardColumn = QStringLiteral("報酬額");
    mapping.SalesColumn = QStringLiteral("売上金額");
    mapping.StatusColumn = QStringLiteral("ステータス");
    mapping.ResultIdColumn = QStringLiteral("成果ID");
    return mapping;
}

void ImportTenThousandResults(benchmark::State& state) {
    QTemporaryDir folder;
    const QString home = folder.path() + u'/';
    StoreDb::CreateNew(ProgramFolder::StorePath(home), Settings::Defaults().DatabasePassword);
    auto store = OpenIn(home);
    // Made before the loop, so that building the file stays out of the measured time.
    const ServiceReportFile file = TenThousandRows();
    for (auto _ : state) {
        // The tables are emptied off the clock so that each pass adds all 10,000 results anew, as
        // the check on Added requires.
        state.PauseTiming();
        store->Run(QStringLiteral("DELETE FROM TServiceResult"));
        store->Run(QStringLiteral("DELETE FROM TServiceFileMaster"));
        state.ResumeTiming();
        const ServiceImportOutcome outcome = ServiceResultImport::Run(
            *store, QStringLiteral("valuecom"), file, Mapping(), QDateTime::currentDateTime());
        if (outcome.Added != 10000) {
            state.SkipWithError(QStringLiteral("added %1, updated %2, unchanged %3, %4")
                                    .arg(outcome.Added)
                                    .arg(outcome.Updated)
                                    .arg(outcome.Unchanged)
                                    .arg(outcome.Message.value_or(QString()))
                                    .toStdString()
                                    .c_str());
            break;
        }
    }
}
BENCHMARK(ImportTenThousandResults)->Unit(benchmark::kMillisecond);

// The ten-year A8 store with ten years of the five other services beside it, 300 results a month each.
StoreDb& TenYearsOfSixServices() {
    // Declared before the store and so destroyed after it: the database closes before its folder
    // is removed.
    static QTemporaryDir folder;
    static const std::unique_ptr<StoreDb> store = [] {
        const QString source =
            StoreGenerator::EnsureStore(GeneratedStoreShape{}, Settings::Defaults().DatabasePassword);
        const QString home = folder.path() + u'/';
        // Other benchmarks read the same generated store, so the extra rows go into a copy.
        if (!QFile::copy(ProgramFolder::StorePath(source), ProgramFolder::StorePath(home)))
            throw std::runtime_error("cannot copy the benchmark store");
        auto opened = OpenIn(home);
        OtherServiceRows::AddTenYears(*opened);
        return opened;
    }();
    return *store;
}

void AllServicesGridOverTenYears(benchmark::State& state) {
    // The first call fills the store here, before the timing starts.
    StoreDb& store = TenYearsOfSixServices();
    for (auto _ : state)
        benchmark::DoNotOptimize(AllServicesView::Build(store, false));
}
BENCHMARK(AllServicesGridOverTenYears)->Unit(benchmark::kMillisecond);

} // namespace
