#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour sanitizers) and runs each
# for SECONDS (default 45) from its seeds. A crash stops with the input's path: keep it as a
# regression test by copying it into fuzz/regressions/<target>/, where every build replays it.
# FUZZ_BUILD names the build folder (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-45}"
build="${FUZZ_BUILD:-build-fuzz}"
targets=(report import search devtools changeset servicereport bidi)

if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPERUKION_FUZZ=ON -DPERUKION_BUILD_TESTS=OFF -DPERUKION_BUILD_BENCH=OFF
fi
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8
failed=0
for target in "${targets[@]}"; do
    corpus="$build/fuzz-corpus/$target"
    crashes="$build/fuzz-crashes/$target"
    mkdir -p "$corpus" "$crashes"
    cp -n fuzz/seeds/"$target"/* "$corpus"/ 2> /dev/null || true
    if [ "$target" = report ] || [ "$target" = import ]; then
        cp -n tests/data/*.csv "$corpus"/
    elif [ "$target" = servicereport ]; then
        cp -n tests/data/services/* "$corpus"/
    fi
    echo "fuzzing $target for ${seconds} s"
    if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
        -artifact_prefix="$crashes/" -print_final_stats=1 "$corpus" > "$build/fuzz-$target.log" 2>&1; then
        echo "fuzz_$target failed; its input is in $crashes/ and its log in $build/fuzz-$target.log:" >&2
        grep -E "ERROR|property failed|SUMMARY|Test unit written" "$build/fuzz-$target.log" >&2 || true
        failed=1
    else
        grep -E "^stat::number_of_executed_units" "$build/fuzz-$target.log" || true
    fi
done
exit "$failed"
