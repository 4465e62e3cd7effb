#!/usr/bin/env bash
# Proves that the package lists of install-deps.sh cover what a build really used: every header
# its compiles read (ninja's dependency log), every file its links read (link-trace.txt of a
# build configured with PERUKION_TRACE_LINKS) and, when the suite ran under test.sh with
# PERUKION_TRACE=1, every program the tests started (programs-run.txt). Each file is mapped to
# its Debian package with dpkg -S, and the check fails, naming the file and its package, when
# that package is not among what apt would install for the lists on an empty system without
# Recommends (with the packages every Debian system has).
#   check-deps.sh [--packages FILE] PURPOSES BUILD_DIR
# PURPOSES are install-deps.sh's, in one argument ("build" or "build run test"); --packages
# takes the package list from FILE instead (one a line), to try the check itself.
set -euo pipefail

list_file=
if [ "${1:-}" = --packages ]; then
    list_file="$2"
    shift 2
fi
if [ $# -ne 2 ]; then
    echo "usage: $0 [--packages FILE] PURPOSES BUILD_DIR" >&2
    exit 2
fi
purposes="$1"
build="$(realpath "$2")"
source_dir="$(realpath "$(dirname "$0")/..")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [ -n "$list_file" ]; then
    grep -v '^[[:space:]]*$' "$list_file" >"$work/lists"
else
    # shellcheck disable=SC2086 # one purpose a word
    "$source_dir/scripts/install-deps.sh" --print $purposes >"$work/lists"
fi
[ -f "$build/link-trace.txt" ] ||
    { echo "check-deps: $build/link-trace.txt is missing: configure the build with -DPERUKION_TRACE_LINKS=ON" >&2; exit 2; }

# What the build read, one path a line: headers relative to the build folder or absolute.
(cd "$build" && ninja -t deps) | awk '/^    /{print $1}' >"$work/headers"
cp "$build/link-trace.txt" "$work/libraries"
: >"$work/programs"
if [ -f "$build/programs-run.txt" ]; then
    cp "$build/programs-run.txt" "$work/programs"
fi
for kind in headers libraries programs; do
    # Absolute and without ".." (symbolic links kept: a library's development link belongs to
    # the -dev package, its target to the library's), outside the source and the build.
    (cd "$build" && sort -u "$work/$kind" | tr '\n' '\0' | xargs -0 -r realpath -s -m --) |
        grep -v -e "^$source_dir/" -e "^$build/" -e '^/tmp/' -e '^/proc/' -e '^/dev/' |
        sort -u >"$work/$kind.files" || true
done
# A script's interpreter runs too, though only the script is started.
while read -r program; do
    [ -f "$program" ] && head -c 2 "$program" 2>/dev/null | grep -q '^#!' || continue
    head -n 1 "$program" | sed 's/^#![[:space:]]*//; s/[[:space:]].*$//' >>"$work/programs.files"
done <"$work/programs.files"
sort -u -o "$work/programs.files" "$work/programs.files"
cat "$work"/{headers,libraries,programs}.files | sort -u >"$work/files"

# Debian 12's dpkg knows many files by one spelling only (/lib/... or /usr/lib/...), and some
# only by the target of a link: each file with every spelling, in that order.
swap() {
    sed -e 's#^/usr/\(lib\|lib64\|bin\|sbin\)/#/\1/#; t' -e 's#^/\(lib\|lib64\|bin\|sbin\)/#/usr/\1/#'
}
paste "$work/files" <(swap <"$work/files") \
    <(tr '\n' '\0' <"$work/files" | xargs -0 -r realpath -m --) \
    <(tr '\n' '\0' <"$work/files" | xargs -0 -r realpath -m -- | swap) >"$work/spellings"
tr '\t' '\n' <"$work/spellings" | sort -u | tr '\n' '\0' |
    xargs -0 -r dpkg-query -S 2>/dev/null | grep -v '^diversion by' >"$work/owners" || true
# path<TAB>owners (comma-separated, without architecture)
awk '{ i = index($0, ": /"); owners = substr($0, 1, i - 1); gsub(/:[a-z0-9]+/, "", owners);
       gsub(/ /, "", owners); print substr($0, i + 2) "\t" owners }' "$work/owners" >"$work/owner-map"

# What the lists bring to an empty system, with the packages that every system has.
apt-cache dumpavail | awk '/^Package:/{p=$2} /^Priority: required/{print p}' | sort -u >"$work/required"
echo apt >>"$work/required"
: >"$work/empty-status"
# shellcheck disable=SC2046 # one package a word
apt-get -s -q -o Dir::State::status="$work/empty-status" -o APT::Install-Recommends=false \
    -o APT::Install-Suggests=false install $(cat "$work/lists" "$work/required") >"$work/simulation" 2>&1 ||
    { cat "$work/simulation" >&2; echo "check-deps: apt cannot install the lists" >&2; exit 1; }
awk '/^Inst /{sub(/:.*/, "", $2); print $2}' "$work/simulation" | sort -u >"$work/closure"

awk -F'\t' -v closure="$work/closure" -v owner_map="$work/owner-map" '
    BEGIN {
        while ((getline line < closure) > 0) inside[line] = 1
        while ((getline line < owner_map) > 0) { split(line, f, "\t"); owner[f[1]] = f[2] }
    }
    {
        owners = ""
        for (i = 1; i <= NF; i++) if ($i in owner) { owners = owner[$i]; break }
        if (owners == "") { print "unowned\t" $1; next }
        n = split(owners, names, ",")
        for (i = 1; i <= n; i++) if (names[i] in inside) next
        print "missing\t" $1 "\t" owners
    }' "$work/spellings" >"$work/verdicts"

counts="$(wc -l <"$work/headers.files") headers, $(wc -l <"$work/libraries.files") linked files, $(wc -l <"$work/programs.files") programs"
if grep -q '^unowned' "$work/verdicts"; then
    echo "check-deps: from no Debian package (not proved, listed here for a look):"
    awk -F'\t' '$1 == "unowned" {print "  " $2}' "$work/verdicts" | head -n 20
fi
if grep -q '^missing' "$work/verdicts"; then
    echo "check-deps: $build used files of packages that the lists ($purposes) do not bring:" >&2
    awk -F'\t' '$1 == "missing" {print $3 "\t" $2}' "$work/verdicts" | sort |
        awk -F'\t' '{ seen[$1]++; if (seen[$1] <= 3) print "  " $1 ": " $2; else if (seen[$1] == 4) print "  " $1 ": ..." }' >&2
    echo "check-deps: add each package named above to scripts/install-deps.sh" >&2
    exit 1
fi
echo "check-deps: $build: $counts, all from the packages of the lists ($purposes)"
