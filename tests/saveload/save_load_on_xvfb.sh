#!/bin/bash
# save_load_on_xvfb.sh KRSAMPLE PROGRAM KRDATA: the extended edition on the sample data,
# driven with real X input on a 640 x 480 virtual display (full screen on a first
# start). The story -> F2 -> save into slot 1 (its file read back field by field with
# krdata sysinfo) -> back to the story -> the menu's back to the title -> continue ->
# only slot 1 can be loaded -> the saved page on the screen as it was -> play on. Then
# a damaged slot beside two good ones: shown empty, not loadable, the others load.
# Last, with the complete profile: title -> mini-game -> menu -> story mode: the
# windowed player over the mini-game's scene with the speaker's name plate, a page
# without a speaker in the plain frame, and its choice back to the menu.
# Screenshots land in $KRS_SHOT_DIR when that is set.
set -u
krsample=$1 program=$2 krdata=$3
here=$(dirname "$(readlink -f "$0")")
root=$(mktemp -d /tmp/krs-saveload-xvfb-XXXXXX)
trap 'rm -rf "$root"' EXIT
shots=${KRS_SHOT_DIR:-$root}
mkdir -p "$shots"
"$krsample" "$root" > /dev/null || { echo "krsample failed"; exit 1; }
game=$root/Selv_fun
cd "$game" || exit 1
audio=$root/audio.raw
. "$here/../gallery/screens_lib.sh"

# White pixels (the story's text) inside WxH+X+Y.
white() {
    convert "$shots/$1.png" -crop "$2" +repage -fill black +opaque white -fill white -opaque white \
        -format "%[fx:int(mean*w*h+0.5)]" info:
}
# steady NAME MESSAGE PREVIOUS: waits until the screen has left PREVIOUS and a page is
# typed out (text in the box, then two shots apart by no more than the 24 x 24 key-wait
# cursor), and keeps it as NAME.
steady() {
    local n=0
    while :; do
        sleep 0.4
        shot "$1-a"
        sleep 0.4
        shot "$1"
        if [ "$(differ "$1" "$3")" -gt 576 ] && [ "$(white "$1" 600x100+22+372)" -gt 40 ] &&
            [ "$(differ "$1-a" "$1")" -le 576 ]; then return 0; fi
        n=$((n + 1))
        [ $n -lt 30 ] || fail "${2:-the page did not settle}"
    done
}
# same_page A B: the two shots show the same page (the key-wait cursor may differ).
same_page() { [ "$(differ "$1" "$2")" -le 576 ]; }
slot_box() {  # slot_box N: the slot button's geometry
    local n=$1 x=30 k=$(($1 - 1))
    [ "$n" -gt 10 ] && { x=325; k=$((n - 11)); }
    echo "285x38+$x+$((36 + 41 * k))"
}
slot_at() {  # slot_at N: a point inside the slot button
    local n=$1 x=170 k=$(($1 - 1))
    [ "$n" -gt 10 ] && { x=465; k=$((n - 11)); }
    echo "$x $((36 + 41 * k + 19))"
}
# slots_alike SHOT A B: whether slots A and B look the same there.
slots_alike() {
    convert "$shots/$1.png" -crop "$(slot_box "$2")" +repage "$root/sa.png"
    convert "$shots/$1.png" -crop "$(slot_box "$3")" +repage "$root/sb.png"
    [ "$(compare -metric AE "$root/sa.png" "$root/sb.png" null: 2>&1 | cut -d' ' -f1)" -eq 0 ]
}
# to_title: the full-screen menu bar's first pop-up, back to the title, confirmed.
to_title() {
    xdotool mousemove 20 0
    sleep 0.8
    click 24 33
    sleep 0.5
    click 48 60
    sleep 0.8
    xdotool key y
    xdotool mousemove 600 470
    settle "$1" "$2" "no title after the menu's back to the title"
    [ "$(differ "$1" title)" -lt 100 ] || fail "that was not the title"
}
# open_load NAME TITLE: the title's continue, the load screen kept as NAME.
open_load() {
    click 100 122
    xdotool mousemove 600 470
    settle "$1" "$2" "continue did not open the load screen"
}
# load_slots SCREEN SHUT GOOD NAME: a click on slot SHUT changes nothing; one on slot
# GOOD resumes the story on the saved page, kept as NAME.
load_slots() {
    local sx sy
    read -r sx sy < <(slot_at "$2")
    click "$sx" "$sy"
    sleep 1
    shot "$1-shut"
    [ "$(differ "$1" "$1-shut")" -lt 100 ] || fail "slot $2 did something"
    read -r sx sy < <(slot_at "$3")
    click "$sx" "$sy"
    xdotool mousemove 320 300
    steady "$4" "slot $3 did not load" "$1-shut"
    same_page page "$4" || fail "slot $3 is not the saved page"
}
# field KEY: the value sysinfo prints for the slot file.
field() { sed -n "s/^$1=//p" "$root/slot.txt"; }

start_game "$program"

# The story: first start, one click on to the second page.
click 100 45
xdotool mousemove 320 300
steady page1 "no first page" title
xdotool click 1
sleep 0.3
steady page "no second page" page1

# F2: the save screen with twenty empty slots.
xdotool key F2
settle save page "F2 did not open the save screen"
slots_alike save 1 2 && slots_alike save 1 20 || fail "the slots of an empty folder differ"
day1=$(date +%Y年%m月%d日)
read -r sx sy < <(slot_at 1)
click "$sx" "$sy"
xdotool mousemove 600 470
n=0
until [ -f Save2/save_001.sav ]; do
    sleep 0.2; n=$((n + 1)); [ $n -lt 50 ] || fail "no Save2/save_001.sav"
done
sleep 1.2
shot saved
day2=$(date +%Y年%m月%d日)
slots_alike saved 1 2 && fail "slot 1 does not show the save"
slots_alike saved 2 20 || fail "the other slots changed"

# The slot file, field by field.
"$krdata" sysinfo Save2/save_001.sav > "$root/slot.txt" || fail "sysinfo cannot read the slot"
cat "$root/slot.txt"
[ "$(field kind)" = slot ] && [ "$(field game)" = ext ] || fail "not an extended-edition slot"
[ "$(field scenario)" = 100 ] || fail "scenario $(field scenario), not 100"
[ "$(field command)" -gt 0 ] 2>/dev/null || fail "no command index"
[ "$(field title)" = "序章　見習いの朝" ] || fail "title $(field title)"
case "$(field date)" in
    "$day1 "[0-2][0-9]:[0-5][0-9] | "$day2 "[0-2][0-9]:[0-5][0-9]) ;;
    *) fail "date $(field date)" ;;
esac
[ "$(field bgm)" = 1 ] && [ "$(field bg)" = 7000 ] && [ "$(field chara)" = "0,11,0" ] || fail "scene fields"
[ "$(field lines)" = 1 ] || fail "$(field lines) page lines"
[ "$(field line1)" = "右クリックでウィンドウを消し、ホイールを上へ回すと履歴が出ます。" ] || fail "page line $(field line1)"
[ "$(field flags)" = none ] || fail "flags $(field flags)"

# A right click resumes the story on the same page.
xdotool click 3
steady resumed "the story did not come back" saved
same_page page resumed || fail "the story came back on another page"

# Back to the title, continue: only slot 1 can be loaded.
to_title title2 resumed
open_load load title2
slots_alike load 1 2 && fail "slot 1 shows nothing on the load screen"
load_slots load 2 1 loaded

# Play on.
xdotool click 1
sleep 0.3
steady next "no page after the loaded one" loaded

# A damaged slot 2 beside slot 1 and a copy of it in slot 3.
cp Save2/save_001.sav Save2/save_003.sav
head -c 100 Save2/save_001.sav > Save2/save_002.sav
to_title title3 next
open_load load2 title3
slots_alike load2 2 4 || fail "the damaged slot does not show as empty"
slots_alike load2 1 3 || fail "the copy does not show as slot 1 does"
[ -f Save2/save_002.sav.bad ] || fail "the damaged file was not kept beside"
load_slots load2 2 3 loaded3
kill $pid 2>/dev/null
wait $pid 2>/dev/null

# The windowed player, through the mini-game menu with the complete profile.
"$here/../../scripts/use-profile" "$root" Selv_fun complete > /dev/null || fail "use-profile failed"
start_game "$program"
click 100 162
settle menu title "no mini-game menu"
click 100 320
xdotool mousemove 320 200
steady wnd "no windowed story" menu
# The name plate at the top left of the frame: the name centred in it, the frame whole.
[ "$(white wnd 148x32+44+336)" -gt 40 ] || fail "no name in the plate"
[ "$(differ menu wnd 640x146+0+334)" -gt 40000 ] || fail "no message window"
xdotool click 1
sleep 0.3
steady wnd2 "no second page" wnd
xdotool click 1
sleep 0.3
steady wnd3 "no page without a speaker" wnd2
[ "$(white wnd3 148x32+44+336)" -lt 5 ] || fail "a name plate without a speaker"
[ "$(differ wnd2 wnd3 148x32+44+336)" -gt 500 ] || fail "the plain frame looks like the name frame"
# The choice: the second caption goes back to the menu.
xdotool click 1
sleep 1.5
shot choice
click 320 200
xdotool mousemove 600 470
settle menu2 choice "the choice did not go back to the menu"
[ "$(differ menu menu2)" -lt 100 ] || fail "that was not the menu"
click 100 455
settle title4 menu2 "the menu's end did not go to the title"
end_game 100 200
echo "save into slot 1 (file checked), back to the story, title, load, the same page, play on; a damaged slot shut; the windowed player over the mini-game"
