#!/bin/bash
# Drives flow_menu_demo on the X server xvfb-run started with real X input and
# keeps screenshots of each step. Args: demo binary, output folder.
set -u
demo=$1
out=$2
mkdir -p "$out"
source "$(dirname "${BASH_SOURCE[0]}")/../common/xvfb_lib.sh"
xvfb_start "$out/log.txt" "$out/stderr.txt" "$demo"
shot() { sleep 0.4; import -window root "$out/$1.png" || fail "no screenshot $1"; }

wait_for '^READY'
grep -q '^BACKEND sdl' "$log" || fail "not on the SDL backend"
read -r _ ox oy < <(grep '^READY' "$log")
strip=$((oy - 11))
focus_window 'Selvanor'
xdotool mousemove $((ox + 300)) $((oy + 300))
shot title

# On the title save is greyed (F2 does nothing) and load opens the load screen,
# which goes back to the title.
xdotool key F2
sleep 0.3
[[ $(count '^TASK 15') == 0 ]] || fail "F2 saved on the title"
xdotool key F3
wait_for '^TASK 14'
xdotool click 3
wait_for '^TASK 5'
grep -q '^KEY 11[34]' "$log" && fail "a function key reached the screen"

# The story: F2 saves, and back from the save screen the story resumes.
xdotool key S
wait_for '^TASK 16'
shot story
xdotool key F2
wait_for '^TASK 15'
xdotool click 3
wait_count '^TASK 16' 2

# The settings pop-up toggles the fast text display.
xdotool mousemove $((ox + 382)) $strip click 1
shot settings_popup
xdotool mousemove $((ox + 430)) $((oy + 80))
sleep 0.2
xdotool click 1
wait_for 'FASTTEXT 1'
xdotool mousemove $((ox + 382)) $strip click 1
shot settings_checked
xdotool key Escape
sleep 0.3

# Escape closes an open pop-up, and F1 pressed while it is open is the menu's: no
# version box, neither then nor once the menu has closed.
pixel() { convert "$out/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
shot before_popup
xdotool mousemove $((ox + 382)) $strip click 1
sleep 0.3
xdotool mousemove $((ox + 430)) $((oy + 200))
xdotool key F1
sleep 0.2
xdotool key Escape
sleep 0.6
shot after_escape
for at in "$((ox + 430)) $((oy + 80))" "$((ox + 320)) $((oy + 240))" "$((ox + 200)) $((oy + 150))"; do
    set -- $at
    [[ $(pixel after_escape "$1" "$2") == $(pixel before_popup "$1" "$2") ]] ||
        fail "the pop-up or a version box is still there at $at"
done

# Back to the title asks first: no keeps the story, yes shows the title.
xdotool mousemove $((ox + 24)) $strip click 1
sleep 0.3
xdotool mousemove $((ox + 60)) $((oy + 16))
sleep 0.2
xdotool click 1
shot confirm
xdotool key n
sleep 0.4
[[ $(count '^TASK 5') == 2 ]] || fail "a no went to the title"
xdotool mousemove $((ox + 24)) $strip click 1
sleep 0.3
xdotool mousemove $((ox + 60)) $((oy + 16))
sleep 0.2
xdotool click 1
sleep 0.4
xdotool key y
wait_count '^TASK 5' 3

# F4: full screen; the top rows bring the menu bar, the next move takes it away.
xdotool key F4
wait_for 'FULL 1 BAR 0'
sleep 0.4
xdotool mousemove 500 0
wait_for 'FULL 1 BAR 1'
shot fullscreen_bar
xdotool mousemove 500 400
wait_count 'FULL 1 BAR 0' 2
# Over the bar the pointer is the bar's: it stays. Leaving full screen while it is
# shown takes it away with full screen.
xdotool mousemove 500 0
wait_count 'FULL 1 BAR 1' 2
xdotool mousemove 60 40
sleep 0.4
[[ $(count 'FULL 1 BAR 0') == 2 ]] || fail "a move over the bar removed it"
xdotool key F4
wait_count 'FULL 0 BAR 0' 2

# F1: the version box.
xdotool key F1
shot version
xdotool key Escape
sleep 0.3

xdotool key alt+F4
wait_for '^DESTROY'
wait $pid || fail "demo exit code $?"
echo "PASS"
