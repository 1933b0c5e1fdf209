#!/bin/sh
# Builds everything with warnings as errors and runs every test headless; then runs the unit
# and tool tests again in a sanitizer build.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARN_BUILD_DIR:-$root/build}
jobs=$(nproc)

"$root/scripts/setup.sh" test

cmake -S "$root" -B "$build" -DQUARN_WERROR=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

cmake -S "$root" -B "$build-sanitize" -DQUARN_WERROR=ON -DQUARN_SANITIZE=ON -DQUARN_BENCH=OFF
cmake --build "$build-sanitize" -j "$jobs"
LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
    ctest --test-dir "$build-sanitize" --output-on-failure -j "$jobs" -L "unit|tools"
