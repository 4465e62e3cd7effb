#!/usr/bin/env bash
# Builds the Debian package perukion_VERSION_amd64.deb in build-pkg/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh build
cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DPERUKION_BUILD_TESTS=OFF -DPERUKION_BUILD_BENCH=OFF
cmake --build build-pkg
(cd build-pkg && cpack -G DEB)
ls -1 build-pkg/perukion_*.deb
