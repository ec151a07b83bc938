#!/bin/sh
# display_lost_xvfb.sh PROGRAM KRSAMPLE: the extended edition runs on an X server of its
# own, which is then killed; the game must end within a few seconds instead of running on.
set -u
program=$(readlink -f "$1")
krsample=$(readlink -f "$2")
root=$(mktemp -d /tmp/krs-display-lost-XXXXXX)
xpid=
pid=
trap 'kill -9 $pid $xpid 2>/dev/null; rm -rf "$root"' EXIT
fail() { echo "FAIL: $1"; tail -5 "$root/err.txt" 2>/dev/null; exit 1; }
export KRS_LOCK_PREFIX="krs-display-lost-$$-"
"$krsample" "$root" > /dev/null || fail "sample data"

exec 3> "$root/displayfd"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp > /dev/null 2>&1 &
xpid=$!
exec 3>&-
n=0
while [ ! -s "$root/displayfd" ]; do
    sleep 0.1; n=$((n + 1)); [ $n -lt 100 ] || fail "no X server"
done
export DISPLAY=":$(head -1 "$root/displayfd")"

cd "$root/Selv_fun" || exit 1
"$program" > /dev/null 2> "$root/err.txt" &
pid=$!
n=0
while [ -z "$(xdotool search --name 'Selvanor' 2>/dev/null)" ]; do
    sleep 0.2; n=$((n + 1)); [ $n -lt 100 ] || fail "no game window"
    kill -0 $pid 2>/dev/null || fail "the game ended before its window showed"
done
sleep 3
kill $xpid
wait $xpid 2>/dev/null
n=0
while kill -0 $pid 2>/dev/null; do
    sleep 0.2; n=$((n + 1)); [ $n -lt 50 ] || fail "the game runs on after its display went away"
done
wait $pid
rc=$?
[ $rc -ne 0 ] || fail "ended with 0 after losing its display"
echo "ok: the game ended with $rc when its display went away"
