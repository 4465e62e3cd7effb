#!/usr/bin/env bash
# Tries the README's promise on a minimal Debian 12, as a newcomer would: debootstraps a bookworm
# root (--variant=minbase) into a temporary folder with this machine's apt sources, clones this
# repository's HEAD into /root/src there, runs scripts/package.sh, installs the .deb with
# apt-get, and as an ordinary user runs perukion-cli init, an import, view periods, an xlsx
# export, print --pdf and chart --png. With --test it also runs scripts/test.sh there.
# --keep leaves the root in place (its mounts are removed all the same). Run as root; not part of
# every CI run (it downloads a whole system). The figures (packages, disk, time) close the output.
set -euo pipefail

run_tests=0
keep=0
for argument in "$@"; do
    case "$argument" in
    --test) run_tests=1 ;;
    --keep) keep=1 ;;
    *)
        echo "usage: $0 [--test] [--keep]" >&2
        exit 2
        ;;
    esac
done
[ "$(id -u)" -eq 0 ] || { echo "$0: run as root (debootstrap, chroot and mounts need it)" >&2; exit 2; }
source_repo="$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)"
commit="$(git -C "$source_repo" rev-parse HEAD)"
if ! command -v debootstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
fi

# The first Debian archive that this machine's apt sources name.
mirror="$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 2>/dev/null |
    grep -v -- '-security' | head -n 1 || true)"
mirror="${mirror:-http://deb.debian.org/debian/}"

root="$(mktemp -d "${TMPDIR:-/var/tmp}/perukion-root.XXXXXX")"
# It becomes the root folder: everyone must pass through it.
chmod 0755 "$root"
mounts=()
started=$(date +%s)
declare -A seconds=()
declare -A packages=()

# Ends what still runs inside the root (a keyring or bus the tests left), removes the mounts
# innermost first, and the root itself unless --keep; the root is deleted only once nothing is
# mounted below it.
cleanup() {
    local status=$? pid i
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null || true
    done
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null || true
    done
    while read -r _ point _; do
        case "$point" in "$root" | "$root"/*) umount -l "$point" 2>/dev/null || true ;; esac
    done < <(tac /proc/self/mounts)
    if grep -qE " $root(/| )" /proc/self/mounts; then
        echo "clean-root-check: mounts remain below $root; it is left in place" >&2
    elif [ "$keep" = 0 ]; then
        rm -rf --one-file-system "$root"
    else
        echo "clean-root-check: the root is kept in $root"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mount_in_root() { # type-or---bind source target [options]
    local kind="$1" source="$2" target="$root$3"
    shift 3
    mkdir -p "$target"
    if [ "$kind" = --bind ]; then
        mount --bind "$source" "$target" "$@"
    else
        mount -t "$kind" "$source" "$target" "$@"
    fi
    mounts+=("$target")
}

in_root() { # runs a shell command in the root as root, in /root/src once it exists
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
        ${CI:+CI=$CI} /bin/bash -c "$1"
}

as_user() { # runs a shell command in the root as the ordinary user tester, in its home
    chroot "$root" /usr/sbin/runuser -u tester -- /usr/bin/env -i HOME=/home/tester LANG=C.UTF-8 \
        PATH=/usr/local/bin:/usr/bin:/bin QT_QPA_PLATFORM=offscreen /bin/bash -c "cd && $1"
}

count_packages() { in_root "dpkg-query -W -f '\${db:Status-Abbrev}\n' | grep -c '^ii'"; }

phase() { # name command...: runs a phase, keeping its time and the packages after it
    local name="$1" start
    shift
    echo "=== $name"
    start=$(date +%s)
    "$@"
    seconds[$name]=$(($(date +%s) - start))
    packages[$name]=$(count_packages)
}

bootstrap() {
    debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
        { tail -n 30 "$root.debootstrap.log" >&2; return 1; }
    rm -f "$root.debootstrap.log"
    # The same suites as this machine (updates and security too, so that the browsers' versions
    # are the same), and the archive settings that reaching them needs here.
    rm -f "$root/etc/apt/sources.list"
    [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/"
    find /etc/apt/sources.list.d -maxdepth 1 \( -name '*.list' -o -name '*.sources' \) \
        -exec cp {} "$root/etc/apt/sources.list.d/" \;
    local key value
    for key in Acquire::http::Proxy Acquire::https::Proxy Acquire::Check-Valid-Until Acquire::Check-Date; do
        value="$(apt-config dump "$key" | sed -n "s/^$key \"\\(.*\\)\";$/\\1/p")"
        [ -n "$value" ] && echo "$key \"$value\";" >>"$root/etc/apt/apt.conf.d/99host"
    done
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    # The root a mount of its own, as / is on a real system: the mount table then has an entry
    # for it, and what reads the free space of a folder (QStorageInfo) finds one.
    mount --bind "$root" "$root"
    mounts+=("$root")
    mount_in_root proc proc /proc
    mount_in_root sysfs sys /sys
    mount_in_root --bind /dev /dev
    mount_in_root --bind /dev/pts /dev/pts
    mount_in_root tmpfs tmpfs /dev/shm -o mode=1777
    mount_in_root tmpfs tmpfs /run -o mode=0755
    in_root "apt-get update -q >/dev/null && apt-get install -y -q --no-install-recommends git >/dev/null"
}

clone() {
    mkdir -p "$root/root/src"
    git clone -q --no-local --no-checkout "$source_repo" "$root/root/src"
    git -C "$root/root/src" checkout -q --detach "$commit"
}

package() { in_root "cd /root/src && ./scripts/package.sh"; }

install_package() {
    in_root "cd /root/src && apt-get install -y -q ./build-pkg/perukion_*.deb && useradd -m tester"
}

use_as_user() {
    cp "$root/root/src/tests/data/REPORT.CSV" "$root/home/tester/REPORT.CSV"
    chroot "$root" chown tester: /home/tester/REPORT.CSV
    as_user 'set -e
        perukion-cli init
        perukion-cli import --date 2005/01/17 REPORT.CSV
        perukion-cli view periods
        perukion-cli view months --format xlsx --out months.xlsx
        perukion-cli print months --pdf months.pdf
        perukion-cli chart months --png months.png
        for made in months.xlsx months.pdf months.png; do [ -s "$made" ] || { echo "$made is empty" >&2; exit 1; }; done
        head -c 4 months.pdf | grep -q "%PDF" && head -c 4 months.png | grep -q PNG && head -c 2 months.xlsx | grep -q PK'
}

run_test_suite() { in_root "cd /root/src && ./scripts/test.sh"; }

phase debootstrap bootstrap
phase clone clone
phase package.sh package
phase "apt-get install ./deb" install_package
phase "perukion-cli as a user" use_as_user
if [ "$run_tests" = 1 ]; then
    phase test.sh run_test_suite
fi

echo "=== figures (bookworm minbase, this commit $commit)"
for name in debootstrap clone package.sh "apt-get install ./deb" "perukion-cli as a user" test.sh; do
    [ -n "${seconds[$name]:-}" ] || continue
    printf '%-24s %6s s  %4s packages installed after it\n' "$name" "${seconds[$name]}" "${packages[$name]}"
done
echo "disk used by the root: $(du -sxh "$root" | cut -f1)"
echo "whole check: $(($(date +%s) - started)) s"
