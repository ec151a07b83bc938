#!/bin/bash
# Opens every dialog of dialogdemo on the X server xvfb-run started, takes a
# screenshot of each and leaves it by Escape (and a few by their own controls).
# Args: dialogdemo binary, output folder, [--main].
set -u
demo=$1
out=$2
game=${3:-}
mkdir -p "$out"
source "$(dirname "${BASH_SOURCE[0]}")/../common/xvfb_lib.sh"
xvfb_start "$out/log${game}.txt" "$out/stderr${game}.txt" "$demo" $game
shot() { sleep 0.5; import -window root "$out/$1${game}.png" || fail "no screenshot $1"; }

wait_for '^READY'
read -r _ ox oy < <(grep '^READY' "$log")
focus_window 'Selvanor'

# open KEY TEMPLATE NAME: the dialog comes up and is photographed.
open() {
  xdotool key "$1"
  wait_for "^OPEN $2 "
  shot "$3"
}
# leave KEYS TEMPLATE CODE
leave() {
  xdotool key $1
  wait_for "^END $2 $3\$"
}
# click TEMPLATE X Y: a click at a point of the dialog's client area (below its caption).
click() {
  read -r _ _ dx dy _ _ < <(grep "^OPEN $1 " "$log" | tail -1)
  xdotool mousemove $((ox + dx + $2)) $((oy + dy + 24 + $3)) click 1
  sleep 0.2
}

open 1 117 system
click 117 30 24            # "总是以窗口模式启动" on
shot system_checked
leave Return 117 1002
open 2 120 text
leave Escape 120 1003
open 3 119 sound
leave Escape 119 1003
open 4 115 version
click 115 100 100          # a click on the picture ends it
wait_for '^END 115 1002$'
open 5 125 confirm
leave n 125 7
open 9 118 name
leave Escape 118 1003
if [ -z "$game" ]; then
  open 6 125 message125
  leave y 125 6
  open 7 127 message127
  leave Return 127 6
  open 8 128 message128
  leave Return 128 6
  open 0 126 ranking
  leave Escape 126 1003
fi
# The menu's own command opens the version box too.
xdotool mousemove $((ox + 450)) $((oy - 11)) click 1
wait_for '^COMMAND 40015'
wait_for '^OPEN 115 '
leave Escape 115 1003
# The screen pop-up with its radio item marked by our check-mark bitmap.
xdotool mousemove $((ox + 211)) $((oy - 11)) click 1
shot popup
xdotool mousemove $((ox + 320)) $((oy + 300)) click 1   # a click beside it closes it
sleep 0.3
# The menu bar dialog with the window's menu.
xdotool key b
wait_for '^MENUBAR 1'
shot menubar
# Its item goes to the main window, which opens the version box; the bar hides.
xdotool mousemove $((ox + 450)) $((oy + 33)) click 1
for _ in $(seq 1 100); do [ "$(grep -c '^COMMAND 40015' "$log")" -ge 2 ] && break; sleep 0.05; done
[ "$(grep -c '^COMMAND 40015' "$log")" == 2 ] || fail "the bar's item did not reach the window once"
wait_count '^OPEN 115 ' 3
xdotool key Escape
wait_count '^END 115 1003$' 2
xdotool key b
wait_for '^MENUBAR 0'
kill $pid
wait $pid 2>/dev/null
echo "PASS"
