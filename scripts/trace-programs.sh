#!/usr/bin/env bash
# trace-programs.sh LIST COMMAND...: runs the command and writes to LIST every program that it
# and the processes it started ran, one path a line, for scripts/check-deps.sh. The kernel's
# exec events, inherited by each new process, cost nothing beside the command.
set -euo pipefail
list="$1"
shift
data="$list.data"
status=0
perf record -q -e sched:sched_process_exec -o "$data" -- "$@" || status=$?
perf script -i "$data" -F trace 2>/dev/null |
    sed -n 's/^filename=\(.*\) pid=[0-9]* old_pid=[0-9]*$/\1/p' | sort -u >"$list"
rm -f "$data"
exit "$status"
