#!/bin/sh
# main_title_on_xvfb.sh KRSAMPLE PROGRAM: the main game on the sample data in a real
# window, driven with real X input: the logo, a click to the title with its three
# buttons in a row on a first start, the end button's hover picture, and the end
# button ending the program with code 0. Screenshots land in $KRS_SHOT_DIR when set.
set -u
krsample=$1 program=$2
root=$(mktemp -d /tmp/krs-main-title-XXXXXX)
trap 'rm -rf "$root"' EXIT
shots=${KRS_SHOT_DIR:-$root}
"$krsample" "$root" > /dev/null || { echo "krsample failed"; exit 1; }
cd "$root/Selvanor" || exit 1

shot() { import -window root "$shots/$1.png"; }
pixel() { convert "$shots/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
# A failure keeps the screenshots to look at.
fail() { echo "$1 (screenshots in $shots)"; cat "$root/out.txt"; kill -9 $pid 2>/dev/null; trap - EXIT; exit 1; }
# differs SHOT_A SHOT_B WxH+X+Y: more than 300 pixels changed in that box
differs() {
    convert "$shots/$1.png" -crop "$3" +repage "$root/a.png"
    convert "$shots/$2.png" -crop "$3" +repage "$root/b.png"
    changed=$(compare -metric AE "$root/a.png" "$root/b.png" null: 2>&1 | cut -d' ' -f1)
    [ "${changed:-0}" -gt 300 ] 2>/dev/null
}

# to_title: starts the program and clicks past its logo to the title.
to_title() {
    "$program" > "$root/out.txt" 2>&1 &
    pid=$!
    n=0
    while :; do
        sleep 0.3
        shot logo
        [ "$(pixel logo 5 5)" = "FFFFFF" ] && [ "$(pixel logo 200 160)" != "FFFFFF" ] && break
        n=$((n + 1))
        [ $n -lt 20 ] || fail "no logo on the screen"
    done
    xdotool mousemove 600 300 click 1
    n=0
    while :; do
        sleep 0.3
        shot title
        [ "$(pixel title 5 5)" != "FFFFFF" ] && break
        n=$((n + 1))
        [ $n -lt 20 ] || fail "no title after the click"
    done
    # The title takes clicks once its fade-in has ended: wait until it holds still.
    n=0
    while :; do
        sleep 0.3
        shot title-next
        ! differs title title-next 640x480+0+0 && break
        cp "$shots/title-next.png" "$shots/title.png"
        n=$((n + 1))
        [ $n -lt 40 ] || fail "the title never held still"
    done
}

to_title
bg=$(pixel title 600 300)
# A first start: start, continue and end in a row along the bottom, no column.
for at in "200 438" "304 438" "416 438"; do
    set -- $at
    [ "$(pixel title "$1" "$2")" != "$bg" ] || fail "no button at $at"
done
[ "$(pixel title 158 350)" = "$bg" ] || fail "a column button on a first start"

xdotool mousemove 420 438
n=0
while :; do
    sleep 0.3
    shot hover
    differs title hover 100x22+406+428 && break
    n=$((n + 1))
    [ $n -lt 20 ] || fail "the end button shows no hover picture"
done

xdotool click 1
n=0
while kill -0 $pid 2>/dev/null; do
    sleep 0.2
    n=$((n + 1))
    [ $n -lt 50 ] || fail "the end button did not end the program"
done
wait $pid
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc"

# A new play: the music fades, the first route's story shows its first message.
to_title
xdotool mousemove 230 438 click 1
# Past the fade: the picture holds still, is not black, and has text where the title had none.
# Still is judged above the message: the key-wait cursor after the text animates, and two
# shots that catch different frames of it differ by more than the threshold.
n=0
shot before
while :; do
    sleep 0.5
    shot story
    if differs title story 600x60+20+370 && ! differs before story 640x370+0+0 &&
       [ "$(pixel story 320 300)" != "000000" ]; then break; fi
    cp "$shots/story.png" "$shots/before.png"
    n=$((n + 1))
    [ $n -lt 60 ] || fail "no story message after the start button"
done
kill -TERM $pid
wait $pid
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc after the story"
echo "main game: logo, title, hover, end and a new play ran in the real window"
