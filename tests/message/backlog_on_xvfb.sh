#!/bin/sh
# backlog_on_xvfb.sh KRSAMPLE PROGRAM: the message layout and the backlog in the real
# window on the sample data, driven with real X input. The title's S start opens the
# story; clicks page through its messages (a "。" hanging past the 44th column, then
# "。」" moved to the next line, a quote whose further lines are indented) to the
# choice and past it, so more than a page is logged;
# the wheel turned up opens the backlog (the story's scene halved, white lines, the
# five buttons); "up fast" moves the lines by half a page; a right click returns to
# the story with the page it showed. Screenshots land in $KRS_SHOT_DIR when set.
set -u
krsample=$1 program=$2
root=$(mktemp -d /tmp/krs-backlog-xvfb-XXXXXX)
trap 'rm -rf "$root"' EXIT
shots=${KRS_SHOT_DIR:-$root}
# The instance guard is one per user on the machine: a name of this run's own, so runs
# of the suite from other checkouts at the same time do not refuse each other.
export KRS_LOCK_PREFIX="${KRS_LOCK_PREFIX:-krs-}$$-"
mkdir -p "$shots"
"$krsample" "$root" > /dev/null || { echo "krsample failed"; exit 1; }
cd "$root/Selv_fun" || exit 1

shot() { import -window root "$shots/$1.png"; }
pixel() { convert "$shots/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
fail() { echo "$1"; cat "$root/out.txt"; kill -9 $pid 2>/dev/null; exit 1; }
# Pure-white pixels (the log's text colour) of a band of the picture, all else black.
white_band() { convert "$shots/$1.png" -crop "$2" +repage -fill black +opaque white "$root/$3.png"; }
# Pure-white pixels inside WxH+X+Y of a shot.
white() {
    convert "$shots/$1.png" -crop "$2" +repage -fill black +opaque white -fill white -opaque white \
        -format "%[fx:int(mean*w*h+0.5)]" info:
}
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
# until CONDITION-COMMAND: retries every 0.3 s, 30 times.
until_ok() {
    n=0
    while :; do
        sleep 0.3
        eval "$1" && return 0
        n=$((n + 1))
        [ $n -lt 30 ] || fail "$2"
    done
}

"$program" > "$root/out.txt" 2>&1 &
pid=$!

until_ok 'shot logo; [ "$(pixel logo 5 5)" = "FFFFFF" ]' "no logo"
xdotool mousemove 600 400 click 1
until_ok 'shot title; [ "$(pixel title 5 5)" != "FFFFFF" ]' "no title"
sleep 1  # the fade-in ends and the buttons are enabled
xdotool mousemove 100 45 click 1  # S start
sleep 2

# Page on until the choice boxes show (one advance a click), then take the third way.
# The message frame: x 22, y 372, 44 columns of 13 pixels, 26-pixel characters, lines
# 30 pixels apart. Column 44 ends at x 594.
hang=0 moved=0 indented=0 after_hang=0
n=0
while :; do
    xdotool mousemove 320 300 click 1
    sleep 1
    shot page
    [ "$(pixel page 85 55)" = "AA3361" ] && break
    # A page that fills its first line: its typing (33 ms a character, 66 at most on a
    # page; slower when the machine is busy) ends before it is looked at.
    if [ "$(white page 80x26+514+372)" -gt 0 ]; then sleep 3; shot page; fi
    if [ $after_hang -eq 1 ]; then
        after_hang=0
        if [ "$(white page 26x26+594+372)" -eq 0 ] && [ "$(white page 52x26+22+402)" -gt 20 ]; then
            moved=1; cp "$shots/page.png" "$shots/kinsoku_moved.png"
            cp "$root/last_hang.png" "$shots/kinsoku_hanging.png"
        fi
    fi
    if [ "$(white page 26x26+594+372)" -gt 20 ]; then
        hang=1 after_hang=1; cp "$shots/page.png" "$root/last_hang.png"
    fi
    # Three lines, the first at the left edge, the others after a full-width space.
    if [ "$(white page 26x26+22+372)" -gt 0 ] && [ "$(white page 26x26+22+402)" -eq 0 ] &&
       [ "$(white page 26x26+22+432)" -eq 0 ] && [ "$(white page 200x26+48+402)" -gt 20 ] &&
       [ "$(white page 200x26+48+432)" -gt 20 ]; then
        indented=1; cp "$shots/page.png" "$shots/quote_indented.png"
    fi
    n=$((n + 1))
    [ $n -lt 60 ] || fail "the story offered no choice"
done
[ $hang -eq 1 ] || fail "no page with a kinsoku character hanging past the 44th column"
[ $moved -eq 1 ] || fail "no kinsoku pair moved to the next line after a hanging page"
[ $indented -eq 1 ] || fail "no quote with its further lines indented"
xdotool mousemove 320 230 click 1
sleep 1.5
for _ in 1 2 3 4 5; do
    xdotool mousemove 320 300 click 1
    sleep 1.2
done
sleep 1
shot story
[ "$(pixel story 85 55)" != "AA3361" ] || fail "still at the choice"

# Wheel up: the backlog over the halved scene.
xdotool click 4
until_ok 'shot backlog; [ "$(pixel backlog 600 100)" != "$(pixel story 600 100)" ]' "no backlog after the wheel"
sleep 1  # the cross-fade ends
shot backlog
scene=$(pixel story 600 100) dark=$(pixel backlog 600 100)
for i in 0 2 4; do
    s=$((0x$(echo "$scene" | cut -c$((i + 1))-$((i + 2))))) d=$((0x$(echo "$dark" | cut -c$((i + 1))-$((i + 2)))))
    [ $((s / 2)) -eq $d ] || fail "the scene behind the log is not halved: $scene -> $dark"
done
# The five buttons stand out from the dark scene.
for xy in "627 200" "627 150" "627 260" "627 310" "605 465"; do
    set -- $xy
    [ "$(pixel backlog $1 $2)" != "$(pixel story $1 $2)" ] || fail "no button at $1,$2"
done
white_band backlog 614x440+0+10 all
whites=$(convert "$root/all.png" -format "%[fx:mean*w*h]" info: | cut -d. -f1)
[ "${whites:-0}" -gt 2000 ] || fail "no white log lines ($whites white pixels)"

# Up fast: what row r showed, row r + 10 shows now (rows are 22 pixels from y 10; a
# pixel at each edge of a band can belong to a glyph of the next row).
xdotool mousemove 627 150 click 1
sleep 1
shot upfast
white_band backlog 614x216+0+11 top_before
white_band upfast 614x216+0+231 bottom_after
white_band backlog 614x216+0+231 bottom_before
[ "$(differing "$root/top_before.png" "$root/bottom_after.png")" = "0" ] || fail "the lines did not move by 10"
[ "$(differing "$root/bottom_before.png" "$root/bottom_after.png")" != "0" ] || fail "nothing moved"

# Right click: back to the story, its page as it was.
xdotool mousemove 300 200 click 3
until_ok 'shot back; [ "$(pixel back 600 100)" = "$(pixel story 600 100)" ]' "the story did not come back"
sleep 1.5
shot back
changed=$(compare -metric AE -fuzz 2% "$shots/story.png" "$shots/back.png" null: 2>&1 | cut -d' ' -f1)
[ "${changed:-99999}" -lt 3000 ] || fail "the story came back changed ($changed pixels)"

kill -TERM $pid
wait $pid
echo "story, backlog, up fast and back ran in the real window"
