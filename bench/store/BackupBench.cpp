#include "generator/StoreGenerator.h"
#include "platform/ProgramFolder.h"
#include "program/Settings.h"
#include "store/SqliteHandle.h"
#include "store/StoreBackup.h"
#include "store/StoreDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The daily backup of a generated store: the online copy, its quick_check and the links of its
// description files; a row of its own, never inside the import's time. Goal: at most 0.5 s for
// the 10-year store.
void DailyBackup(benchmark::State& state) {
    GeneratedStoreShape shape;
    shape.Years = static_cast<int>(state.range(0));
    const QString password = Settings::Defaults().DatabasePassword;
    const QString folder = StoreGenerator::EnsureStore(shape, password);
    auto store = std::move(StoreDb::Open(ProgramFolder::StorePath(folder), password).Store);
    if (!store) {
        state.SkipWithError("cannot open the generated store");
        return;
    }
    QTemporaryDir into;
    int day = 0;
    for (auto _ : state) {
        const QString programFolder = into.path() + QStringLiteral("/%1/").arg(day++);
        QDir().mkpath(programFolder);
        const StoreBackup::Outcome made = StoreBackup::Take(
            store->Path(), programFolder, StoreBackup::Kind::Daily, QDateTime::currentDateTime());
        if (made.Result != StoreBackup::Outcome::What::Made)
            state.SkipWithError(made.Message.toStdString().c_str());
        state.PauseTiming();
        QDir(programFolder).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["store_mb"] = static_cast<double>(QFile(store->Path()).size()) / (1024 * 1024);
}
BENCHMARK(DailyBackup)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
