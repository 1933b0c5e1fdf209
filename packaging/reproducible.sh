#!/bin/sh
# Builds the Debian package twice from two clean clones of the committed HEAD, in directories of
# different names and depths, with another time zone, locale and umask the second time, and
# compares the packages byte for byte. Run by hand: a few minutes. The package's own tests are
# skipped unless DEB_BUILD_OPTIONS says otherwise.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
options=${DEB_BUILD_OPTIONS-nocheck parallel=2}

build() {
    git clone -q --no-checkout "$root" "$work/$1"
    git -C "$work/$1" checkout -q --detach "$commit"
    echo "building $commit in $work/$1"
    if ! (cd "$work/$1" && DEB_BUILD_OPTIONS=$options dpkg-buildpackage -us -uc -b \
        >"$work/$1.log" 2>&1); then
        tail -n 20 "$work/$1.log"
        echo "the build in $work/$1 failed" >&2
        exit 1
    fi
}

build first/quarn
(
    umask 002
    export TZ=Pacific/Kiritimati LC_ALL=C.UTF-8
    build second/a/much/longer/path/quarn-copy
)

status=0
for deb in "$work"/first/*.deb; do
    name=${deb##*/}
    other=$(find "$work/second" -name "$name")
    if [ -z "$other" ]; then
        echo "only the first build made $name"
        status=1
    elif cmp -s "$deb" "$other"; then
        echo "identical: $name"
    else
        echo "different: $name"
        status=1
    fi
done
exit $status
