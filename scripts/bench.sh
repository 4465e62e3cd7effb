#!/usr/bin/env bash
# Builds the benchmarks and prints one table: each measure of the program beside its raw baseline
# (the same rows through the SQLite C API, the views' SQL run directly, VACUUM INTO, sqlite3's own
# start-up, a plain QPdfWriter), measured in turn in the same run, with the ratio and the goal.
# Exits 1 when a row misses its goal.
# PERUKION_BENCH_STORES: the folder of the generated stores (default: bench-data in the build folder).
# PERUKION_BUILD: the build folder (default: build). An argument runs only the groups it names
# (daily, first, views, exit, large, big, start, pdf); "first" adds the first import of 10,000 programs.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${PERUKION_BUILD:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" --target bench_ratios
export QT_QPA_PLATFORM=offscreen
exec "$build/bin/bench_ratios" "$@"
