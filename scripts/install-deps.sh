#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libqt6sql6-sqlite libqt6svg6 qt6-websockets-dev qt6-httpserver-dev
    libqt6opengl6-dev libgl-dev
    libsqlite3-dev libsodium-dev sqlite3
    clang libclang-rt-14-dev lld
    qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus libsecret-tools
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    fonts-ipafont fonts-ipafont-gothic fonts-ipafont-mincho
    qt6-charts-dev libxlsxwriter-dev python3 python3-openpyxl
    poppler-utils chromium firefox-esr clang-format
    desktop-file-utils appstream
    xvfb openbox at-spi2-core python3-pyatspi
    systemd
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
