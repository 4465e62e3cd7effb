#!/usr/bin/env bash
# Reads the accessibility tree of every window as a screen reader reads it (AT-SPI, on a virtual
# X server with its own D-Bus session), compares it with tests/accessibility/expected-tree.tsv,
# and walks the daily routine from the keyboard alone. Needs a build (BUILD, default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A small store: two days' reports, the second telling that a program's contract ended; a third
# day's report for the keyboard to import, and where it saves the report.
state_of_first() {
    /usr/bin/python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
before, after = ("\"" + state + "\"" for state in ("契約中", sys.argv[3]))
open(sys.argv[2], "wb").write(data.replace(before.encode("cp932"), after.encode("cp932"), 1))
' tests/data/REPORT.CSV "$@"
}
state_of_first "$work/ended.csv" 提携解除
state_of_first "$work/next.csv" 停止中
"$build/bin/perukion-cli" --home "$work/home" init >/dev/null
"$build/bin/perukion-cli" --home "$work/home" import --date 2005/01/17 tests/data/REPORT.CSV >/dev/null
"$build/bin/perukion-cli" --home "$work/home" import --date 2005/01/18 "$work/ended.csv" >/dev/null
export ROUTINE_CSV=$work/next.csv ROUTINE_EXPORT=$work/report.csv

export ROOT=$root BUILD_DIR=$root/$build WORK=$work
exec timeout 180 dbus-run-session -- bash -c '
    set -euo pipefail
    pids=()
    trap '\''kill "${pids[@]}" 2>/dev/null || true'\'' EXIT
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    pids+=($!)
    for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$WORK/display")
    # A window manager, so that the windows take the keyboard focus as on a desktop.
    openbox --sm-disable 2>"$WORK/openbox.log" &
    pids+=($!)
    /usr/libexec/at-spi-bus-launcher --launch-immediately 2>"$WORK/bus.log" &
    pids+=($!)
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 PERUKION_HOME="$WORK/home" LANG=C.UTF-8
    "$BUILD_DIR/bin/perukion" >"$WORK/perukion.log" 2>&1 &
    pids+=($!)
    /usr/bin/python3 "$ROOT/scripts/check_accessibility.py" "$ROOT/tests/accessibility/expected-tree.tsv" ${CHECK_ARGS:-}
'
