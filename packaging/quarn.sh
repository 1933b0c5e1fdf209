#!/bin/sh
# Starts the installed game in the player's own directory, which links to the installed data.
#
# The game reads img/, font/, postEffect/ and level/ and writes sav/, all relative to its working
# directory, so each player gets ${XDG_DATA_HOME:-$HOME/.local/share}/quarn/ holding links to the
# installed data, a level/ in which installed packs are links beside the player's own pack
# directories, and a writable sav/. Real files and directories there belong to the player and
# are never changed.
set -eu

self=$(readlink -f -- "$0")
prefix=${self%/*/*}
program=$prefix/lib/quarn/quarn
data=$prefix/share/quarn

case ${XDG_DATA_HOME:-} in
/*) home=$XDG_DATA_HOME/quarn ;;
*)
    if [ -z "${HOME:-}" ]; then
        echo "quarn: neither XDG_DATA_HOME nor HOME is set" >&2
        exit 1
    fi
    home=$HOME/.local/share/quarn
    ;;
esac

# Points the link $2 at $1, unless it already does or $2 is no link. The link is made under a
# name of this start's own and renamed over $2, so a start running at the same moment only ever
# replaces it with an equal link; -n and -T replace a link to a directory instead of entering it,
# so nothing is ever made inside the install.
relink() {
    if [ -L "$2" ]; then
        [ "$(readlink -- "$2")" = "$1" ] && return
    elif [ -e "$2" ]; then
        return
    fi
    fresh=${2%/*}/.${2##*/}.$$
    ln -sfn -- "$1" "$fresh"
    mv -fT -- "$fresh" "$2"
}

mkdir -p -- "$home/level" "$home/sav"
for name in img font postEffect; do
    relink "$data/$name" "$home/$name"
done
for pack in "$data/level"/*; do
    if [ -d "$pack" ]; then
        relink "$pack" "$home/level/${pack##*/}"
    fi
done
# A pack that left the install (or an install that moved away) leaves a dangling link.
for entry in "$home/level"/*; do
    if [ -L "$entry" ] && [ ! -e "$entry" ]; then
        rm -f -- "$entry"
    fi
done

CDPATH='' cd -- "$home"
exec "$program" "$@"
