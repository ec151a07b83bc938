#!/bin/bash
# Drives sequence_demo on the X server xvfb-run started, with real X input, in both
# games on fresh sample data, and keeps screenshots of each step.
# Args: demo binary, krsample, krdata, output folder.
#
# Extended edition: F4 leaves full screen, A and O take the stand-ins' road to the
# opening; its pictures at two cues equal the pictures in the archive; the settings
# menu is greyed while it plays; a right click ends it with the song faded out (read
# from SDL's disk audio output) and the appreciation stand-in follows.
# Main game: the opening is the first screen and shows the same pictures.
set -u
demo=$1 krsample=$2 krdata=$3 out=$4
rm -rf "$out"
mkdir -p "$out"
source "$(dirname "${BASH_SOURCE[0]}")/../common/xvfb_lib.sh"
root=$(mktemp -d /tmp/krs-sequences-xvfb-XXXXXX)
trap 'rm -rf "$root"' EXIT
"$krsample" "$root" > /dev/null || { echo "FAIL: krsample"; exit 1; }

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
  "$krdata" extract Graphic.arc "$2" "$out/$name.cgf" > /dev/null || fail "no $2 in the archive"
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
origin() { read -r _ ox oy < <(grep '^ORIGIN\|^READY' "$log" | tail -1); }

# ---- Selv_fun ----------------------------------------------------------------------
cd "$root/Selv_fun" || exit 1
export SDL_DISKAUDIOFILE="$out/audio_ext.raw"
xvfb_start "$out/log_ext.txt" "$out/stderr_ext.txt" "$demo" ext
wait_for '^READY'
wait_for '^TASK 5 0'
sleep 0.3
xdotool key F4  # to window mode, where the menu strip shows
sleep 0.8
origin
shot ext_title
xdotool key a
wait_for '^TASK 11 0'
sleep 0.3
origin
xdotool key o
wait_for '^TASK 2 0'
# Step 5 is reached when the credits' wipe (step 4, cue 4000) has ended.
wait_long '^STEP 5 ' 10
shot ext_credit1
same_as ext_credit1 prolog_credit1.cgf 80 180
# The settings item (365..400 on the strip) is greyed: its text is lighter than on
# the title.
strip=$((oy - 11))
convert "$out/ext_title.png" -crop 34x14+$((ox + 366))+$((strip - 7)) +repage -colorspace gray -format '%[fx:minima]' info: > "$out/title_item.txt"
convert "$out/ext_credit1.png" -crop 34x14+$((ox + 366))+$((strip - 7)) +repage -colorspace gray -format '%[fx:minima]' info: > "$out/opening_item.txt"
awk -v t="$(cat "$out/title_item.txt")" -v o="$(cat "$out/opening_item.txt")" 'BEGIN { exit !(t < 0.2 && o > t + 0.2) }' \
  || fail "the settings item is not greyed during the opening (title $(cat "$out/title_item.txt"), opening $(cat "$out/opening_item.txt"))"
# A click on it opens nothing.
xdotool mousemove $((ox + 382)) $strip click 1
sleep 0.4
shot ext_settings_click
xdotool key Escape
# Step 10 follows the cross-fade to the prologue background (step 9, cue 18000).
wait_long '^STEP 10 ' 20
shot ext_bg1
same_as ext_bg1 prolog_bg1.cgf 0 0
xdotool mousemove $((ox + 320)) $((oy + 240)) click 3
wait_for '^END 2'
wait_count '^TASK 11 0' 2
sleep 0.5
shot ext_after_skip
kill -TERM $pid
wait $pid || fail "demo exit code $?"

# The song played, then faded out over a few tenths of a second (not cut), then
# silence: peaks of the left channel in 50 ms blocks (44100 Hz, 16-bit stereo).
od -An -v -t d2 -w4 "$out/audio_ext.raw" | awk '
  { a = $1 < 0 ? -$1 : $1; if (a > m) m = a; if (++n == 2205) { p[b++] = m; m = 0; n = 0 } }
  END {
    top = 0; for (i = 0; i < b; i++) if (p[i] > top) top = p[i]
    if (top < 1000) { print "FAIL: no song in the audio output"; exit 1 }
    last = -1; for (i = 0; i < b; i++) if (p[i] > 0.9 * top) last = i
    song = 0; for (i = 0; i <= last; i++) if (p[i] > 0.9 * top) song++
    zero = -1; for (i = last + 1; i < b; i++) if (p[i] == 0) { zero = i; break }
    if (song < 100) { print "FAIL: the song played only " song * 50 " ms"; exit 1 }
    if (zero < 0) { print "FAIL: the song did not stop"; exit 1 }
    if (zero - last < 4) { print "FAIL: the song was cut, not faded"; exit 1 }
    for (i = zero; i < b; i++) if (p[i] != 0) { print "FAIL: sound after the fade"; exit 1 }
    printf "song %d ms, fade %d ms\n", song * 50, (zero - last) * 50
  }' > "$out/audio_ext.txt"
status=$?
cat "$out/audio_ext.txt"
[[ $status == 0 ]] || fail "$(cat "$out/audio_ext.txt")"

# ---- Selvanor ----------------------------------------------------------------------
cd "$root/Selvanor" || exit 1
export SDL_DISKAUDIOFILE="$out/audio_main.raw"
xvfb_start "$out/log_main.txt" "$out/stderr_main.txt" "$demo" main opening
wait_for '^READY'
grep -q '^TASK 2 0' "$log" || fail "the opening is not the first screen"
xdotool key F4
sleep 0.8
wait_long '^STEP 5 ' 10
ox=0 oy=0
read -r _ ox oy < <(grep '^READY' "$log")
shot main_credit1
same_as main_credit1 prolog_credit1.cgf 80 180
wait_long '^STEP 10 ' 20
shot main_bg1
same_as main_bg1 prolog_bg1.cgf 0 0
xdotool mousemove $((ox + 320)) $((oy + 240)) click 3
wait_for '^END 1'
kill -TERM $pid
wait $pid || fail "demo exit code $?"
rm -f "$out"/*.raw
echo "PASS"
