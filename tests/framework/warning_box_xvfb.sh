#!/bin/sh
# warning_box_xvfb.sh PROGRAM: the extended edition started in an empty folder on a
# plain X server (no desktop helper for SDL's box) shows the system archive's warning
# in a box of its own, centred on the screen, prints it on standard error, and ends
# with -1 once Enter has closed the box. Screenshots land in $KRS_SHOT_DIR when set.
set -u
program=$1
root=$(mktemp -d /tmp/krs-warning-xvfb-XXXXXX)
trap 'rm -rf "$root"' EXIT
shots=${KRS_SHOT_DIR:-$root}
mkdir "$root/empty" && cd "$root/empty" || exit 1
# A guard name of this run's own: other checkouts may run the same test at once.
export KRS_LOCK_PREFIX="krs-warning-xvfb-$$-"
fail() { echo "FAIL: $1"; cat "$root/err.txt"; kill -9 $pid 2>/dev/null; exit 1; }
pixel() { convert "$shots/box.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6; }

"$program" > /dev/null 2> "$root/err.txt" &
pid=$!
n=0
while [ -z "$(xdotool search --name 'Selvanor ~Ostrelin~' 2>/dev/null)" ]; do
    sleep 0.2
    n=$((n + 1))
    [ $n -lt 50 ] || fail "no box window"
    kill -0 $pid 2>/dev/null || fail "ended without a box"
done
sleep 0.5
import -window root "$shots/box.png"
# The box's face (light grey) in the middle of the screen, the bare root around it.
[ "$(pixel 320 240)" = "EDEDED" ] || fail "no box face in the middle: $(pixel 320 240)"
[ "$(pixel 5 5)" = "000000" ] || fail "the box is not centred"
grep -q "^Selv_fun: 找不到Selvanor的系统档案文件$" "$root/err.txt" || fail "no warning line on standard error"
wid=$(xdotool search --name 'Selvanor ~Ostrelin~' | head -1)
xdotool windowfocus "$wid" 2>/dev/null
xdotool mousemove 320 240 key Return
n=0
while kill -0 $pid 2>/dev/null; do
    sleep 0.2
    n=$((n + 1))
    [ $n -lt 50 ] || fail "Enter did not close the box"
done
wait $pid
rc=$?
[ $rc -eq 255 ] || fail "exit code $rc"
echo "the warning showed in its own box and on standard error; the program ended with -1"
