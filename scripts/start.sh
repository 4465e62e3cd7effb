#!/usr/bin/env bash
# Installs what is missing, builds the program, gives its folder an empty store when it has
# none, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DPERUKION_BUILD_TESTS=OFF -DPERUKION_BUILD_BENCH=OFF
cmake --build build-run
home="${PERUKION_HOME:-$PWD/build-run/bin}"
if [ ! -e "$home/afdata.mdb" ]; then
    ./build-run/bin/perukion-cli --home "$home" init
fi
PERUKION_HOME="$home" exec ./build-run/bin/perukion "$@"
