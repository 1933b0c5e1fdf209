#!/bin/sh
# Tests the install and the purge of the Debian packages with piuparts on a fresh Debian 12: the
# packages in the directory given, or those the package tests built in build/package/. Run by
# hand, as root: a few minutes. The base tarball comes from mmdebstrap and the host's apt
# sources, read now, and is kept for a week in /var/cache/quarn-clean-room/.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
packages=${1:-$root/build/package}
cache=${QUARN_CLEAN_ROOM_CACHE:-/var/cache/quarn-clean-room}
suite=bookworm

for program in piuparts mmdebstrap; do
    command -v "$program" >/dev/null || { echo "needs $program, not found on PATH" >&2; exit 1; }
done
set -- "$packages"/quarn_*.deb "$packages"/quarn-data_*_all.deb
for deb in "$@"; do
    [ -f "$deb" ] || { echo "no package $deb: build them first" >&2; exit 1; }
done

# The archive the host installs its own packages of the suite from.
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' | awk -v suite=$suite \
    '$2 == suite { print $1; exit }')
[ -n "$mirror" ] || { echo "the host has no apt source for $suite" >&2; exit 1; }

mkdir -p "$cache"
base=$cache/piuparts-$suite.tar.gz
if [ -z "$(find "$base" -mtime -7 2>/dev/null)" ]; then
    fresh=$cache/new-$$-piuparts-$suite.tar.gz
    mmdebstrap --variant=minbase --quiet "$suite" "$fresh" "deb $mirror $suite main"
    mv -f "$fresh" "$base"
fi
piuparts --basetgz="$base" --distribution=$suite --mirror="$mirror main" "$@"
