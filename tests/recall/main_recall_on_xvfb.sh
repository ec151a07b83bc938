#!/bin/bash
# main_recall_on_xvfb.sh KRSAMPLE PROGRAM KRDATA: the main game on the sample data with
# the complete profile, driven with real X input on a 640 x 480 virtual display:
# title -> recall (fifteen open scenes in one column) -> the pointer over scene 1 shows
# its preview at once, off it the background is back -> scene 2 replayed in the story
# player, clicked through, back on the recall screen -> right click -> title -> end.
# Screenshots land in $KRS_SHOT_DIR when that is set.
set -u
krsample=$1 program=$2 krdata=$3
here=$(dirname "$(readlink -f "$0")")
root=$(mktemp -d /tmp/krs-main-recall-xvfb-XXXXXX)
trap 'rm -rf "$root"' EXIT
shots=${KRS_SHOT_DIR:-$root}
mkdir -p "$shots"
"$krsample" "$root" > /dev/null || { echo "krsample failed"; exit 1; }
"$here/../../scripts/use-profile" "$root" Selvanor complete > /dev/null || { echo "use-profile failed"; exit 1; }
cd "$root/Selvanor" || exit 1
audio=$root/audio.raw
. "$here/../gallery/screens_lib.sh"

start_game "$program"
click 464 443
settle recall title "no recall screen"
xdotool mousemove 620 20
sleep 0.5
shot recall
# Fifteen scenes, all open: no two buttons alike (the closed picture would repeat).
for s in $(seq 1 15); do
    convert "$shots/recall.png" -crop 220x22+368+$((76 + 23 * (s - 1))) +repage "$root/scene$s.png"
done
for s in $(seq 2 15); do
    [ "$(compare -metric AE "$root/scene1.png" "$root/scene$s.png" null: 2>&1 | cut -d' ' -f1)" -gt 50 ] ||
        fail "scene $s looks like scene 1"
done
# The preview of scene 1 at (92, 76), 225 x 345, in the next picture; the scene column
# beside it is left alone.
xdotool mousemove 450 86
changed preview1 recall "no preview over scene 1"
[ "$(differ recall preview1 225x345+92+76)" -gt 5000 ] || fail "no preview over scene 1"
[ "$(differ recall preview1 220x322+368+99)" -lt 50 ] || fail "the other scenes changed"
sleep 0.4
shot preview1-later
[ "$(differ preview1 preview1-later 225x345+92+76)" -eq 0 ] || fail "the preview was still changing"
xdotool mousemove 620 20
back_to preview-off recall 225x345+92+76 "" "the background did not come back under the preview"

# Scene 2 replayed (scenario 907), clicked through and back on the recall screen.
click 450 109
changed replay preview-off "scene 2 did not replay"
[ "$(differ recall replay)" -gt 10000 ] || fail "the replay looks like the recall screen"
back_to recall-again recall 640x480+0+0 "click 620 20" "the replay did not come back to the recall screen"
xdotool mousemove 620 20 click 3
settle title-again recall-again "a right click did not leave the recall screen"
end_game 190 438
echo "main recall screen and a replay ran in the real window"
