#!/bin/sh
# Installs the Debian packages the game needs to build and run (and, with "test", to be tested).
set -eu

# One package a line, so that lists changed on two branches merge line by line.
packages="
cmake
fonts-dejavu-core
g++
libcairo2-dev
libgif-dev
libgl-dev
libjpeg62-turbo-dev
libmimalloc-dev
libpng-dev
libsfml-dev
libstb-dev
libx11-dev
make
pkg-config
"
# The tests' own, and what the package tests and the clean room use: build-essential for
# dpkg-buildpackage's check of the build dependencies, git to copy the tree as it lists it.
if [ "${1:-}" = test ]; then
    packages="$packages
appstream
build-essential
clang
debhelper
desktop-file-utils
dpkg-dev
file
git
imagemagick
libbenchmark-dev
libclang-rt-14-dev
libfontconfig-dev
libgl1-mesa-dri
libgtest-dev
libpugixml-dev
libtinyxml2-dev
lintian
mmdebstrap
python3
valgrind
xdotool
xvfb
zlib1g-dev
"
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
