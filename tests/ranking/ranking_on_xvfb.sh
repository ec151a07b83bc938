#!/bin/bash
# ranking_on_xvfb.sh KRSAMPLE KRDATA PROGRAM: the extended edition on the sample data
# with the mini-game open and five best scores, driven with real X input: title ->
# mini-game menu -> ranking board (every digit place of rank 1, a lone 0 for rank 5)
# -> send: the event has ended (today is not in 2002), the closed message -> its yes
# button -> the board -> back -> menu -> right click -> title -> end.
# Screenshots land in $KRS_SHOT_DIR when that is set.
set -u
krsample=$1 krdata=$2 program=$3
here=$(dirname "$(readlink -f "$0")")
root=$(mktemp -d /tmp/krs-ranking-xvfb-XXXXXX)
trap 'rm -rf "$root"' EXIT
shots=${KRS_SHOT_DIR:-$root}
mkdir -p "$shots"
"$krsample" "$root" > /dev/null || { echo "krsample failed"; exit 1; }
game=$root/Selv_fun
mkdir -p "$game/Save2"
"$krdata" sysfile ext "$game/Save2/Selv_fun.sav" endings=1-5 score1=12345678 score2=9087654 score3=321000 \
    score4=45000 score5=0 > /dev/null || { echo "sysfile failed"; exit 1; }
cd "$game" || exit 1
audio=$root/audio.raw
. "$here/../gallery/screens_lib.sh"

start_game "$program"
click 100 160
settle menu title "no mini-game menu"
click 100 410
settle board menu "no ranking board"

bg=$(pixel board 20 100)
for x in 80 136 207 263 319 388 444 500; do
    [ "$(pixel board $((x + 16)) 146)" != "$bg" ] || fail "rank 1 has no digit at $x"
done
[ "$(pixel board $((353 + 195 + 10)) 424)" != "$bg" ] || fail "rank 5 has no 0 in its last place"
[ "$(pixel board $((353 + 165 + 10)) 424)" = "$bg" ] || fail "rank 5 shows more than one digit"

# Send: the closed message in its yes/no box; its yes button closes it.
click 540 245
changed closed board "no closed message"
[ "$(differ closed board 320x140+160+145)" -gt 2000 ] || fail "no message box over the board"
click 261 257
n=0
while :; do
    sleep 0.3
    shot board2
    [ "$(differ board2 board 320x140+160+145)" -lt 200 ] 2>/dev/null && break
    n=$((n + 1))
    [ $n -lt 20 ] || fail "the closed message stayed"
done

click 80 408
settle menu2 board "back did not leave the board"
[ "$(differ menu2 menu 640x290+0+0)" -lt 200 ] || fail "back did not reach the mini-game menu"
xdotool click 3
settle title2 menu2 "a right click on the menu did not reach the title"
[ "$(differ title2 title 300x200+330+250)" -lt 500 ] || fail "the right click did not reach the title"

# Nothing was sent: the identifier is still the default, the scores as they were.
end_game 100 200
info=$("$krdata" sysinfo "$game/Save2/Selv_fun.sav")
echo "$info" | grep -qx 'rankid=NO-RESIST' || fail "the identifier changed"
echo "$info" | grep -qx 'score1=12345678' || fail "the best score changed"
echo "ranking: board, closed message, back and right click ran in the real window"
