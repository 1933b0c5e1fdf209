#!/bin/sh
# Plays one session of the game under valgrind's memcheck, by hand (it takes a long while on a
# software renderer): the browser, a level solved with its effect, a level left, quit. Fails on
# any memcheck error and on memory definitely lost outside Mesa, X and SFML (tests/valgrind.supp).
# The log goes to $QUARN_VALGRIND_LOG (default: quarn-memcheck.log in the temporary directory).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUARN_BUILD_DIR:-$root/build}

cmake -S "$root" -B "$build" -DQUARN_WERROR=ON
cmake --build "$build" -j "$(nproc)" --target quarn
# llvmpipe's rendering threads only slow memcheck down, which runs one thread at a time anyway.
LP_NUM_THREADS=0 python3 "$root/tests/withXvfb.py" python3 "$root/tests/e2e/valgrind_session.py" \
    --game "$build/run/quarn" --run-dir "$build/run" --source-dir "$root" --build-dir "$build"
