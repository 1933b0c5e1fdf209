#!/bin/sh
# Redraws every picture the game ships: the interface pictures in data/img and, for every level
# under data/level, its background, foreground and snapshot, then every pack's cover.
# Run scripts/make-levels.py first when the level maps changed, and scripts/level-table.py after.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARN_BUILD_DIR:-$root/build}

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target quarn-level quarn-art

"$build/tools/quarn-art" "$root/data/img"
for pack in "$root"/data/level/*/; do
    pack=${pack%/}
    case $(basename "$pack") in *.*) continue ;; esac
    for level in "$pack"/*/; do
        level=${level%/}
        case $(basename "$level") in *.*) continue ;; esac
        "$build/tools/quarn-level" render "$level"
    done
    "$build/tools/quarn-level" cover "$pack"
done
