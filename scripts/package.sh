#!/usr/bin/env bash
# Builds the Debian package perukion_VERSION_amd64.deb in build-pkg/.
# PERUKION_TRACE=1 keeps every file the links read and every program the build and cpack ran,
# for scripts/check-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh build
options=()
trace=()
if [ "${PERUKION_TRACE:-0}" = 1 ]; then
    options+=(-DPERUKION_TRACE_LINKS=ON)
    trace=(./scripts/trace-programs.sh "$PWD/build-pkg/programs-run.txt")
fi
# Linked by the system's default linker, as on a machine with only the building packages.
cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DPERUKION_BUILD_TESTS=OFF -DPERUKION_BUILD_BENCH=OFF -DPERUKION_USE_LLD=OFF "${options[@]}"
"${trace[@]}" bash -c 'cmake --build build-pkg && cd build-pkg && cpack -G DEB'
ls -1 build-pkg/perukion_*.deb
