#!/bin/sh
# Plays and installs the game on a fresh, minimal Debian 12, as the README tells a new user to.
#
# Each route runs in a chroot of its own, made from a minbase tarball of mmdebstrap's (cached in
# /var/cache/quarn-clean-room, or $QUARN_CLEAN_ROOM_CACHE, for a week) holding a clean clone of
# this checkout's HEAD at /root/quarn, so that one route's packages cannot hide another's
# missing one. The commands are read from the README itself:
#   play     the Play section's commands, under an X server of its own, until the game's splash
#            window shows;
#   install  the Install section's commands, the package's own tests included (a minute more,
#            which proves their build dependencies; DEB_BUILD_OPTIONS=nocheck skips them), on
#            all cores, then `quarn --version` in a player's login shell (whose PATH has
#            /usr/games), then the package's autopkgtest on what was installed;
#   test     the Test section's commands, the whole test command: by hand, for it takes long.
# The chroots reach Debian's archive through the host's apt sources and settings, read now.
# Usage: clean-room.sh [LOG-DIRECTORY] [ROUTE...] (play and install by default); each route's
# log is kept in the log directory (build/clean-room by default). Needs root.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
logs=${1:-$root/build/clean-room}
[ $# -gt 0 ] && shift
routes=${*:-play install}
cache=${QUARN_CLEAN_ROOM_CACHE:-/var/cache/quarn-clean-room}
suite=bookworm
# How long a route may take, in seconds, before it is killed: many times what it takes.
limit_play=1200 limit_install=1200 limit_test=3600

fail() {
    echo "clean room: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || fail "needs root: it makes chroots"
for program in mmdebstrap unshare chroot Xvfb xdotool import convert tar; do
    command -v "$program" >/dev/null || fail "needs $program, not found on PATH"
done
if [ -e "$root/.git" ]; then
    command -v git >/dev/null || fail "needs git, not found on PATH"
fi

version=$(sed -n 's/^project(quarn VERSION \([^ ]*\) .*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# The indented commands that follow the README's heading "## $1", one a line.
readme_commands() {
    awk -v heading="## $1" '
        $0 == heading { inside = 1; next }
        inside && /^## / { exit }
        inside && /^    / { sub(/^    /, ""); print; found = 1; next }
        inside && found { exit }
    ' "$root/README.md"
}

for route in $routes; do
    case $route in
    play | install | test) ;;
    *) fail "no route named $route: play, install or test" ;;
    esac
done

mkdir -p "$logs" "$cache"
rm -f "$logs"/*.log "$logs"/*.png
work=$(mktemp -d "${TMPDIR:-/tmp}/quarn-clean-room.XXXXXX")
pids=""
watchdog=""

# The routes, and the chroots they run in the background (listed in $work/*.chroot while they
# run), are killed outright: a chroot's namespaces die with it, and the kernel drops its mounts.
# The X servers (in $work/*.server) are asked to end. Every mount is made inside those
# namespaces, so none is ever seen here; the directory is removed only once no mount of the
# host's is found under it.
cleanup() {
    status=$?
    trap - EXIT INT TERM
    # shellcheck disable=SC2046
    for pid in $watchdog $pids $(cat "$work"/*.chroot 2>/dev/null); do
        kill -KILL "$pid" 2>/dev/null || true
    done
    # shellcheck disable=SC2046
    for pid in $(cat "$work"/*.server 2>/dev/null); do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $pids; do
        wait "$pid" 2>/dev/null || true
    done
    if grep -qF " $work/" /proc/self/mountinfo; then
        echo "clean room: mounts left under $work, not removed" >&2
        status=1
    else
        rm -rf --one-file-system "$work"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'echo "clean room: stopped by a signal" >&2; exit 143' TERM

# The host's way to the archive: its sources, and the settings that decide how it is reached.
sources=""
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$file" ] && sources="$sources $file"
done
[ -n "$sources" ] || fail "the host has no apt sources"
eval "$(apt-config shell proxy Acquire::http::Proxy validUntil Acquire::Check-Valid-Until/b \
    checkDate Acquire::Check-Date/b)"
{
    [ -n "${proxy:-}" ] && echo "Acquire::http::Proxy \"$proxy\";"
    [ -n "${validUntil:-}" ] && echo "Acquire::Check-Valid-Until \"$validUntil\";"
    [ -n "${checkDate:-}" ] && echo "Acquire::Check-Date \"$checkDate\";"
    true
} >"$work/host-apt.conf"

# The base, made again when the host's sources or settings change, and once a week for the
# archive's updates. Made under a name of its own and renamed, so a run at the same time on the
# same machine only ever finds a whole one.
# shellcheck disable=SC2086
key=$( (echo "$suite minbase"; cat $sources "$work/host-apt.conf") | cksum | cut -d' ' -f1)
base=$cache/$suite-minbase-$key.tar
if [ -z "$(find "$base" -mtime -7 2>/dev/null)" ]; then
    echo "clean room: making the $suite base"
    # The name ends in .tar: mmdebstrap makes what the name tells.
    fresh=$cache/new-$$-${base##*/}
    # shellcheck disable=SC2086
    if ! mmdebstrap --variant=minbase --quiet --aptopt="$work/host-apt.conf" "$suite" \
        "$fresh" $sources >"$logs/base.log" 2>&1; then
        rm -f "$fresh"
        tail -n 20 "$logs/base.log" >&2
        fail "base: mmdebstrap failed (log: $logs/base.log)"
    fi
    mv -f "$fresh" "$base"
    # Older bases go, and what a run stopped half-way left.
    find "$cache" -maxdepth 1 \( -name "$suite-minbase-*.tar" ! -name "${base##*/}" \
        -o -name "new-*" -mmin +120 \) -delete
fi

# A fresh chroot in $work/$1 holding the source at /root/quarn: the clone of HEAD, or for a tree
# git does not hold (an unpacked tarball), the tree but its build trees.
make_chroot() {
    mkdir "$work/$1"
    tar -C "$work/$1" -xf "$base"
    cp -L /etc/resolv.conf "$work/$1/etc/resolv.conf"
    # Answers yes for the user to apt's questions, as the README's commands ask them.
    echo 'APT::Get::Assume-Yes "true";' >"$work/$1/etc/apt/apt.conf.d/90clean-room"
    if [ -e "$root/.git" ]; then
        git clone -q "$root" "$work/$1/root/quarn"
    else
        mkdir "$work/$1/root/quarn"
        tar -C "$root" --exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$work/$1/root/quarn" -xf -
    fi
}

# Runs the script $2 in the chroot $1 as root, with the environment "$@" beside a plain one, in
# mount and process namespaces of its own, in place of the calling (sub)shell: its trap undoes
# the mounts on the way out, and whatever else ends the run (a kill), the kernel drops them and
# ends every process left in the chroot with the namespaces.
in_chroot() {
    dir=$1 script=$2
    shift 2
    exec unshare --mount --pid --fork --kill-child --propagation private sh -c '
        dir=$1 script=$2
        shift 2
        undo() {
            if mountpoint -q "$dir"; then
                umount -R "$dir" 2>/dev/null || umount -R -l "$dir"
            fi
        }
        trap undo EXIT
        # The root a mount of its own, so that a chroot made inside can make its mounts private.
        mount --bind "$dir" "$dir"
        mount -t proc proc "$dir/proc"
        mount --rbind /sys "$dir/sys"
        mount --rbind /dev "$dir/dev"
        # The host'"'"'s X server, for a chroot that is given its display.
        case " $* " in
        *" DISPLAY="*)
            mkdir -p "$dir/tmp/.X11-unix"
            mount --bind /tmp/.X11-unix "$dir/tmp/.X11-unix"
            ;;
        esac
        chroot "$dir" /usr/bin/env -i HOME=/root LC_ALL=C.UTF-8 TERM=dumb \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            DEBIAN_FRONTEND=noninteractive "$@" sh -ec "$script"
    ' sh "$dir" "$script" "$@"
}

# Waits for the chroot of the route $1 running as $2 (in the background), for at most the
# route's limit since it started; kills it after that. Its status is the chroot's.
await_chroot() {
    eval "deadline=\$((started + limit_$1))"
    while kill -0 "$2" 2>/dev/null; do
        if [ "$(date +%s)" -ge "$deadline" ]; then
            kill -KILL "$2"
            { wait "$2"; } 2>/dev/null || true
            echo "clean room: $1 did not end within its $((deadline - started)) s" >>"$logs/$1.log"
            return 1
        fi
        sleep 1
    done
    rm -f "$work/$1.chroot"
    wait "$2"
}

# Each command of $1 (one a line) printed before it runs, so that a log tells the step that
# failed.
steps() {
    printf '%s\n' "$1" | while IFS= read -r command; do
        printf "echo 'clean room step: %s'\n%s\n" "$(printf '%s' "$command" | sed "s/'/'\\\\''/g")" \
            "$command"
    done
}

# The step the log $1 was at, and its last lines.
report() {
    step=$(grep '^clean room step: ' "$1" | tail -n 1)
    step=${step#clean room step: }
    tail -n 30 "$1" >&2
    echo "clean room: $2 failed at ${step:-the making of its chroot} (log: $1)" >&2
}

play_route() {
    log=$logs/play.log
    commands=$(readme_commands Play)
    [ -n "$commands" ] || { echo "no commands in the README's Play section" >"$log"; return 1; }
    make_chroot play >"$log" 2>&1
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" \
        >/dev/null 2>&1 &
    xvfb=$!
    echo $xvfb >"$work/play.server"
    tries=0
    until [ -s "$work/display" ]; do
        tries=$((tries + 1))
        [ $tries -le 100 ] || { echo "Xvfb did not start" >>"$log"; kill $xvfb; return 1; }
        sleep 0.1
    done
    display=:$(cat "$work/display")
    in_chroot "$work/play" "cd /root/quarn
$(steps "$commands")" DISPLAY="$display" >>"$log" 2>&1 &
    game=$!
    echo $game >"$work/play.chroot"
    window=""
    while kill -0 $game 2>/dev/null && [ "$(date +%s)" -lt $((started + limit_play)) ]; do
        window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Brumold$' 2>/dev/null \
            | head -n 1) || true
        [ -n "$window" ] && break
        sleep 0.2
    done
    status=0
    if [ -n "$window" ]; then
        sleep 0.5
        # The splash shows its picture, not a black window.
        if DISPLAY=$display import -window "$window" "$logs/splash.png" &&
            lit=$(convert "$logs/splash.png" -format '%[fx:mean>0.05]' info:) && [ "$lit" = 1 ]
        then
            echo "clean room: the splash window $window shows its picture" >>"$log"
        else
            echo "clean room: the splash window $window shows no picture" >>"$log"
            status=1
        fi
        kill -KILL $game
        { wait $game; } 2>/dev/null || true
    elif kill -0 $game 2>/dev/null; then
        kill -KILL $game
        { wait $game; } 2>/dev/null || true
        echo "clean room: no splash within $limit_play s" >>"$log"
        status=1
    else
        wait $game || status=$?
        echo "clean room: the game ended (status $status) before its splash showed" >>"$log"
        status=1
    fi
    rm -f "$work/play.chroot"
    kill $xvfb
    wait $xvfb || true
    rm -f "$work/play.server"
    return $status
}

# Runs the route $1 in a chroot of its own: the commands of the README's section $2 and then the
# lines of $3, each a step, with the environment "$@" after those.
chroot_route() {
    route=$1 section=$2 after=$3
    shift 3
    log=$logs/$route.log
    commands=$(readme_commands "$section")
    [ -n "$commands" ] || { echo "no commands in the README's $section section" >"$log"; return 1; }
    make_chroot "$route" >"$log" 2>&1
    in_chroot "$work/$route" "cd /root/quarn
$(steps "$commands${after:+
$after}")" "$@" >>"$log" 2>&1 &
    echo $! >"$work/$route.chroot"
    await_chroot "$route" $!
}

install_route() {
    chroot_route install Install "useradd --create-home player
runuser -l player -c 'quarn --version' | tee /root/version
[ \"\$(cat /root/version)\" = 'quarn $version' ]
apt-get install --no-install-recommends autopkgtest
autopkgtest -B ../quarn_${version}_*.deb ../quarn-data_${version}_all.deb ./ -- null" \
        DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS-parallel=$(nproc)}"
}

test_route() {
    chroot_route test Test ""
}

# A run whose caller has gone (a test command stopped by a signal) stops too.
caller=$PPID
(
    while kill -0 "$caller" 2>/dev/null; do
        sleep 1
    done
    kill -TERM $$
) &
watchdog=$!

started=$(date +%s)
for route in $routes; do
    "${route}_route" &
    pids="$pids $!"
    eval "pid_$route=$!"
done
status=0
for route in $routes; do
    eval "pid=\$pid_$route"
    if wait "$pid"; then
        echo "clean room: $route passed"
    else
        report "$logs/$route.log" "$route"
        status=1
    fi
done
pids=""
echo "clean room: done in $(($(date +%s) - started)) s"
exit $status
