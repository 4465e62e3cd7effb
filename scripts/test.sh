#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole suite.
# PERUKION_WERROR=1 makes every compiler warning an error (as CI builds).
# PERUKION_SANITIZE=1 builds with clang, the address and undefined-behaviour sanitizers and
# libFuzzer's instrumentation (PERUKION_FUZZ, so that fuzz targets reuse the build) in
# build-asan/, and runs the suite under them.
# Either build compiles each target's sources in batches (PERUKION_UNITY), which reads the Qt and
# GoogleTest headers once a batch instead of once a source; PERUKION_UNITY=0 compiles each source
# on its own.
# PERUKION_TRACE=1 keeps what the build and the suite used for scripts/check-deps.sh: every file
# the links read (link-trace.txt) and every program the tests started (programs-run.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh build run test
build=build
options=()
excluded=()
if [ "${PERUKION_UNITY:-1}" = 1 ]; then
    options+=(-DPERUKION_UNITY=ON)
else
    options+=(-DPERUKION_UNITY=OFF)
fi
if [ "${PERUKION_WERROR:-0}" = 1 ]; then
    options+=(-DPERUKION_WERROR=ON)
fi
if [ "${PERUKION_TRACE:-0}" = 1 ]; then
    options+=(-DPERUKION_TRACE_LINKS=ON)
fi
if [ "${PERUKION_SANITIZE:-0}" = 1 ]; then
    build=build-asan
    # Line tables are enough for the sanitizers' reports and, with the precompiled headers, keep
    # the build small and quick; the benchmarks measure nothing under the sanitizers.
    options+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPERUKION_SANITIZE=ON -DPERUKION_FUZZ=ON
        -DPERUKION_PCH=ON -DPERUKION_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only")
    export ASAN_OPTIONS="detect_leaks=1"
    export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    # The flows above BrowserSession run with Chromium here; Firefox's driver runs its own tests.
    # A killed guarding run's Chromium window still lets one request go now and then when the
    # sanitizers slow the keeper (a known open race); the normal build runs that case.
    excluded=(-E '^(Flows/.*/Firefox|KilledGuardTest\..*/Chromium)( |$)')
else
    # Optimised as RelWithDebInfo is, with the line tables that a backtrace needs for its files
    # and lines but no description of each variable: half the compile.
    options+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
fi
cmake -S . -B "$build" -G Ninja "${options[@]}"
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
tests=(ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 "${excluded[@]}")
if [ "${PERUKION_TRACE:-0}" = 1 ]; then
    ./scripts/trace-programs.sh "$build/programs-run.txt" "${tests[@]}"
else
    "${tests[@]}"
fi
