#!/bin/bash
# story_on_xvfb.sh KRSAMPLE PROGRAM: plays the extended edition's sample story in the
# real window with real X input: the title's first start, the text typed out in the
# message box, the key-wait cursor animating, Esc hiding and showing the text, Ctrl
# skipping to a choice, the wheel opening the backlog and a right click bringing back
# the same screen, a choice, then clicks on the middle of the screen through slides,
# scrolls, quakes and a picture choice to ending 1, the logo, and the title with its
# gallery button. Screenshots land in $KRS_SHOT_DIR when that is set.
set -u
krsample=$1 program=$2
root=$(mktemp -d /tmp/krs-story-xvfb-XXXXXX)
trap 'rm -rf "$root"' EXIT
shots=${KRS_SHOT_DIR:-$root}
# The instance guard is one per user on the machine: a name of this run's own, so the
# same test run from another checkout at the same time does not refuse this one.
export KRS_LOCK_PREFIX="${KRS_LOCK_PREFIX:-krs-}$$-"
mkdir -p "$shots"
"$krsample" "$root" > /dev/null || { echo "krsample failed"; exit 1; }
cd "$root/Selv_fun" || exit 1

shot() { import -window root "$shots/$1.png"; }
pixel() { convert "$shots/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
# Pixels that differ between two shots inside WxH+X+Y.
differ() {
    convert "$shots/$1.png" -crop "$3" +repage "$root/a.png"
    convert "$shots/$2.png" -crop "$3" +repage "$root/b.png"
    compare -metric AE "$root/a.png" "$root/b.png" null: 2>&1 | cut -d' ' -f1
}
# White pixels (the message text) inside WxH+X+Y.
white() {
    convert "$shots/$1.png" -crop "$2" +repage -fill black +opaque white -fill white -opaque white \
        -format "%[fx:int(mean*w*h+0.5)]" info:
}
fail() { echo "$1"; cat "$root/out.txt"; kill -9 $pid 2>/dev/null; exit 1; }
# wait_until NAME TRIES CONDITION...: shoots NAME until the condition holds.
wait_until() {
    local name=$1 tries=$2
    shift 2
    for _ in $(seq 1 "$tries"); do
        sleep 0.3
        shot "$name"
        "$@" && return 0
    done
    return 1
}
is_white() { [ "$(pixel "$1" 5 5)" = "FFFFFF" ]; }
not_white() { [ "$(pixel "$1" 5 5)" != "FFFFFF" ]; }
has_text() { [ "$(white "$1" 330x84+22+372)" -gt 40 ]; }
left_title() { [ "$(pixel "$1" 5 5)" != "$(pixel title 5 5)" ]; }

"$program" > "$root/out.txt" 2>&1 &
pid=$!

wait_until logo 30 is_white logo || fail "no logo"
sleep 1.2
xdotool mousemove 600 400 click 1
wait_until title 20 not_white title || fail "no title"
sleep 1
shot title

# The first start: a black screen fades into the first scene, then the text is typed.
xdotool mousemove 100 45 click 1
xdotool mousemove 320 300
wait_until story 20 left_title story || fail "the first start did not leave the title"
wait_until typing1 40 has_text typing1 || fail "no text typed in the message box"
sleep 0.3
shot typing2
[ "$(differ typing1 typing2 640x370+0+0)" -eq 0 ] || fail "the scene changed while the text was typed"
[ "$(differ typing1 typing2 600x100+22+372)" -gt 0 ] || fail "the text did not go on between two shots"

# The key wait: the cursor at the end of the text animates (150 ms a frame).
sleep 3
shot wait1
sleep 0.2
shot wait2
[ "$(differ wait1 wait2 640x480+0+0)" -gt 0 ] || fail "the key-wait cursor does not animate"
[ "$(differ wait1 wait2 640x330+0+0)" -eq 0 ] || fail "more than the cursor moved during the key wait"

# Esc hides the text and shows it again.
xdotool key Escape
sleep 0.5
shot hidden
[ "$(white hidden 330x84+22+372)" -lt 5 ] || fail "Esc did not hide the message window"
xdotool key Escape
sleep 0.5
shot shown
has_text shown || fail "Esc did not bring the message window back"

# A click goes on to the next message.
xdotool click 1
sleep 2.5
shot next
[ "$(differ shown next 600x100+22+372)" -gt 100 ] || fail "a click did not show the next message"

# The wheel opens the backlog; a right click brings the same page back (only the
# key-wait cursor, 24 x 24, may show another frame).
xdotool click 4
sleep 1.5
shot backlog1
[ "$(differ next backlog1 640x480+0+0)" -gt 20000 ] || fail "the wheel did not open the backlog"
xdotool click 3
sleep 2
shot back1
[ "$(differ next back1 640x480+0+0)" -lt 600 ] || fail "the page did not come back as it was"

# Ctrl skips the pages up to the choice and stops there.
xdotool keydown ctrl
sleep 6
shot choice1
sleep 1
shot choice2
xdotool keyup ctrl
[ "$(differ choice1 choice2 640x480+0+0)" -eq 0 ] || fail "skipping did not stop at the choice"
[ "$(differ next choice1 480x200+80+50)" -gt 5000 ] || fail "no choice buttons after skipping"

# At the choice too: back from the backlog, the page is shown under the same buttons.
xdotool click 4
sleep 1.5
shot backlog2
[ "$(differ choice2 backlog2 640x480+0+0)" -gt 20000 ] || fail "the wheel did not open the backlog at the choice"
xdotool click 3
sleep 2
shot back2
[ "$(differ choice2 back2 480x200+80+50)" -lt 200 ] || fail "the choice did not come back as it was"

# The third caption (the middle of the screen), then clicks on the middle of the screen
# until the ending's logo.
n=0
while :; do
    xdotool mousemove 320 235 click 1
    sleep 0.35
    n=$((n + 1))
    shot "$(printf 'play%03d' $n)"
    # Ending 1 goes to the logo (which a click skips), then to the title.
    is_white "$(printf 'play%03d' $n)" && seen_logo=1
    left_title "$(printf 'play%03d' $n)" || break
    [ $n -lt 200 ] || fail "no ending within two minutes of clicks"
done
xdotool mousemove 600 470
sleep 2
shot title2
echo "story to the title in $n clicks; logo seen: ${seen_logo:-0}"
[ "$(differ title title2 130x36+361+27)" -gt 500 ] || fail "no gallery button after ending 1"

kill $pid 2>/dev/null
wait $pid 2>/dev/null
echo "title, typing, key wait, Esc, skip to a choice, backlog round trip, ending 1 and the gallery button"
