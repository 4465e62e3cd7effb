#!/usr/bin/env bash
# Moves a store that an earlier start.sh left in the build folder to the per-user program folder,
# so that deleting a build folder never deletes the user's data.
# Usage: move-build-store.sh OLD_FOLDER NEW_FOLDER [PERUKION_CLI]
set -euo pipefail
old="${1%/}"
new="${2%/}"
cli="${3:-}"
[ -f "$old/afdata.mdb" ] || exit 0
if [ -f "$new/afdata.mdb" ]; then
    echo "ペルキオンのデータは $new/ にあります（ビルドのフォルダにも古いデータが残っています: $old/）。"
    exit 0
fi
if [ -f "$old/perukion.lock" ]; then
    pid="$(head -n1 "$old/perukion.lock" 2> /dev/null || true)"
    if [[ "$pid" =~ ^[0-9]+$ ]] && kill -0 "$pid" 2> /dev/null; then
        echo "ペルキオンが $old/ で動いているので、データを移せません。終了してからもう一度始めて下さい。" >&2
        exit 1
    fi
fi
mkdir -p "$new"
chmod 700 "$new"
for name in afdata.mdb afdata.mdb-wal afdata.mdb-shm data backups cnt.txt dl.csv perukion.ini; do
    if [ -e "$old/$name" ]; then
        mv "$old/$name" "$new/$name"
    fi
done
rm -f "$old/perukion.lock"
# A daily fetch of the old folder would now find no store: write it anew for the new one.
units="${XDG_CONFIG_HOME:-$HOME/.config}/systemd/user"
if [ -n "$cli" ] && [ -f "$units/perukion-fetch.service" ] && grep -qF "$old" "$units/perukion-fetch.service"; then
    "$cli" --home "$new/" schedule on || echo "毎日の取込みを設定し直せませんでした: perukion-cli --home $new/ schedule on を実行して下さい。" >&2
fi
echo "ペルキオンのデータを $old/ から $new/ に移しました。"
