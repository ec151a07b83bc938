#!/bin/bash
# recall_on_xvfb.sh KRSAMPLE PROGRAM KRDATA: the extended edition on the sample data
# with the complete profile, driven with real X input on a 640 x 480 virtual display:
# title -> recall (every scene open) -> the pointer over scene 1 shows its preview at
# once, off it the background is back -> scene 1 replayed in the story player, clicked
# through, back on the recall screen -> title -> appreciation (five heroine buttons)
# -> mid4's scene replayed, then its ending, back on the appreciation screen -> the
# opening, skipped, back again -> title
# -> costume selection -> yuz -> right, up, left cycle the figure -> back to the
# selection -> title -> end. Then once more from a profile with the endings only: the
# figures shown are marked seen in the system file the program writes at exit.
# Screenshots land in $KRS_SHOT_DIR when that is set.
set -u
krsample=$1 program=$2 krdata=$3
here=$(dirname "$(readlink -f "$0")")
root=$(mktemp -d /tmp/krs-recall-xvfb-XXXXXX)
trap 'rm -rf "$root"' EXIT
shots=${KRS_SHOT_DIR:-$root}
mkdir -p "$shots"
"$krsample" "$root" > /dev/null || { echo "krsample failed"; exit 1; }
"$here/../../scripts/use-profile" "$root" Selv_fun complete > /dev/null || { echo "use-profile failed"; exit 1; }
game=$root/Selv_fun
save=$game/Save2/Selv_fun.sav
cd "$game" || exit 1

audio=$root/audio.raw
. "$here/../gallery/screens_lib.sh"

start_game "$program"

# ---- recall ----
click 424 84
settle recall title "no recall screen"
[ "$(differ title recall)" -gt 10000 ] || fail "the recall screen looks like the title"
# Every scene open: each button differs from the closed picture's colours. The open and
# the closed labels differ, so no two scene buttons look alike.
for k in 0 1 2 3 4 5 6; do
    x=$((304 * (k / 4) + 14 * (k % 4) + 40)) y=$((40 * (k % 4) + 264))
    convert "$shots/recall.png" -crop 236x36+$x+$y +repage "$root/scene$k.png"
done
for k in 1 2 3 4 5 6; do
    [ "$(compare -metric AE "$root/scene0.png" "$root/scene$k.png" null: 2>&1 | cut -d' ' -f1)" -gt 100 ] ||
        fail "scene $((k + 1)) looks like scene 1"
done
# The preview of scene 1 at (29, 158), 341 x 76, in the next picture without a fade.
xdotool mousemove 150 280
changed preview1 recall "no preview over scene 1"
[ "$(differ recall preview1 341x76+29+158)" -gt 5000 ] || fail "no preview over scene 1"
sleep 0.4
shot preview1-later
[ "$(differ preview1 preview1-later 341x76+29+158)" -eq 0 ] || fail "the preview was still changing"
[ "$(differ recall preview1 640x70+0+410)" -lt 50 ] || fail "the preview changed the screen below the panel"
xdotool mousemove 600 200
back_to preview-off recall 341x76+29+158 "" "the background did not come back under the preview"

# Scene 1 replayed (scenario 700): the music fades out first (up to 2 s), then the player.
click 150 280
changed replay preview-off "scene 1 did not replay"
[ "$(differ recall replay)" -gt 10000 ] || fail "the replay looks like the recall screen"
# Clicked through (away from every recall button) until the recall screen is back.
back_to recall-again recall 640x480+0+0 "click 600 200" "the replay did not come back to the recall screen"

# Right click: title.
xdotool mousemove 600 200 click 3
settle title2 recall-again "a right click did not leave the recall screen"

# ---- appreciation ----
click 554 84
settle appre title2 "no appreciation screen"
# The pointer came in over button 12: off it, the reference has no button lit.
xdotool mousemove 620 20
sleep 0.5
shot appre
# The five heroine buttons with their own pictures (c, 148 wide), not the closed one at x 402.
for i in 0 1 2 3 4; do
    y=$((346 + 22 * i))
    [ "$(differ title2 appre 60x20+402+$y)" -gt 200 ] || fail "no heroine button at y $y"
done
# mid4: button 19 (402, 236) replays 940, then the ending plays.
click 450 246
changed appre-replay appre "the scene replay did not start"
# The replay clicked through until its background is gone: the ending's own picture
# (a click on the appreciation screen's empty corner would do nothing either).
# Its background's colour once the fade-in has ended.
story=$(pixel appre-replay 100 100)
n=0
while :; do
    sleep 0.5
    shot appre-replay
    p=$(pixel appre-replay 100 100)
    [ "$p" = "$story" ] && break
    story=$p
    n=$((n + 1))
    [ $n -lt 20 ] || fail "the replay did not settle"
done
n=0
while :; do
    sleep 0.8
    shot ending
    p=$(pixel ending 100 100)
    [ "$p" != "$story" ] && [ "$p" != "$(pixel appre 100 100)" ] && break
    click 620 20
    n=$((n + 1))
    [ $n -lt 40 ] || fail "the replay did not reach the ending"
done
# The ending's two parts skipped by right clicks (not once it is over), then it ends
# by itself.
for _ in 1 2; do
    sleep 1.5
    shot skip
    [ "$(differ skip appre)" -lt 50 ] 2>/dev/null && break
    xdotool mousemove 320 240 click 3
done
back_to appre-again appre 640x480+0+0 "" "the ending did not come back to the appreciation screen"

# Button 11 (72, 372) plays the opening; a right click ends it, back on the appreciation screen.
click 190 382
# The screen goes black, then the first credit comes in over its middle.
n=0
while :; do
    sleep 0.3
    shot opening-black
    [ "$(pixel opening-black 5 5)" = "000000" ] && [ "$(pixel opening-black 320 240)" = "000000" ] && break
    n=$((n + 1))
    [ $n -lt 40 ] || fail "the opening did not start"
done
n=0
while :; do
    sleep 0.3
    shot opening
    [ "$(pixel opening 320 240)" != "000000" ] && break
    n=$((n + 1))
    [ $n -lt 60 ] || fail "the opening shows no credit"
done
xdotool mousemove 320 240 click 3
back_to appre-after-opening appre 640x480+0+0 "" "the opening did not come back to the appreciation screen"

xdotool mousemove 600 200 click 3
settle title3 appre-after-opening "a right click did not leave the appreciation screen"

# ---- costumes ----
costumes() {
    click 424 123
    settle fashion-select "$1" "no costume selection"
    xdotool mousemove 620 20  # off mid's button, which the pointer came in over
    sleep 0.5
    shot fashion-select
    click 150 217  # yuz
    settle yuz fashion-select "no costume screen for yuz"
    click 80 410  # right: the next variation
    settle yuz-right yuz "right did not change the figure"
    click 50 390  # up: the next costume
    settle yuz-up yuz-right "up did not change the figure"
    click 20 410  # left: wraps to the costume's last variation
    settle yuz-left yuz-up "left did not change the figure"
    for s in yuz-right yuz-up yuz-left; do
        [ "$(differ yuz $s 100x100+530+20)" -lt 50 ] || fail "$s changed the background beside the figure"
        [ "$(differ yuz $s 300x440+170+40)" -gt 2000 ] || fail "$s shows the same figure"
    done
    click 60 462  # return2
    settle fashion-select2 yuz-left "return did not go back to the selection"
    xdotool mousemove 620 20
    sleep 0.5
    shot fashion-select2
    [ "$(differ fashion-select fashion-select2)" -lt 50 ] || fail "the selection does not look as before"
    xdotool mousemove 600 200 click 3
    settle title-end fashion-select2 "a right click did not leave the selection"
}
costumes title3
end_game 100 200
echo "complete profile: recall, replay, appreciation, ending and costumes ran"

# ---- seen marks: the endings alone, no picture seen ----
"$krdata" sysfile ext "$save" endings=1-5 > /dev/null || fail "krdata sysfile failed"
: > "$audio"
start_game "$program"
costumes title
end_game 100 200
seen=$(marks "$krdata" "$save" cg) || fail "the system file does not read"
# yuz's costume 1 variations 1 and 2, costume 2's first and last (61, 5012).
for id in 11 12 61 5012; do seen_in "$seen" $id || fail "figure $id is not marked seen: cg=$seen"; done
for id in 13 62 5011; do seen_in "$seen" $id && fail "figure $id is marked seen: cg=$seen"; done
echo "recall, appreciation and costume screens ran in the real window"
