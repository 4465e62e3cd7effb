/*
 * Times handing out new ActID values for TActionMaster in generated stores of one and ten years,
 * once for a single ID and once for a thousand, so that the cost of the start and of further IDs
 * can be told apart.
 */
#include "generator/StoreGenerator.h"
#include "platform/ProgramFolder.h"
#include "program/Settings.h"
#include "store/StoreDb.h"
#include "store/modDecrear.h"

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<StoreDb> OpenGenerated(int years) {
    GeneratedStoreShape shape;
    shape.Years = years;
    const QString password = Settings::Defaults().DatabasePassword;
    const QString folder = StoreGenerator::EnsureStore(shape, password);
    return std::move(StoreDb::Open(ProgramFolder::StorePath(folder), password).Store);
}

// The first ID of an import: what the allocator reads once before it hands IDs out from memory.
void FirstNewActionId(benchmark::State& state) {
    auto store = OpenGenerated(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new allocator in every pass, or only the first pass would pay for the read.
        NewIdAllocator allocator(*store, QStringLiteral("TActionMaster"), QStringLiteral("ActID"));
        benchmark::DoNotOptimize(allocator.Next());
    }
}
BENCHMARK(FirstNewActionId)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// One allocator serves all thousand calls of a pass, so its first read is shared among them.
void ThousandNewActionIds(benchmark::State& state) {
    auto store = OpenGenerated(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        NewIdAllocator allocator(*store, QStringLiteral("TActionMaster"), QStringLiteral("ActID"));
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(allocator.Next());
    }
}
BENCHMARK(ThousandNewActionIds)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
