#!/bin/sh
# Redraws the icons in packaging/icons/hicolor/ from icon/drawIcon.cpp (needs g++ and libcairo2-dev).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046  # pkg-config gives several words
c++ -std=c++17 -O2 -Wall -Wextra -Werror -o "$work/drawIcon" "$here/icon/drawIcon.cpp" \
    $(pkg-config --cflags --libs cairo)
for size in 16 32 48 64 128 256; do
    dir=$here/icons/hicolor/${size}x$size/apps
    mkdir -p "$dir"
    "$work/drawIcon" "$size" "$dir/quarn.png"
done
mkdir -p "$here/icons/hicolor/scalable/apps"
"$work/drawIcon" 256 "$here/icons/hicolor/scalable/apps/quarn.svg"
