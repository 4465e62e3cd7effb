#!/usr/bin/env bash
# Days of use through perukion-cli with kill -9 at random moments (scripts/soak.py says what it
# checks). Usage: scripts/soak.sh [--days N] [--programs P] [--kills K] [--seed S]; BUILD names
# the build folder (default build). CI runs the default year of 50 programs; the decade by hand:
# scripts/soak.sh --days 3650 --programs 1000 --kills 200
set -euo pipefail
cd "$(dirname "$0")/.."
command -v python3 > /dev/null || { echo "python3 is missing (scripts/install-deps.sh)" >&2; exit 2; }
exec python3 scripts/soak.py "$@"
