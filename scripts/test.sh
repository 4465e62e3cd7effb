#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole suite.
# PERUKION_SANITIZE=1 builds with the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=build
options=()
if [ "${PERUKION_SANITIZE:-0}" = 1 ]; then
    build=build-asan
    options=(-DPERUKION_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S . -B "$build" -G Ninja "${options[@]}"
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
