#!/usr/bin/env bash
# Kills `perukion-cli import` of a 20,000-record report at random moments and checks each time
# that the store is exactly as before the import or as after it, and passes PRAGMA
# integrity_check. Usage: scripts/kill-test.sh [COUNT] (default 100); BUILD names the build
# folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-100}"
cli="$PWD/${BUILD:-build}/bin/perukion-cli"
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is missing (scripts/install-deps.sh)" >&2; exit 2; }

# In memory where it can be: a kill -9 leaves the same files on tmpfs as on a disk (the kernel
# keeps what was written), and the 20,000 description files cost nothing to make and remove.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    work="$(mktemp -d -p /dev/shm)"
else
    work="$(mktemp -d)"
fi
trap 'rm -rf "$work"' EXIT

# The designed tables, row by row: what an import changes.
contents() {
    local table
    for table in TYMMaster TADMaster TCategoryMaster TProgramMaster TActionMaster TRewardMaster; do
        sqlite3 "$1" "SELECT * FROM $table ORDER BY 1;"
    done | sha256sum | cut -d' ' -f1
}

# The fixture's header and one record as a pattern: 20,000 programs of 200 advertisers.
report="$work/big.csv"
{
    head -n 1 tests/data/REPORT.CSV
    tail -n 1 tests/data/REPORT.CSV | awk -F, -v OFS=, '{
        sub(/\r$/, "");
        for (i = 0; i < 20000; i++) {
            $1 = sprintf("s%05d", i % 200); $4 = sprintf("k%06d", i); $11 = i + 1;
            printf "%s\r\n", $0;
        }
    }'
} > "$report"

base="$work/base"
"$cli" --home "$base" init > /dev/null
"$cli" --home "$base" import --date 2005/01/16 tests/data/REPORT.CSV > /dev/null
before="$(contents "$base/afdata.mdb")"

# One whole import gives the state after, and how long an import takes.
reference="$work/reference"
cp -r "$base" "$reference"
started=$(date +%s%N)
"$cli" --home "$reference" import --date 2005/01/17 "$report" > /dev/null
duration_ms=$(( ($(date +%s%N) - started) / 1000000 ))
after="$(contents "$reference/afdata.mdb")"
[ "$before" != "$after" ] || { echo "the import changed nothing" >&2; exit 1; }
echo "one import of 20,000 records: ${duration_ms} ms; killing $count imports"

seen_before=0
seen_after=0
for ((run = 1; run <= count; run++)); do
    home="$work/run"
    rm -rf "$home"
    cp -r "$base" "$home"
    delay_ms=$(( (RANDOM * 32768 + RANDOM) % (duration_ms + 50) ))
    "$cli" --home "$home" import --date 2005/01/17 "$report" > /dev/null 2>&1 &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    kill -9 "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    integrity="$(sqlite3 "$home/afdata.mdb" 'PRAGMA integrity_check;')"
    if [ "$integrity" != ok ]; then
        echo "run $run (killed after ${delay_ms} ms): integrity_check says: $integrity" >&2
        exit 1
    fi
    state="$(contents "$home/afdata.mdb")"
    if [ "$state" = "$before" ]; then
        seen_before=$((seen_before + 1))
    elif [ "$state" = "$after" ]; then
        seen_after=$((seen_after + 1))
    else
        echo "run $run (killed after ${delay_ms} ms): the store is neither as before nor as after" >&2
        exit 1
    fi
done
echo "all $count kills left a sound store: $seen_before as before, $seen_after as after"
