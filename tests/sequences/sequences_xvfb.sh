#!/bin/bash
# Drives sequence_demo on the X server xvfb-run started, with real X input, in both
# games on fresh sample data, and keeps screenshots of each step.
# Args: demo binary, krsample, krdata, output folder, the main game's program.
#
# In each game F4 leaves full screen and two keys take the stand-ins' road to the
# opening (the extended edition: title, appreciation; the main game: a new play's
# prologue ends); its pictures at two cues equal the pictures in the archive; the
# settings menu is greyed while it plays; a right click ends it with the song faded
# out (read from SDL's disk audio output), and the flow's next screen follows (the
# appreciation stand-in; the story going on).
set -u
demo=$1 krsample=$2 krdata=$3 out=$4 selvanor=$5
rm -rf "$out"
mkdir -p "$out"
source "$(dirname "${BASH_SOURCE[0]}")/../common/xvfb_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/sequences_lib.sh"
root=$(mktemp -d /tmp/krs-sequences-xvfb-XXXXXX)
trap 'rm -rf "$root"' EXIT
"$krsample" "$root" > /dev/null || { echo "FAIL: krsample"; exit 1; }

# check_song RAW SUMMARY fade|cut: the song played, then faded out over a few tenths
# of a second (the extended flow fades it before the next screen) or was cut (the main
# game's flow leaves it to the release), then silence: peaks of the left channel in
# 50 ms blocks (44100 Hz, 16-bit stereo).
check_song() {
  od -An -v -t d2 -w4 "$1" | awk -v want="$3" '
    { a = $1 < 0 ? -$1 : $1; if (a > m) m = a; if (++n == 2205) { p[b++] = m; m = 0; n = 0 } }
    END {
      top = 0; for (i = 0; i < b; i++) if (p[i] > top) top = p[i]
      if (top < 1000) { print "no song in the audio output"; exit 1 }
      last = -1; for (i = 0; i < b; i++) if (p[i] > 0.9 * top) last = i
      song = 0; for (i = 0; i <= last; i++) if (p[i] > 0.9 * top) song++
      zero = -1; for (i = last + 1; i < b; i++) if (p[i] == 0) { zero = i; break }
      if (song < 100) { print "the song played only " song * 50 " ms"; exit 1 }
      if (zero < 0) { print "the song did not stop"; exit 1 }
      if (want == "fade" && zero - last < 4) { print "the song was cut, not faded"; exit 1 }
      if (want == "cut" && zero - last > 2) { print "the song faded out instead of stopping"; exit 1 }
      for (i = zero; i < b; i++) if (p[i] != 0) { print "sound after the fade"; exit 1 }
      printf "song %d ms, then %d ms to silence\n", song * 50, (zero - last) * 50
    }' > "$2"
  local status=$?
  cat "$2"
  [[ $status == 0 ]] || fail "$(cat "$2")"
}

# The settings item (365..400 on the strip): its darkest pixel on a screen shot.
settings_ink() {
  convert "$out/$1.png" -crop 34x14+$((ox + 366))+$((oy - 18)) +repage -colorspace gray -format '%[fx:minima]' info:
}

# play_opening GAME MODE KEY1 ID1 KEY2 NEXT END: the road by two keys (KEY1 brings the
# screen ID1, KEY2 the opening), the opening, the skip, the screen NEXT after it and
# how the song ends (fade or cut).
play_opening() {
  local game=$1 mode=$2 key1=$3 id1=$4 key2=$5 next=$6 ending=$7
  cd "$root/$game" || exit 1
  export SDL_DISKAUDIOFILE="$out/audio_$mode.raw"
  xvfb_start "$out/log_$mode.txt" "$out/stderr_$mode.txt" "$demo" "$mode"
  wait_for '^READY'
  sleep 0.3
  xdotool key F4  # to window mode, where the menu strip shows
  sleep 0.8
  origin
  shot ${mode}_title
  xdotool key "$key1"
  wait_for "^TASK $id1 0"
  sleep 0.3
  origin
  xdotool key "$key2"
  wait_for '^TASK 2 0'
  # Step 5 is reached when the credits' wipe (step 4, cue 4000) has ended.
  wait_long '^STEP 5 ' 10
  shot ${mode}_credit1
  same_as ${mode}_credit1 prolog_credit1.cgf 80 180
  # The settings item is greyed: its text is lighter than on the title, and a click
  # on it opens nothing.
  local before after
  before=$(settings_ink ${mode}_title) after=$(settings_ink ${mode}_credit1)
  awk -v t="$before" -v o="$after" 'BEGIN { exit !(t < 0.2 && o > t + 0.2) }' \
    || fail "the settings item is not greyed during the opening (ink $before on the title, $after now)"
  xdotool mousemove $((ox + 382)) $((oy - 11)) click 1
  sleep 0.4
  shot ${mode}_settings_click
  xdotool key Escape
  # Step 10 follows the cross-fade to the prologue background (step 9, cue 18000).
  wait_long '^STEP 10 ' 20
  shot ${mode}_bg1
  same_as ${mode}_bg1 prolog_bg1.cgf 0 0
  xdotool mousemove $((ox + 320)) $((oy + 240)) click 3
  wait_for '^END 2'
  wait_count "^TASK $next 0" 2
  sleep 0.5
  shot ${mode}_after_skip
  kill -TERM $pid
  wait $pid || fail "demo exit code $?"
  check_song "$out/audio_$mode.raw" "$out/audio_$mode.txt" "$ending"
  rm -f "$out/audio_$mode.raw"
}

play_opening Selv_fun ext a 11 o 11 fade
play_opening Selvanor main n 13 e 13 cut

# ---- endings ---------------------------------------------------------------------------
# A moon staff roll replayed in the extended edition: the background beside the
# scrolling staff, the staff moving, a right click into part two (track 34) and its
# first closing picture, a second click to the last picture, then white and back.
cd "$root/Selv_fun" || exit 1
export SDL_DISKAUDIOFILE=/dev/null
xvfb_start "$out/log_hag1.txt" "$out/stderr_hag1.txt" "$demo" ext hag1
wait_for '^TASK 4 10'
wait_long '^STEP 2 ' 10
to_window hag1_window
origin
sleep 1
shot hag1_scroll1
region_same hag1_scroll1 ed_moon03.cgf 400x480+0+0
sleep 1
shot hag1_scroll2
convert "$out/hag1_scroll1.png" -crop 220x480+$((ox + 409))+$oy +repage "$out/staff1.png"
convert "$out/hag1_scroll2.png" -crop 220x480+$((ox + 409))+$oy +repage "$out/staff2.png"
moved=$(compare -metric AE "$out/staff1.png" "$out/staff2.png" null: 2>&1 | cut -d' ' -f1)
[[ ${moved:-0} -gt 100 ]] || fail "the staff did not move ($moved pixels changed)"
xdotool mousemove $((ox + 320)) $((oy + 240)) click 3
wait_for '^STEP 4 '
wait_long '^STEP 7 ' 15
shot hag1_p01
same_as hag1_p01 ed_hag1_p01.cgf 0 0
xdotool click 3
wait_long '^STEP 9 ' 5
shot hag1_p02
same_as hag1_p02 ed_hag1_p02.cgf 0 0
wait_long '^END 4' 15
wait_count '^TASK 11 0' 2
kill -TERM $pid
wait $pid || fail "demo exit code $?"

# A red-leaves roll after the main game's story, with items 3 and 10 new: skipped to
# its last picture, the first item wiped into the lower right and nothing else changed.
cd "$root/Selvanor" || exit 1
xvfb_start "$out/log_yuz3.txt" "$out/stderr_yuz3.txt" "$demo" main yuz3 items=3,10
wait_for '^TASK 3 3'
wait_long '^STEP 3 ' 10
to_window yuz3_window
origin
sleep 1
shot yuz3_scroll
region_same yuz3_scroll ed_redleaves01.cgf 360x480+280+0
xdotool mousemove $((ox + 320)) $((oy + 240)) click 3
wait_for '^STEP 5 '
sleep 1
xdotool click 3
wait_long '^STEP 10 ' 10
shot yuz3_last
same_as yuz3_last ed_yuz3_p02.cgf 0 0
sleep 6.5
shot yuz3_item
region_same yuz3_item ed_yuz3_p02.cgf 640x290+0+0
convert "$out/yuz3_item.png" -crop 181x181+$((ox + 406))+$((oy + 295)) +repage "$out/item_box.png"
convert "$out/ed_yuz3_p02.png" -crop 181x181+406+295 +repage "$out/item_box_before.png"
changed=$(compare -metric AE "$out/item_box.png" "$out/item_box_before.png" null: 2>&1 | cut -d' ' -f1)
[[ ${changed:-0} -gt 1000 ]] || fail "no item in the item box ($changed pixels changed)"
grep -q 'ed_item' "$out/stderr_yuz3.txt" && fail "an item picture is missing"
wait_long '^END 3' 20
kill -TERM $pid
wait $pid || fail "demo exit code $?"

# A picture ending replayed in the extended edition: its first picture, a click into
# part two (track 34 at once), a click to the last epilogue picture, then the close.
cd "$root/Selv_fun" || exit 1
xvfb_start "$out/log_fut1.txt" "$out/stderr_fut1.txt" "$demo" ext fut1
wait_for '^TASK 4 12'
wait_long '^STEP 2 ' 10
to_window fut1_window
origin
wait_long '^STEP 3 ' 10
shot fut1_01
same_as fut1_01 ed_fut1_01.cgf 0 0
xdotool mousemove $((ox + 320)) $((oy + 240)) click 3
wait_long '^STEP 21 ' 10
xdotool click 3
wait_long '^STEP 32 ' 10
shot fut1_p07
same_as fut1_p07 ed_fut1_p07.cgf 0 0
grep -q '^STEP 2[2-9] ' "$log" && fail "part two was not skipped"
wait_long '^END 4' 15
wait_count '^TASK 11 0' 2
kill -TERM $pid
wait $pid || fail "demo exit code $?"

# The other endings replayed: a right click per part, then the last epilogue picture
# under the item display, the close and the appreciation stand-in again.
# name, variant, parts, the item display's step, the last epilogue picture
while read -r name variant parts display last; do
  xvfb_start "$out/log_$name.txt" "$out/stderr_$name.txt" "$demo" ext "$name"
  wait_for "^TASK 4 $variant\$"
  wait_long '^STEP 2 ' 10
  to_window "${name}_window"
  origin
  for _ in $(seq 1 "$parts"); do
    xdotool mousemove $((ox + 320)) $((oy + 240)) click 3
    sleep 1.5
  done
  wait_long "^STEP $display " 15
  shot "${name}_last"
  same_as "${name}_last" "$last" 0 0
  wait_long '^END 4' 15
  wait_count '^TASK 11 0' 2
  kill -TERM $pid
  wait $pid || fail "demo exit code $?"
done <<'LIST'
yuz1 1 2 48 ed_yuz1_p06.cgf
yuz2 2 2 32 ed_yuz2_p03.cgf
yuz4 4 2 10 ed_yuz4_p02.cgf
mid1 5 2 41 ed_mid1_p06.cgf
mid2 6 2 11 ed_mid2_p03.cgf
mid3 7 3 31 ed_mid3_p03.cgf
mid4 8 2 9 ed_mid4_p02.cgf
suz1 9 2 11 ed_suz1_p03.cgf
hag2 11 2 9 ed_hag2_p02.cgf
LIST

# ---- the main game itself -------------------------------------------------------------
# A first play: the logo, the title's start button, the prologue clicked through, and
# the opening follows (in the window the demo ran in, at the same place).
cd "$root/Selvanor" || exit 1
export SDL_AUDIODRIVER=dummy
rm -rf Save
xvfb_start "$out/log_game.txt" "$out/stderr_game.txt" "$selvanor"
sleep 1.5
xdotool key F4
sleep 0.8
xdotool mousemove $((ox + 300)) $((oy + 200)) click 1  # the logo
sleep 2.5
shot game_title
xdotool mousemove $((ox + 200)) $((oy + 438)) click 1  # start
sleep 1.5
shot game_story
found=0
for _ in $(seq 1 40); do
  kill -0 $pid 2>/dev/null || fail "the game ended"
  xdotool mousemove $((ox + 320)) $((oy + 240)) click 1
  sleep 0.5
  shot game_opening
  if looks_like game_opening prolog_credit1.cgf 80 180; then found=1; break; fi
done
(( found )) || fail "the prologue did not lead to the opening"
kill -TERM $pid
wait $pid || fail "Selvanor exit code $?"
echo "PASS"
