#!/bin/bash
# Runs uidemo on the X server xvfb-run started, drives it with real X input and
# checks what arrives and what the screen shows. Args: uidemo binary, output folder.
set -u
demo=$1
out=$2
mkdir -p "$out"
log=$out/log.txt
: >"$log"
"$demo" >"$log" 2>"$out/stderr.txt" &
pid=$!
fail() { echo "FAIL: $*"; echo "--- log"; cat "$log"; echo "--- stderr"; cat "$out/stderr.txt"; kill $pid 2>/dev/null; exit 1; }
# wait_for PATTERN [N]: until the log has N matching lines, 1 unless told (10 s at most).
wait_for() {
  for _ in $(seq 1 200); do
    [[ $(grep -c -- "$1" "$log") -ge ${2:-1} ]] && return 0
    kill -0 $pid 2>/dev/null || fail "demo ended while waiting for '$1'"
    sleep 0.05
  done
  fail "no '$1'"
}
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
# fs X Y: the screen pixel that shows client pixel (X, Y) in full screen, where the
# 640x480 game is scaled to the display and centred (letterboxed).
read -r sw sh < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
fs() {
  awk -v x="$1" -v y="$2" -v w="$sw" -v h="$sh" 'BEGIN {
    s = w / 640; if (h / 480 < s) s = h / 480
    printf "%d %d", int(x * s + (w - 640 * s) / 2 + s / 2), int(y * s + (h - 480 * s) / 2 + s / 2) }'
}

wait_for '^READY'
grep -q '^BACKEND sdl' "$log" || fail "not on the SDL backend"
read -r _ ox oy < <(grep '^READY' "$log")
wid=$(xdotool search --name 'uidemo' | head -1)
[ -n "$wid" ] || fail "window not found"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"

# A click at client (321, 234) arrives at that point.
xdotool mousemove $((ox + 321)) $((oy + 234)) click 1
wait_for '^LDOWN 321 234'
wait_for '^LUP 321 234'
# F6 pressed and released: a key-up of F6 (0x75).
xdotool key F6
wait_for '^KEYUP 117'

sleep 0.3
import -window root "$out/window.png" || fail "no screenshot"
# The framebuffer: the red and green marks where the demo drew them.
red=$(pixel "$out/window.png" $((ox + 150)) $((oy + 150)))
green=$(pixel "$out/window.png" $((ox + 450)) $((oy + 350)))
[[ "$red" == "srgb(255,0,0)" ]] || fail "red mark is $red"
[[ "$green" == "srgb(0,255,0)" ]] || fail "green mark is $green"
# The menu strip above it: light background with dark caption pixels in it.
strip_top=$((oy - 22))
convert "$out/window.png" -crop 640x22+$ox+$strip_top +repage "$out/strip.png"
dark=$(convert "$out/strip.png" -colorspace gray -threshold 40% -negate -format "%[fx:mean*w*h]" info:)
light=$(pixel "$out/strip.png" 636 2)
[[ "${dark%.*}" -gt 200 ]] || fail "menu captions missing ($dark dark pixels)"
[[ "$light" != "srgb(0,0,0)" ]] || fail "menu strip is black"

# The strip's items post their commands: "版本信息(F1)" at the right, and the first
# item of the "画面(F4)" pop-up.
xdotool mousemove $((ox + 450)) $((oy - 11)) click 1
wait_for '^COMMAND 40015'
xdotool mousemove $((ox + 211)) $((oy - 11)) click 1
sleep 0.3
import -window root "$out/popup.png" || fail "no pop-up screenshot"
xdotool mousemove $((ox + 230)) $((oy + 14))
sleep 0.2
xdotool click 1
wait_for '^COMMAND 40006'
grep -q '^LDOWN' <(grep -v 'LDOWN 321 234' "$log") && fail "a menu click reached the game"

# F5 opens the dialog with every control kind; Escape cancels it.
xdotool key F5
wait_for '^DIALOG OPEN'
sleep 0.4
import -window root "$out/dialog.png" || fail "no dialog screenshot"
xdotool key Escape
wait_for '^DIALOG END 1003'
# Again: typing into the edit stops at its 6-byte limit ("姓氏" + "ab"); Enter is OK.
xdotool key F5
wait_for '^DIALOG OPEN'
sleep 0.3
xdotool mousemove $((ox + 115 + 220 + 160)) $((oy + 64 + 22 + 151)) click 1
sleep 0.2
xdotool type --delay 30 abcd
sleep 0.2
xdotool key Return
wait_for '^EDIT 6'
wait_for '^DIALOG END 1002'

# F2 asks a yes/no question in a message box of ours; Enter is its default yes.
xdotool key F2
wait_for '^MSGBOX OPEN'
sleep 0.4
import -window root "$out/msgbox.png" || fail "no message box screenshot"
xdotool key Return
wait_for '^MSGBOX 6'

# F4: full screen, the game scaled to the display (x1.6 on 1024x768); the pointer
# still arrives in 640x480 client coordinates.
xdotool key F4
wait_for '^FULLSCREEN 1 1'
sleep 0.5
xdotool mousemove $(fs 320 240) click 1
wait_for '^LDOWN 320 240'
# The top rows bring the menu bar down; the next move over the game removes it.
xdotool mousemove $(fs 437 0)
wait_for '^MENUBAR 1'
sleep 0.4
import -window root "$out/fullscreen.png" || fail "no full-screen screenshot"
red=$(pixel "$out/fullscreen.png" $(fs 150 187))
[[ "$red" == "srgb(255,0,0)" ]] || fail "scaled red mark is $red"
# The bar is scaled with the game and takes clicks where it is drawn: "画面(F4)" on
# its menu row opens the pop-up, whose second item "全屏" posts its command.
xdotool mousemove $(fs 211 33) click 1
sleep 0.3
import -window root "$out/fullscreen_popup.png" || fail "no full-screen pop-up screenshot"
xdotool mousemove $(fs 230 80)
sleep 0.2
xdotool click 1
wait_for '^COMMAND 40007'
xdotool mousemove $(fs 437 187)
wait_for '^MENUBAR 0'
# A message box drawn in full screen takes clicks where it is drawn: "否(N)".
xdotool key F2
wait_for '^MSGBOX OPEN' 2
sleep 0.4
import -window root "$out/fullscreen_msgbox.png" || fail "no full-screen message box screenshot"
xdotool mousemove $(fs 369 270)
sleep 0.2
xdotool click 1
wait_for '^MSGBOX 7'
# So does a dialog: its "取消" button.
xdotool key F5
wait_for '^DIALOG OPEN' 3
sleep 0.4
xdotool mousemove $(fs 465 339)
sleep 0.2
xdotool click 1
wait_for '^DIALOG END 1003' 2
grep -q '^LDOWN' <(grep -v 'LDOWN 321 234\|LDOWN 320 240' "$log") && fail "a click on the UI reached the game"
xdotool key F4
wait_for '^FULLSCREEN 0 1'

# The cursor reset: setting the cursor where it is gives exactly one move there, and
# so does setting it elsewhere (the warp's own echo is not a second move).
xdotool mousemove $((ox + 300)) $((oy + 200))
sleep 0.2
xdotool key c
wait_for '^RESET 300 200'
sleep 0.4
moves=$(grep -c '^MOVE' "$log")
[[ "$moves" == 1 ]] || fail "$moves moves after a reset in place"
grep -q '^MOVE 300 200' "$log" || fail "the reset move is not at the cursor"
xdotool key v
wait_for '^RESET 100 100'
sleep 0.4
moves=$(grep -c '^MOVE' "$log")
[[ "$moves" == 2 ]] || fail "$((moves - 1)) moves after a reset elsewhere"
grep -q '^MOVE 100 100' "$log" || fail "the reset move is not at the new point"

# Alt+F4 closes the window.
xdotool key alt+F4
wait_for '^DESTROY'
wait $pid || fail "demo exit code $?"
echo "PASS"
