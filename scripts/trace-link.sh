#!/usr/bin/env bash
# The linker launcher of a build with PERUKION_TRACE_LINKS: runs the link with the linker's
# --trace and appends the files it read from outside the build folder to the log named first,
# for scripts/check-deps.sh.
set -uo pipefail
log="$1"
shift
trace="$("$@" -Wl,--trace)"
status=$?
# Archive members are named as archive(member); the archive is the file.
printf '%s\n' "$trace" | sed -n 's/(.*)$//; /^\//p' >>"$log"
exit "$status"
