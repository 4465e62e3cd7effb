#!/usr/bin/env bash
# The start script's move of a store left in a build folder: moved with its files when the
# per-user folder has none, kept apart when both exist, refused while the program runs there.
set -euo pipefail
move="$1"
cli="$2"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
old="$root/build-run/bin"
new="$root/home/.local/share/perukion"
mkdir -p "$old"
"$cli" --home "$old" init > /dev/null
mkdir -p "$old/data/ad1"
echo "url" > "$old/data/ad1/p1.txt"
echo 3 > "$old/cnt.txt"
echo "[Store]" > "$old/perukion.ini"

# A running copy holds the lock: nothing moves.
sleep 30 &
sleeper=$!
echo "$sleeper" > "$old/perukion.lock"
if HOME="$root/home" "$move" "$old" "$new" 2> /dev/null; then echo "moved while running"; exit 1; fi
[ -f "$old/afdata.mdb" ] && [ ! -e "$new" ] || { echo "files changed while running"; exit 1; }
kill "$sleeper"
wait "$sleeper" 2> /dev/null || true

out="$(HOME="$root/home" "$move" "$old" "$new")"
grep -q "移しました" <<< "$out" || { echo "not said: $out"; exit 1; }
for name in afdata.mdb data/ad1/p1.txt cnt.txt perukion.ini; do
    [ -e "$new/$name" ] || { echo "not moved: $name"; exit 1; }
    [ ! -e "$old/$name" ] || { echo "left behind: $name"; exit 1; }
done
[ "$(stat -c %a "$new")" = 700 ] || { echo "the new folder is not private"; exit 1; }
"$cli" --home "$new" view periods > /dev/null

# Said once: the next start finds nothing to move.
[ -z "$(HOME="$root/home" "$move" "$old" "$new")" ] || { echo "said again"; exit 1; }

# Both exist: the per-user store stays, and the message names where the other is.
"$cli" --home "$old" init > /dev/null
out="$(HOME="$root/home" "$move" "$old" "$new")"
grep -qF "$old/" <<< "$out" || { echo "the other store is not named: $out"; exit 1; }
[ -f "$old/afdata.mdb" ] && [ -f "$new/afdata.mdb" ] || { echo "a store was moved over another"; exit 1; }
echo "moved as expected"
