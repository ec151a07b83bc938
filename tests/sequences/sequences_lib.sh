# Shared by the Xvfb scripts of the sequences: screenshots, waits on the demo's log,
# and comparisons with the pictures of the sample's archives. Source it after
# xvfb_lib.sh, with krdata and out (the screenshot folder) set; pictures come from
# "$arc" (Graphic.arc unless set), in the game folder the script is in.

shot() { import -window root "$out/$1.png" || fail "no screenshot $1"; }
# wait_long PATTERN SECONDS: like wait_for, for cues further away.
wait_long() {
  for _ in $(seq 1 $(($2 * 20))); do
    grep -q -- "$1" "$log" && return 0
    kill -0 $pid 2>/dev/null || fail "demo ended while waiting for '$1'"
    sleep 0.05
  done
  fail "no '$1' within $2 s"
}
# same_as SHOT PICTURE X Y: the client rectangle at (X, Y) of the screenshot, the
# picture's size, equals the picture extracted from the game's archive (the sample
# data mixes formats: CGF exactly, JPEG within its decoders' rounding).
same_as() {
  local name=${2%.cgf} fuzz=0
  "$krdata" extract "${arc:-Graphic.arc}" "$2" "$out/$name.cgf" > /dev/null || fail "no $2 in the archive"
  if ! "$krdata" cgf2png "$out/$name.cgf" "$out/$name.png" > /dev/null 2>&1; then
    convert "$out/$name.cgf" "$out/$name.png" || fail "cannot read $2"
    fuzz=4%
  fi
  local size
  size=$(identify -format '%wx%h' "$out/$name.png")
  convert "$out/$1.png" -crop "${size}+$((ox + $3))+$((oy + $4))" +repage "$out/$1_crop.png"
  local diff
  diff=$(compare -metric AE -fuzz $fuzz "$out/$1_crop.png" "$out/$name.png" null: 2>&1 | cut -d' ' -f1)
  [[ "$diff" == 0 ]] || fail "$1 differs from $2 in $diff pixels"
}
# looks_like: the same test without failing.
looks_like() { ( fail() { exit 1; }; same_as "$@" ) > /dev/null 2>&1; }
origin() { read -r _ ox oy < <(grep '^ORIGIN\|^READY' "$log" | tail -1); }
# window_origin: the client origin from the window itself (the game area is the
# window's last 480 rows, under the menu strip), wherever leaving full screen put it;
# sets width to the window's width.
window_origin() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool search --name Selvanor getwindowgeometry --shell 2>/dev/null | head -6)"
  [[ -n ${HEIGHT:-} ]] || fail "no game window"
  ox=$X oy=$((Y + HEIGHT - 480)) width=$WIDTH
}
# leave_full_screen NAME: F4 until the window is 640 wide (whatever the game shows),
# then the client origin; the screenshot NAME shows the window.
leave_full_screen() {
  for _ in 1 2 3; do
    xdotool key F4
    # Long enough for a slow switch: a second F4 after it would go back.
    for _ in $(seq 1 40); do
      sleep 0.1
      window_origin
      [[ $width == 640 ]] && { sleep 0.3; shot "$1"; return 0; }
    done
  done
  fail "F4 did not leave full screen"
}
# to_window NAME: F4 until the game leaves full screen (the screen's corner shows
# the root window's black, not the game).
to_window() {
  for _ in 1 2 3; do
    xdotool key F4
    sleep 0.8
    shot "$1"
    [[ $(convert "$out/$1.png" -format '%[hex:p{1010,120}]' info: | cut -c1-6) == 000000 ]] && return 0
  done
  fail "F4 did not leave full screen"
}

# region_same SHOT PICTURE GEOMETRY: that part of the client area equals that part
# of the picture from the archive (CGF pictures, exact; the colours where the picture
# is opaque).
region_same() {
  local name=${2%.cgf}
  "$krdata" extract "${arc:-Graphic.arc}" "$2" "$out/$name.cgf" > /dev/null || fail "no $2 in the archive"
  "$krdata" cgf2png "$out/$name.cgf" "$out/$name.png" > /dev/null 2>&1 || convert "$out/$name.cgf" "$out/$name.png"
  local w=${3%%x*} rest=${3#*x}
  local h=${rest%%+*} x=${rest#*+}
  local y=${x#*+}
  x=${x%%+*}
  convert "$out/$1.png" -crop "${w}x${h}+$((ox + x))+$((oy + y))" +repage "$out/$1_part.png"
  convert "$out/$name.png" -alpha off -crop "${w}x${h}+${x}+${y}" +repage "$out/${name}_part.png"
  local diff
  diff=$(compare -metric AE -fuzz 4% "$out/$1_part.png" "$out/${name}_part.png" null: 2>&1 | cut -d' ' -f1)
  [[ "$diff" == 0 ]] || fail "$1 differs from $2 in $3 by $diff pixels"
}
# pixel SHOT X Y: the colour at a client point, RRGGBB.
pixel() { convert "$out/$1.png" -format "%[hex:p{$((ox + $2)),$((oy + $3))}]" info: | cut -c1-6; }
