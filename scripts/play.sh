#!/bin/sh
# Builds the game and starts it from its staged run directory.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARN_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DQUARN_TESTS=OFF -DQUARN_BENCH=OFF >/dev/null
cmake --build "$build" --target quarn -j "$(nproc)"
cd "$build/run"
exec ./quarn
