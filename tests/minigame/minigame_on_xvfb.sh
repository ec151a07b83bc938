#!/bin/bash
# minigame_on_xvfb.sh KRSAMPLE PROGRAM KRDATA: the extended edition on the sample data
# with the complete profile, driven with real X input on a 640 x 480 virtual display:
# title -> mini-game menu -> trial: the ready banner dropping in, the board with its
# toolbar and timer, an arrow picked from the toolbar and laid by the mouse, one laid
# and taken away again by the arrow key, walkers entering and moving, then the whole
# free game (about 280 s: 18000 ticks at some 65 a second) to the clear banner and the
# sepia score, the best five read back with krdata sysinfo, and back to the menu.
# Screenshots land in $KRS_SHOT_DIR when that is set.
set -u
krsample=$1 program=$2 krdata=$3
here=$(dirname "$(readlink -f "$0")")
root=$(mktemp -d /tmp/krs-minigame-xvfb-XXXXXX)
trap 'rm -rf "$root"' EXIT
shots=${KRS_SHOT_DIR:-$root}
mkdir -p "$shots"
"$krsample" "$root" > /dev/null || { echo "krsample failed"; exit 1; }
"$here/../../scripts/use-profile" "$root" Selv_fun complete > /dev/null || { echo "use-profile failed"; exit 1; }
game=$root/Selv_fun
cd "$game" || exit 1
audio=$root/audio.raw
. "$here/../gallery/screens_lib.sh"

start_game "$program"
# With the complete profile the title offers the mini-game at (27, 144).
click 100 162
settle menu title "no mini-game menu"
[ "$(differ menu title 200x170+0+300)" -gt 5000 ] || fail "the menu's buttons are missing"

# Trial: the board fades in, then "mg_ready" drops in from above.
click 100 366
changed board0 menu "the free game did not start"
n=0 found=0
while [ $n -lt 40 ]; do
    shot ready-a
    sleep 0.1
    shot ready-b
    if [ "$(differ ready-a ready-b 320x480+160+0)" -gt 500 ]; then found=1; break; fi
    n=$((n + 1))
done
[ $found -eq 1 ] || fail "no banner moving"

# Wait for the play: the board is presented every tick, so the timer changes.
sleep 5
shot play-a
sleep 1
shot play-b
[ "$(differ play-a play-b 80x32+290+0)" -gt 0 ] || fail "the timer does not run"
# The toolbar: five arrows at y 0 from x 8 on, over the background.
[ "$(differ play-a play-b 170x32+8+0)" -eq 0 ] || fail "the toolbar moves"
[ "$(pixel play-a 24 16)" != "$(pixel play-a 200 16)" ] || fail "no toolbar arrow"

# An up arrow from the toolbar laid on cell (4, 4) by the mouse.
cell_x=$((8 + 48 * 4)) cell_y=$((40 + 48 * 4))
xdotool mousemove 400 20
sleep 0.3
shot before-arrow
click 20 16
sleep 0.2
click $((cell_x + 24)) $((cell_y + 24))
xdotool mousemove 400 20
sleep 0.4
shot arrow-laid
[ "$(differ before-arrow arrow-laid 40x40+$((cell_x + 4))+$((cell_y + 4)))" -gt 200 ] || fail "no arrow laid by the mouse"

# The right arrow key over cell (8, 1) lays a right arrow, a second press takes it away
# (the pointer moved to another cell between: the cursor marker would cover this one).
kx=$((8 + 48 * 8)) ky=$((40 + 48 * 1))
key_over() {
    xdotool mousemove $((kx + 24)) $((ky + 24))
    sleep 0.3
    xdotool key Right
    sleep 0.2
    xdotool mousemove $((8 + 48 * 11 + 24)) $((40 + 48 * 4 + 24))
    sleep 0.4
    shot "$1"
}
xdotool mousemove $((8 + 48 * 11 + 24)) $((40 + 48 * 4 + 24))
sleep 0.4
shot key-before
key_over key-laid
key_over key-cleared
[ "$(differ key-before key-laid 40x40+$((kx + 4))+$((ky + 4)))" -gt 200 ] || fail "the key laid no arrow"
[ "$(differ key-laid key-cleared 40x40+$((kx + 4))+$((ky + 4)))" -gt 200 ] || fail "the second key did not take it away"

# Walkers enter from the edges and move: the board differs from one second to the next.
sleep 4
shot walk-a
sleep 1
shot walk-b
[ "$(differ walk-a walk-b 624x432+8+40)" -gt 300 ] || fail "nothing moves on the board"

# The rest of the free game: about 280 s in all, then "mg_clear", the sepia score for 3 s
# and the menu again. Shots four times a second, so a busy machine still catches the 3 s
# of the score whole; the least saturated one is the score screen, the one before it is
# kept.
start=$(date +%s) least=1 back=0
while :; do
    sleep 0.25
    [ -f "$shots/end.png" ] && cp "$shots/end.png" "$shots/end-1.png"
    shot end
    sat=$(convert "$shots/end.png" -colorspace HSL -channel G -separate -format "%[fx:mean]" info:)
    if awk -v s="$sat" -v m="$least" 'BEGIN { exit !(s < m) }'; then
        least=$sat
        cp "$shots/end.png" "$shots/score.png"
        [ -f "$shots/end-1.png" ] && cp "$shots/end-1.png" "$shots/before-score.png"
    fi
    t=$(($(date +%s) - start))
    if [ $t -gt 30 ] && [ "$(differ end menu)" -lt 20000 ]; then back=1; break; fi
    [ $t -lt 400 ] || fail "the free game did not come back to the menu"
done
# The board and the menu lie near 0.45, the sepia score near 0.34.
echo "least saturation $least"
awk -v s="$least" 'BEGIN { exit !(s < 0.37) }' || fail "no sepia score screen (least saturation $least)"

score=$("$krdata" sysinfo "$game/Save2/Selv_fun.sav" | sed -n 's/^score1=//p')
[ -n "$score" ] && [ "$score" -gt 0 ] || fail "the best five did not take the score (score1=$score)"
echo "best score $score"
kill $pid 2>/dev/null
wait $pid 2>/dev/null
exit 0
