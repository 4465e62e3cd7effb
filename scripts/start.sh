#!/usr/bin/env bash
# Installs what is missing, builds the program, gives its folder an empty store when it has
# none, and starts it. The program folder is PERUKION_HOME or the per-user data folder, never the
# build folder, so that deleting a build never deletes the store.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh build run
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DPERUKION_BUILD_TESTS=OFF -DPERUKION_BUILD_BENCH=OFF
cmake --build build-run
if [ -n "${PERUKION_HOME:-}" ]; then
    home="$PERUKION_HOME"
else
    home="${XDG_DATA_HOME:-$HOME/.local/share}/perukion"
    ./scripts/move-build-store.sh "$PWD/build-run/bin" "$home" "$PWD/build-run/bin/perukion-cli"
fi
if [ ! -e "$home/afdata.mdb" ]; then
    ./build-run/bin/perukion-cli --home "$home" init
fi
PERUKION_HOME="$home" exec ./build-run/bin/perukion "$@"
