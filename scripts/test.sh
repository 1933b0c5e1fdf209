#!/bin/sh
# Builds everything with warnings as errors and runs every test headless; then runs the unit,
# tool and end-to-end tests again in a sanitizer build, and each fuzz target for a minute. All the
# while the clean room plays and installs the game in fresh Debian 12 chroots; its result is
# waited for at the end.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARN_BUILD_DIR:-$root/build}
jobs=$(nproc)

"$root/scripts/setup.sh" test

mkdir -p "$build"
sh "$root/packaging/clean-room.sh" "$build/clean-room" >"$build/clean-room.log" 2>&1 &
clean_room=$!
# A run that fails early stops the clean room, which takes its chroots down with it; one that a
# signal ends leaves it without its caller, which it notices.
trap 'kill "$clean_room" 2>/dev/null || true' EXIT

cmake -S "$root" -B "$build" -DQUARN_WERROR=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

cmake -S "$root" -B "$build-sanitize" -DQUARN_WERROR=ON -DQUARN_SANITIZE=ON -DQUARN_BENCH=OFF
cmake --build "$build-sanitize" -j "$jobs"
LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
    ctest --test-dir "$build-sanitize" --output-on-failure -j "$jobs" -L "unit|tools"

# Mesa unloads its driver when the game closes its display; what the driver's data pointed to
# then looks lost, allocated by code that no longer has a name. Preloaded, the driver stays.
# The package test starts the game as another user with a clean environment, out of reach of
# these settings, and the desktop files' test runs no compiled code: both run in the first pass
# only. Every other end-to-end test runs the sanitized game.
driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)
LD_PRELOAD="$driver" ASAN_OPTIONS="verify_asan_link_order=0" \
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
    ctest --test-dir "$build-sanitize" --output-on-failure -j "$jobs" -L e2e \
    -E 'install_package|install_desktop'

QUARN_FUZZ_BUILD_DIR="$build-fuzz" "$root/scripts/checks/fuzz.sh" 60

if ! wait "$clean_room"; then
    cat "$build/clean-room.log" >&2
    exit 1
fi
trap - EXIT
cat "$build/clean-room.log"
