#pragma once

#include <QString>

// Makes stores of realistic size for the benchmarks: programs with daily figures over years,
// as years of daily imports would leave them. The same shape always gives the same store.
struct GeneratedStoreShape {
    int Programs = 1000;
    int Years = 10;
    int FirstYear = 2005;
    // Share of programs with activity on a day, in percent.
    int ActivePercent = 40;
};

namespace StoreGenerator {

// The folder of the generated stores: PERUKION_BENCH_STORES, else bench-data beside the folder
// of the benchmark programs (inside the build folder); one subfolder per schema.
QString CacheFolder();
// Returns the program folder holding afdata.mdb of that shape under CacheFolder(), making it on
// first use. Throws std::runtime_error when the store cannot be made.
QString EnsureStore(const GeneratedStoreShape& shape, const QString& databasePassword);
// One line naming what a generated store holds: programs, dates, daily rows, rewards, size.
QString Describe(const QString& programFolder, const QString& databasePassword);
// The program IDs the generator uses: "s" and ten digits.
QString ProgramId(int index);
QString AdvertiserId(int programIndex);
QString CategoryName(int programIndex);

} // namespace StoreGenerator
