#!/bin/sh
# Builds the fuzz targets with clang and runs the four at once for the given number of seconds
# each (60 by default); fails when one of them finds a crash, a hang or a leak. Corpora grow in
# the fuzz build directory from run to run; findings are written beside them.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
build=${QUARN_FUZZ_BUILD_DIR:-$root/build-fuzz}
targets="xmlFuzz levelFuzz progressFuzz pictureFuzz"

cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUARN_FUZZ=ON -DQUARN_WERROR=ON -DQUARN_TESTS=OFF -DQUARN_TOOLS=OFF -DQUARN_BENCH=OFF
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc)" --target $targets

# Seeds: every level description in the tree, progress files of the shipped levels' paths, and
# the shipped pictures with files of each other format the game reads and of those it refuses.
mkdir -p "$build/findings"
for t in $targets; do
    mkdir -p "$build/corpus/$t"
done
find "$root/data" "$root/tests" "$root/tools" -name level.xml | while IFS= read -r file; do
    sum=$(cksum <"$file" | cut -d' ' -f1)
    cp "$file" "$build/corpus/xmlFuzz/seed-$sum"
    cp "$file" "$build/corpus/levelFuzz/seed-$sum"
done
progress=$build/corpus/progressFuzz
(cd "$root/data" && find level -mindepth 2 -maxdepth 2 -type d | sort) >"$progress/seed-shipped"
printf 'level/01 Start/1 Slide\r\nlevel/01 Start/2 Colours\r\n' >"$progress/seed-crlf"
printf 'level/a/b\n\nlevel/a/c' >"$progress/seed-open-end"
: >"$progress/seed-empty"
pictures=$build/corpus/pictureFuzz
find "$root/data" -name '*.png' | while IFS= read -r file; do
    cp "$file" "$pictures/seed-$(cksum <"$file" | cut -d' ' -f1)"
done
cp "$root/tests/fixtures/jpeg-assert.jpg" "$pictures/seed-jpeg-assert"
convert "$root/data/img/imgTerminated.png" "$pictures/seed.jpg"
convert "$root/data/img/imgTerminated.png" -interlace Plane "$pictures/seed-progressive.jpg"
small="$root/data/img/imgTerminated.png"
convert "$small" "bmp:$pictures/seed.bmp"
convert "$small" -type Palette "bmp3:$pictures/seed-palette.bmp"
convert "$small" -flip -define bmp:top-down=true "bmp:$pictures/seed-top-down.bmp"
convert "$small" "tga:$pictures/seed.tga"
convert "$small" -compress RLE "tga:$pictures/seed-rle.tga"
convert "$small" -type Palette "tga:$pictures/seed-palette.tga"
convert "$small" "gif:$pictures/seed.gif"
convert "$small" -interlace GIF "gif:$pictures/seed-interlaced.gif"
convert "$small" \( "$small" -flop \) -delay 10 "gif:$pictures/seed-frames.gif"
for format in psd ppm; do
    convert "$small" "$format:$pictures/seed-refused-$format"
done
printf '#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 16\n\002\002\000\020' \
    >"$pictures/seed-refused-hdr"
{ printf '\123\200\366\064'; head -c 84 /dev/zero; printf 'PICT'; } >"$pictures/seed-refused-pic"

# The scratch files of every input go to memory when it can be had.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    TMPDIR=/dev/shm
    export TMPDIR
fi

for t in $targets; do
    case $t in
    progressFuzz) extra="" ;;
    pictureFuzz) extra="-max_len=65536" ;;
    *) extra="-dict=$root/fuzz/level.dict -max_len=16384" ;;
    esac
    # shellcheck disable=SC2086
    ("$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$t-" $extra \
        "$build/corpus/$t" >"$build/$t.log" 2>&1
    echo $? >"$build/$t.status") &
done
wait

failed=0
for t in $targets; do
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$t.log")
    corpus=$(find "$build/corpus/$t" -type f | wc -l)
    if [ "$(cat "$build/$t.status")" -eq 0 ]; then
        echo "$t: ${runs:-?} runs in $seconds s, corpus of $corpus inputs, nothing found"
    else
        echo "$t: FAILED after ${runs:-?} runs; the end of $build/$t.log:"
        tail -n 40 "$build/$t.log"
        failed=1
    fi
done
exit $failed
