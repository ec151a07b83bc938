#!/bin/sh
# title_on_xvfb.sh KRSAMPLE PROGRAM: builds the sample data, starts the extended
# edition on a 640 x 480 virtual display and drives it with real X input: the logo
# shows on white, a left click skips it, the title fades in, the pointer over the
# end button shows its hover picture, and clicking it ends the program with code 0.
# Screenshots land in $KRS_SHOT_DIR when that is set.
set -u
krsample=$1 program=$2
root=$(mktemp -d /tmp/krs-title-xvfb-XXXXXX)
trap 'rm -rf "$root"' EXIT
shots=${KRS_SHOT_DIR:-$root}
"$krsample" "$root" > /dev/null || { echo "krsample failed"; exit 1; }
cd "$root/Selv_fun" || exit 1

shot() { import -window root "$shots/$1.png"; }
pixel() { convert "$shots/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
fail() { echo "$1"; cat "$root/out.txt"; kill -9 $pid 2>/dev/null; exit 1; }

"$program" > "$root/out.txt" 2>&1 &
pid=$!

# The logo: white canvas with the first picture at (190, 150), drawn after 1 s.
n=0
while :; do
    sleep 0.3
    shot logo
    [ "$(pixel logo 5 5)" = "FFFFFF" ] && [ "$(pixel logo 200 160)" != "FFFFFF" ] && break
    n=$((n + 1))
    [ $n -lt 20 ] || fail "no logo on the screen"
done

xdotool mousemove 600 400 click 1
# The title replaces the white screen.
n=0
while :; do
    sleep 0.3
    shot title
    [ "$(pixel title 5 5)" != "FFFFFF" ] && break
    n=$((n + 1))
    [ $n -lt 20 ] || fail "no title after the click"
done
sleep 1  # the fade-in ends and the buttons are enabled
shot title

# The end button (150 x 36 at 27, 183): the hover picture under the pointer.
xdotool mousemove 100 200
n=0
while :; do
    sleep 0.3
    shot hover
    convert "$shots/title.png" -crop 150x36+27+183 +repage "$root/a.png"
    convert "$shots/hover.png" -crop 150x36+27+183 +repage "$root/b.png"
    changed=$(compare -metric AE "$root/a.png" "$root/b.png" null: 2>&1 | cut -d' ' -f1)
    [ "${changed:-0}" -gt 500 ] 2>/dev/null && break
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
echo "logo, title, hover and end ran in the real window"
