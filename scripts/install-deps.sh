#!/usr/bin/env bash
# Installs the Debian 12 packages that the named purposes need (all three when none is named):
#   build  what building the program and its .deb needs (package.sh),
#   run    what the installed program needs beside it: the .deb's Depends and Recommends (start.sh),
#   test   what the suite, the benchmarks, the sanitizer build and CI need (test.sh, .ci/run).
# --print writes the packages of the named purposes, one a line, and installs nothing; CI's
# dependency check (scripts/check-deps.sh) proves these lists against what the builds used.
set -euo pipefail

build=(
    build-essential cmake ninja-build pkg-config file
    qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-charts-dev
    libqt6opengl6-dev libgl-dev
    libsqlite3-dev libsodium-dev qtkeychain-qt6-dev libxlsxwriter-dev zlib1g-dev
)
run=(
    libqt6sql6-sqlite qt6-translations-l10n libsecret-1-0 fonts-ipafont-gothic fonts-ipafont-mincho
    chromium gnome-keyring
)
test=(
    git clang libclang-rt-14-dev lld clang-format linux-perf at-spi2-core gpg-agent
    qt6-httpserver-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
    sqlite3 dbus libsecret-tools fonts-ipafont
    python3 python3-openpyxl poppler-utils firefox-esr
    desktop-file-utils appstream systemd
    xvfb x11-xserver-utils openbox python3-pyatspi
)

print=0
purposes=()
for argument in "$@"; do
    case "$argument" in
    --print) print=1 ;;
    build | run | test) purposes+=("$argument") ;;
    *)
        echo "usage: $0 [--print] [build] [run] [test]" >&2
        exit 2
        ;;
    esac
done
[ ${#purposes[@]} -eq 0 ] && purposes=(build run test)

packages=()
for purpose in "${purposes[@]}"; do
    case "$purpose" in
    build) packages+=("${build[@]}") ;;
    run) packages+=("${run[@]}") ;;
    test) packages+=("${test[@]}") ;;
    esac
done
if [ "$print" = 1 ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
