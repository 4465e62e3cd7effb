#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a packaged program needs: the files
# in their places, the desktop entry and metainfo valid, and the installed tool keeping its data
# in the per-user folder of a fresh home.
set -euo pipefail
build="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
prefix="$root/usr"
cmake --install "$build" --prefix "$prefix" > /dev/null

for file in bin/perukion bin/perukion-cli \
    share/applications/jp.perukion.Perukion.desktop \
    share/metainfo/jp.perukion.Perukion.metainfo.xml \
    share/icons/hicolor/scalable/apps/perukion.svg \
    share/icons/hicolor/48x48/apps/perukion.png \
    share/icons/hicolor/256x256/apps/perukion.png \
    share/man/man1/perukion-cli.1.gz share/man/man1/perukion.1.gz \
    share/doc/perukion/copyright share/doc/perukion/changelog.Debian.gz; do
    [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
[ ! -e "$prefix/bin/.perukion-build-output" ] || { echo "the build's marker was installed"; exit 1; }

if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$prefix/share/applications/jp.perukion.Perukion.desktop"
fi
if command -v appstreamcli > /dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/jp.perukion.Perukion.metainfo.xml" > /dev/null
fi
zcat "$prefix/share/man/man1/perukion-cli.1.gz" | grep -q '^\.SH EXIT STATUS'

home="$root/home"
mkdir -p "$home"
cli=(env -u PERUKION_HOME -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen "$prefix/bin/perukion-cli")
where="$("${cli[@]}" where)"
[ "$(head -n1 <<< "$where")" = "$home/.local/share/perukion/" ] || { echo "where: $where"; exit 1; }
"${cli[@]}" init > /dev/null
[ -f "$home/.local/share/perukion/afdata.mdb" ] || { echo "no store in the per-user folder"; exit 1; }
[ "$(stat -c %a "$home/.local/share/perukion")" = 700 ] || { echo "the per-user folder is not private"; exit 1; }
"${cli[@]}" view periods > /dev/null
[ ! -e "$prefix/bin/afdata.mdb" ] || { echo "a store was made beside the installed program"; exit 1; }
# The installed tool finds its keyring module; without a session bus it says so instead.
secrets="$(DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus "${cli[@]}" secrets move-to-keyring 2>&1 || true)"
grep -q 'Secret Service' <<< "$secrets" && ! grep -q 'モジュール' <<< "$secrets" || { echo "secrets: $secrets"; exit 1; }
# ... and its workbook module: an empty store's month list saved as a workbook is a zip file.
"${cli[@]}" view months --format xlsx --out "$root/months.xlsx"
[ "$(head -c 2 "$root/months.xlsx")" = PK ] || { echo "the installed tool wrote no workbook"; exit 1; }
echo "installed and working"
