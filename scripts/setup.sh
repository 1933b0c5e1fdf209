#!/bin/sh
# Installs the Debian packages the game needs to build and run (and, with "test", to be tested).
set -eu

packages="g++ cmake make pkg-config libsfml-dev libpng-dev libjpeg62-turbo-dev libgif-dev libstb-dev libx11-dev libgl-dev libmimalloc-dev libcairo2-dev fonts-dejavu-core"
if [ "${1:-}" = test ]; then
    packages="$packages libgtest-dev libbenchmark-dev libpugixml-dev libtinyxml2-dev xvfb xdotool imagemagick python3 desktop-file-utils appstream dpkg-dev debhelper lintian file clang libclang-rt-14-dev valgrind"
fi

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages:$missing (run this as root to install them)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $missing
