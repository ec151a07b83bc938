#!/bin/bash
# Drives sequence_demo through the extended edition's own four endings on the X server
# xvfb-run started, with real X input, on fresh sample data, and keeps screenshots.
# Args: demo binary, krsample, krdata, output folder, the extended edition's program.
#
# ft at the end of the stand-in story: the drifting pictures on white, a right click
# into part two (white, then dark red, then the first poem), a second click ends it,
# the system file is rewritten with the story's flag merged and the logo follows.
# sz true the same way (dark blue), sz good replayed (dark brown, back to the
# appreciation stand-in), nj after the windowed story (wallpaper 6 written first, the
# windowed story 1042 after it). Then the program itself: the title's second start,
# clicks through the story to its first ending caption, ft plays, and the title after
# it shows the button that ending 5 unlocks; with the complete profile, the
# appreciation screen's sz true replays its scene, sz true follows, and two clicks
# bring the appreciation screen back.
set -u
demo=$1 krsample=$2 krdata=$3 out=$4 program=$5
rm -rf "$out"
mkdir -p "$out"
source "$(dirname "${BASH_SOURCE[0]}")/../common/xvfb_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/sequences_lib.sh"
root=$(mktemp -d /tmp/krs-ext-endings-xvfb-XXXXXX)
# A program left by a failed step is ended with the script.
trap '[[ -n ${pid:-} ]] && kill $pid 2>/dev/null; rm -rf "$root"' EXIT
"$krsample" "$root" > /dev/null || { echo "FAIL: krsample"; exit 1; }
cd "$root/Selv_fun" || exit 1
arc=Graphic2.arc
export SDL_DISKAUDIOFILE=/dev/null
sysfile=Save2/Selv_fun.sav

# colour_is SHOT X Y RRGGBB: the client pixel has that colour.
colour_is() {
  local c
  c=$(pixel "$1" "$2" "$3")
  [[ $c == "$4" ]] || fail "$1: pixel ($2, $3) is $c, not $4"
}
# inside_differs A B: the drifting pictures' region of two screenshots differs.
inside_differs() {
  convert "$out/$1.png" -crop 560x400+$((ox + 40))+$((oy + 40)) +repage "$out/$1_in.png"
  convert "$out/$2.png" -crop 560x400+$((ox + 40))+$((oy + 40)) +repage "$out/$2_in.png"
  local n
  n=$(compare -metric AE "$out/$1_in.png" "$out/$2_in.png" null: 2>&1 | cut -d' ' -f1)
  [[ ${n:-0} -gt 1000 ]] || fail "the pictures did not move between $1 and $2 ($n pixels changed)"
}
# not_white SHOT: something other than white inside the pictures' region.
not_white() {
  local mean
  mean=$(convert "$out/$1.png" -crop 480x360+$((ox + 80))+$((oy + 60)) +repage -colorspace gray \
         -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m < 0.98) }' || fail "$1 is white where the pictures drift (mean $mean)"
}
# part_two SHOT_PREFIX COLOUR STEP_POEM STEP_AFTER POEM: after a click into part two,
# the plain colour once its fade has ended (the first poem's cross-fade follows at
# once, and leaves the colour outside its figure), then the poem over it when its
# fade has ended: the poem where it is opaque, the colour outside.
part_two() {
  wait_long "^STEP $3 " 15
  shot "$1_colour"
  colour_is "$1_colour" 5 5 "$2"
  colour_is "$1_colour" 630 470 "$2"
  wait_long "^STEP $4 " 10
  shot "$1_poem"
  region_same "$1_poem" "$5" 388x348+126+66
  colour_is "$1_poem" 5 5 "$2"
  colour_is "$1_poem" 630 470 "$2"
}
# sysinfo_has KEY NUMBER: the system file's list for KEY holds the number.
sysinfo_has() {
  "$krdata" sysinfo "$sysfile" | sed -n "s/^$1=//p" | tr ',' '\n' |
    awk -v id="$2" -F- '{ lo = $1; hi = NF > 1 ? $2 : $1; if (id >= lo && id <= hi) f = 1 } END { exit f ? 0 : 1 }'
}
finish() {
  kill -TERM $pid
  wait $pid || fail "demo exit code $?"
}

# ---- ft, at the end of the story ---------------------------------------------------
xvfb_start "$out/log_ft.txt" "$out/stderr_ft.txt" "$demo" ext ft
wait_for '^TASK 16 0'
wait_for '^TASK 3 15'
wait_long '^STEP 2 ' 10
sysinfo_has pflags 155 && fail "flag 155 persistent before the ending"
leave_full_screen ft_window
sleep 1.5  # the first frame is due 1.4 s into the song
shot ft_drift1
sleep 2
shot ft_drift2
grep -q '^STEP 3 ' "$log" && fail "the drift ended early"
colour_is ft_drift1 5 5 FFFFFF
colour_is ft_drift2 5 5 FFFFFF
not_white ft_drift2
inside_differs ft_drift1 ft_drift2
xdotool mousemove $((ox + 320)) $((oy + 240)) click 3
wait_for '^STEP 50 '
wait_long '^STEP 52 ' 5
shot ft_white
colour_is ft_white 5 5 FFFFFF
colour_is ft_white 320 240 FFFFFF
part_two ft 8A233E 53 54 f_ed_ft_poem_01.cgf
grep -q '^STEP 3 ' "$log" && fail "part one was not skipped"
xdotool click 3
wait_for '^END 3'
wait_for '^TASK 1 0'
wait_count '^TASK 5 0' 2
sysinfo_has pflags 155 || fail "the story's flag was not merged into the system file"
sysinfo_has endings 5 || fail "ending 5 is not in the system file"
finish

# play_sz NAME TASK COLOUR POEM [replay]: sz true or sz good: the first picture from
# black, a click into part two (song 48, the white fade; no step of part one between),
# the colour and the first poem, a second click ends it.
play_sz() {
  xvfb_start "$out/log_$1.txt" "$out/stderr_$1.txt" "$demo" ext "$1" ${5:-}
  wait_for "^TASK $2\$"
  wait_long '^STEP 2 ' 10
  leave_full_screen "$1_window"
  # Step 3 is reached when i1's cross-fade (step 2, from 5498) has ended.
  wait_long '^STEP 3 ' 10
  shot "$1_i1"
  same_as "$1_i1" f_ed_sz_i1.cgf 0 0
  xdotool mousemove $((ox + 320)) $((oy + 240)) click 3
  wait_for '^STEP 47 '
  part_two "$1" "$3" 50 51 "$4"
  grep -q '^STEP \(1[0-9]\|2[0-9]\|3[0-9]\|4[0-6]\) ' "$log" && fail "part one was not skipped"
  xdotool click 3
  wait_for "^END ${2%% *}"
}

# ---- sz true, at the end of the story; sz good, replayed -----------------------------
play_sz sztrue "3 13" 273973 f_ed_sz_poem_t01.cgf
wait_for '^TASK 1 0'
sysinfo_has pflags 153 || fail "the story's flag was not merged into the system file"
finish
play_sz szgood "4 14" 3D322E f_ed_sz_poem_h01.cgf replay
grep -q '^TASK 18 0' "$log" || fail "sz good was not replayed"
wait_count '^TASK 11 0' 2
finish

# ---- nj, after the windowed story ------------------------------------------------------
rm -rf 赠送壁纸
xvfb_start "$out/log_nj.txt" "$out/stderr_nj.txt" "$demo" ext nj
wait_for '^TASK 20 0'
wait_for '^TASK 22 0'
wait_for '^TASK 21 16'
# Written before nj was made.
walls=(赠送壁纸/*_640.bmp 赠送壁纸/*1024.bmp)
[[ ${#walls[@]} == 2 && -s ${walls[0]} && -s ${walls[1]} ]] || fail "wallpaper 6 was not written: ${walls[*]}"
[[ $(identify -format '%wx%h' "${walls[0]}") == 640x480 ]] || fail "${walls[0]} is not 640x480"
[[ $(identify -format '%wx%h' "${walls[1]}") == 1024x768 ]] || fail "${walls[1]} is not 1024x768"
wait_long '^STEP 2 ' 10
leave_full_screen nj_window
# Step 6 follows i6's cross-fade (step 5, from 22698): ft's picture, which nj borrows.
wait_long '^STEP 6 ' 30
shot nj_i6
same_as nj_i6 f_ed_ft_i6.cgf 0 0
xdotool mousemove $((ox + 320)) $((oy + 240)) click 3
wait_for '^END 21'
wait_count '^TASK 22 0' 2
grep -q '^STEP 7 ' "$log" && fail "nj went on after the click"
finish

# skip_to_colour SHOT RRGGBB: a right click into part two, then its colour in the corner.
skip_to_colour() {
  xdotool click 3
  for _ in $(seq 1 40); do
    sleep 0.3
    shot "$1"
    [[ $(pixel "$1" 5 5) == "$2" ]] && break
  done
  colour_is "$1" 5 5 "$2"
}

# start_program NAME: the program in a window, past its logo, on the title (NAME_title).
start_program() {
  xvfb_start "$out/log_$1.txt" "$out/stderr_$1.txt" "$program"
  for _ in $(seq 1 50); do
    sleep 0.2
    xdotool search --name Selvanor > /dev/null 2>&1 && break
  done
  leave_full_screen "$1_window"
  xdotool mousemove $((ox + 300)) $((oy + 200)) click 1  # the logo
  for _ in $(seq 1 30); do
    sleep 0.3
    shot "$1_title"
    [[ $(pixel "$1_title" 5 5) != FFFFFF ]] && break
  done
  sleep 1.5  # the title's fade-in
  shot "$1_title"
}

# ---- ft in the program: the F route to its first caption ---------------------------------
rm -rf Save2  # a first start: the demo runs above saw ending 5
start_program game
xdotool mousemove $((ox + 90)) $((oy + 84)) click 1  # the second start: the F route
sleep 1.5
# Clicks go on through the messages; the route's last one is a choice whose first
# caption (ending 5) stands at y = 80 to 119.
found=0
for n in $(seq 1 80); do
  xdotool mousemove $((ox + 320)) $((oy + 100)) click 1
  sleep 0.4
  shot game_play
  if [[ $(pixel game_play 5 5) == FFFFFF && $(pixel game_play 630 470) == FFFFFF ]]; then
    sleep 2.5  # into the drift
    shot game_ft_drift
    not_white game_ft_drift
    found=1
    break
  fi
done
(( found )) || fail "the story did not lead to ft"
echo "ft after $n clicks in the story"
skip_to_colour game_ft_part_two 8A233E
xdotool click 3
# The logo (white), then the title again.
for _ in $(seq 1 40); do
  sleep 0.3
  shot game_after
  [[ $(pixel game_after 5 5) != FFFFFF && $(pixel game_after 5 5) != 8A233E ]] && break
  xdotool mousemove $((ox + 300)) $((oy + 200)) click 1  # past the logo
done
sleep 1.5
shot game_title2
# title_region NAME X Y: a 126 x 36 button place of both title screenshots.
title_region() {
  convert "$out/game_title.png" -crop 126x36+$((ox + $2))+$((oy + $3)) +repage "$out/title_$1.png"
  convert "$out/game_title2.png" -crop 126x36+$((ox + $2))+$((oy + $3)) +repage "$out/title2_$1.png"
  compare -metric AE "$out/title_$1.png" "$out/title2_$1.png" null: 2>&1 | cut -d' ' -f1
}
[[ $(title_region f 27 66) == 0 ]] || fail "no title after ft"
[[ $(title_region o 27 144) -gt 500 ]] || fail "the button that ending 5 unlocks is not on the title"
sysinfo_has endings 5 || fail "ending 5 is not in the system file"
finish

# ---- sz true replayed from the appreciation screen -----------------------------------
"$(dirname "${BASH_SOURCE[0]}")/../../scripts/use-profile" "$root" Selv_fun complete > /dev/null ||
  fail "no complete profile"
start_program appre
xdotool mousemove $((ox + 554)) $((oy + 84)) click 1  # the appreciation screen
sleep 2.5
xdotool mousemove $((ox + 620)) $((oy + 20))
sleep 0.5
shot appre
# sz true's button (id 24, replay 990), the first heroine line.
xdotool mousemove $((ox + 540)) $((oy + 356)) click 1
found=0
for _ in $(seq 1 60); do
  sleep 0.4
  shot appre_replay
  if looks_like appre_replay f_ed_sz_i1.cgf 0 0; then found=1; break; fi
  xdotool mousemove $((ox + 320)) $((oy + 240)) click 1  # through the replayed scene
done
(( found )) || fail "the replay did not lead to sz true's first picture"
skip_to_colour appre_part_two 273973
xdotool click 3
# The music faded out, then the appreciation screen as it was.
found=0
for _ in $(seq 1 40); do
  sleep 0.4
  shot appre_again
  convert "$out/appre.png" -crop 640x480+$ox+$oy +repage "$out/appre_client.png"
  convert "$out/appre_again.png" -crop 640x480+$ox+$oy +repage "$out/appre_again_client.png"
  n=$(compare -metric AE "$out/appre_client.png" "$out/appre_again_client.png" null: 2>&1 | cut -d' ' -f1)
  [[ $n =~ ^[0-9]+$ && $n -lt 50 ]] && { found=1; break; }
done
(( found )) || fail "sz true did not go back to the appreciation screen"
finish
echo "PASS"
