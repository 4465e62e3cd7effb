#!/usr/bin/env bash
# Builds the benchmarks and prints one table: each measure of the program beside its raw baseline
# (the same rows through the SQLite C API, the views' SQL run directly, VACUUM INTO, sqlite3's own
# start-up, a plain QPdfWriter), measured in turn in the same run, with the ratio and the goal.
# Exits 1 when a row misses its goal.
# PERUKION_BENCH_STORES: the folder of the generated stores (default: bench-data in the build folder).
# PERUKION_BUILD: the build folder (default: build). An argument runs only the groups it names
# (daily, first, views, exit, large, big, start, backup, pdf, fetch); "first" adds the first import of 10,000
# programs.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${PERUKION_BUILD:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" --target bench_ratios bench_fetch
export QT_QPA_PLATFORM=offscreen
status=0
if [ "${1:-}" != fetch ]; then
    "$build/bin/bench_ratios" "$@" || status=$?
fi
# The fetch against the fake site beside the browser alone (its own table): with no group or "fetch".
if [ $# -eq 0 ] || [ "$1" = fetch ]; then
    "$build/bin/bench_fetch" || { rc=$?; [ $status -ne 0 ] || status=$rc; }
fi
exit $status
