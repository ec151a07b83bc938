#!/bin/sh
# play_on_sample.sh KRSAMPLE PROGRAM GAME: builds the sample data into a fresh folder,
# starts PROGRAM in GAME's folder on the virtual display, and checks that it is still
# running after a few seconds with its one window and no warning box, and that it
# ends with exit code 0 when asked to.
set -u
krsample=$1 program=$2 game=$3
root=$(mktemp -d /tmp/krs-sample-play-XXXXXX)
trap 'rm -rf "$root"' EXIT
"$krsample" "$root" > /dev/null || { echo "krsample failed"; exit 1; }
cd "$root/$game" || exit 1
"$program" > "$root/out.txt" 2>&1 &
pid=$!
sleep 4
if ! kill -0 $pid 2>/dev/null; then
    wait $pid; rc=$?
    echo "$game ended early with exit code $rc"; cat "$root/out.txt"; exit 1
fi
windows=$(xwininfo -root -children 2>/dev/null | grep -c '^ *0x[0-9a-f]* "')
xwininfo -root -children 2>/dev/null | grep '^ *0x[0-9a-f]* "'
if [ "$windows" -ne 1 ]; then
    echo "$game shows $windows named windows (a warning box?)"; kill -9 $pid; exit 1
fi
kill -TERM $pid
wait $pid; rc=$?
if [ $rc -ne 0 ]; then echo "$game ended with exit code $rc"; cat "$root/out.txt"; exit 1; fi
if grep -q "找不到\|失败\|请将" "$root/out.txt"; then echo "$game warned:"; cat "$root/out.txt"; exit 1; fi
echo "$game ran on the sample data"
