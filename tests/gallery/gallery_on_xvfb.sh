#!/bin/bash
# gallery_on_xvfb.sh KRSAMPLE PROGRAM KRDATA: the extended edition on the sample data
# with every ending seen and some pictures seen, driven with real X input on a
# 640 x 480 virtual display: title -> gallery (only the open thumbnails) -> the ten
# pictures of thumbnail 10, the tall ones scrolling by themselves, then by the pointer
# and the wheel -> back -> page 3 -> thumbnail 5 -> back to the title -> music room:
# a track plays (through SDL's disk audio driver: not silent), up, play, stop -> back
# -> end. The seen marks the run wrote are read back with krdata sysinfo. Then once more
# with the sample's complete profile: every thumbnail of page 1 shows.
# Screenshots land in $KRS_SHOT_DIR when that is set.
set -u
krsample=$1 program=$2 krdata=$3
here=$(dirname "$(readlink -f "$0")")
root=$(mktemp -d /tmp/krs-gallery-xvfb-XXXXXX)
trap 'rm -rf "$root"' EXIT
shots=${KRS_SHOT_DIR:-$root}
mkdir -p "$shots"
"$krsample" "$root" > /dev/null || { echo "krsample failed"; exit 1; }
game=$root/Selv_fun
# Slot 2 partly seen (7011 not), slot 10 fully (7095 to 7099 are 720 rows tall),
# slot 15, page 2 slots 1 to 4, page 3 slots 1 and 5. The title marks 7220 itself.
save=$game/Save2/Selv_fun.sav
mkdir -p "$game/Save2"
"$krdata" sysfile ext "$save" endings=1-5 cg=7010,7012,7090-7099,7130,7230-7233,7900,7904 > /dev/null ||
    { echo "krdata sysfile failed"; exit 1; }
cd "$game" || exit 1

audio=$root/audio.raw
. "$here/screens_lib.sh"

start_game "$program"
# With every ending seen the title shows all ten buttons, the gallery's among them.
[ "$(differ title logo 126x36+361+27)" -gt 500 ] || fail "no gallery button"

# Gallery page 1: only the thumbnails of slots 2, 10, 14 (the title's picture) and 15.
click 420 45
settle gallery1 title "no gallery"
bg=$(pixel gallery1 630 200)
for slot in "48 384" "128 324" "48 264" "208 144" "512 168"; do  # slots 1, 3, 4, 13, 23
    set -- $slot
    [ "$(pixel gallery1 $(($1 + 30)) $(($2 + 20)))" = "$bg" ] || fail "a closed thumbnail at $1,$2 shows"
done
for slot in "48 324" "288 204" "288 144" "352 348"; do  # slots 2, 10, 14, 15
    set -- $slot
    [ "$(pixel gallery1 $(($1 + 30)) $(($2 + 20)))" != "$bg" ] || fail "the open thumbnail at $1,$2 is missing"
done

# Thumbnail 10: the ten pictures 7090 to 7099 in turn.
click 320 225
settle view7090 gallery1 "the viewer did not open"
prev=view7090
for id in 7091 7092 7093 7094; do
    click 320 240
    settle "view$id" "$prev" "no picture $id"
    prev=view$id
done
# 7095 is 720 rows tall: its bottom first, then the automatic scroll (3.5 s up and down).
click 320 240
changed view7095 view7094 "no picture 7095"
shot scroll-a
sleep 0.5
shot scroll-b
[ "$(differ scroll-a scroll-b)" -gt 1000 ] || fail "the tall picture does not scroll by itself"
# About 3.5 s (160 steps of 22 ms); a loaded machine runs fewer frames.
sleep 3
n=0
while :; do
    shot scroll-end
    sleep 0.5
    shot scroll-end2
    [ "$(differ scroll-end scroll-end2)" -eq 0 ] && break
    n=$((n + 1))
    [ $n -lt 20 ] || fail "the automatic scroll does not stop"
done
[ "$(differ scroll-b scroll-end)" -gt 1000 ] || fail "the automatic scroll did not come back down"
# 7096: a click during the automatic scroll stops it; the pointer at the top edge then
# scrolls by hand, and the wheel down brings it back.
click 320 240
changed view7096 scroll-end2 "no picture 7096"
click 320 240
sleep 0.3
shot hand-0
sleep 0.5
shot hand-1
[ "$(differ hand-0 hand-1)" -eq 0 ] || fail "the click did not stop the automatic scroll"
xdotool mousemove 320 10
sleep 0.8
shot hand-up
[ "$(differ hand-1 hand-up)" -gt 1000 ] || fail "the pointer at the top edge does not scroll"
xdotool mousemove 320 240
sleep 0.3
shot hand-still-a
sleep 0.4
shot hand-still-b
[ "$(differ hand-still-a hand-still-b)" -eq 0 ] || fail "the pointer in the middle still scrolls"
xdotool click 5 click 5 click 5
sleep 1
shot wheel-down
[ "$(differ hand-still-b wheel-down)" -gt 1000 ] || fail "the wheel does not scroll"
# The rest of the list (each stopped after it came in), then the end of the list
# returns to the same gallery page.
prev=wheel-down
for id in 7097 7098 7099; do
    click 320 240
    changed "view$id" "$prev" "no picture $id"
    click 320 240
    sleep 0.3
    shot "view$id"
    prev=view$id
done
click 320 240
settle gallery1-again "$prev" "the end of the list did not return to the gallery"
[ "$(pixel gallery1-again 630 200)" = "$bg" ] || fail "the gallery did not come back on page 1"
[ "$(pixel gallery1-again 78 344)" = "$(pixel gallery1 78 344)" ] || fail "thumbnail 2 is not there again"

# Next twice: page 3; its thumbnail 5 (seen 7904) shows picture 7304.
xdotool mousemove 420 445
sleep 0.3
click 420 445
settle gallery2 gallery1-again "next did not page"
click 420 445
settle gallery3 gallery2 "next did not page again"
click 430 200
settle view7304 gallery3 "thumbnail 5 of page 3 did not open"
xdotool click 3
settle gallery3-again view7304 "a right click did not leave the viewer"
bg3=$(pixel gallery3 630 200)
[ "$bg3" != "$bg" ] || fail "page 3 has the background of page 1"
[ "$(pixel gallery3-again 630 200)" = "$bg3" ] || fail "the gallery did not keep page 3"
xdotool mousemove 600 300 click 3
settle title-again gallery3-again "a right click did not leave the gallery"

# Music room: the title music fades out first (2 s), the room is silent.
click 550 45
settle room title-again "no music room"
sleep 0.5
quiet_from=$(audio_size)
sleep 0.6
[ "$(loudest "$quiet_from")" -lt 200 ] || fail "the music room is not silent before a track is chosen"
heard_from=$(audio_size)
click 230 305  # track 3
sleep 1.2
shot track3
loud=$(loudest "$heard_from")
[ "$loud" -gt 1000 ] || fail "track 3 is not heard (largest sample $loud)"
[ "$(differ room track3 640x40+0+144)" -gt 1000 ] || fail "no title strip for track 3"
[ "$(differ room track3 220x26+124+292)" -gt 500 ] || fail "track 3 is not lit"
click 214 208  # up: track 4 selected, lit
sleep 0.4
shot up
[ "$(differ track3 up 220x26+148+320)" -gt 500 ] || fail "up did not light track 4"
click 166 208  # play: track 4 plays, its strip; track 3 plain again
sleep 0.4
shot play
[ "$(differ track3 play 640x40+0+144)" -gt 1000 ] || fail "play did not change the strip"
[ "$(differ room play 220x26+124+292)" -lt 100 ] || fail "track 3 is not plain again"
click 118 208  # stop
sleep 0.4
shot stop
[ "$(differ room stop 640x40+0+144)" -eq 0 ] || fail "stop did not clear the strip"
stopped_from=$(audio_size)
sleep 0.6
[ "$(loudest "$stopped_from")" -lt 200 ] || fail "stop did not stop the music"
xdotool mousemove 600 300 click 3
settle title-last stop "a right click did not leave the music room"

# The end button; the system file keeps the marks (7220 from the title, 7304 from the viewer).
end_game 100 200
seen=$(marks "$krdata" "$save" cg) || fail "the system file does not read"
for id in 7220 7304 7010 7095; do seen_in "$seen" $id || fail "picture $id is not marked seen: cg=$seen"; done
seen_in "$seen" 7011 && fail "picture 7011 is marked seen: cg=$seen"

# The complete profile: every picture seen, so page 1 shows all 23 thumbnails.
"$here/../../scripts/use-profile" "$root" Selv_fun complete > /dev/null || fail "use-profile failed"
: > "$audio"
start_game "$program"
click 420 45
settle complete1 title "no gallery with the complete profile"
cbg=$(pixel complete1 630 200)
for slot in "48 384" "48 324" "128 324" "48 264" "128 264" "208 264" "48 204" "128 204" "208 204" "288 204" \
    "48 144" "128 144" "208 144" "288 144" "352 348" "432 348" "512 348" "352 288" "432 288" "512 288" \
    "432 228" "512 228" "512 168"; do
    set -- $slot
    [ "$(pixel complete1 $(($1 + 30)) $(($2 + 20)))" != "$cbg" ] || fail "the thumbnail at $1,$2 is missing"
done
click 80 405  # thumbnail 1: one picture
settle complete-view complete1 "thumbnail 1 did not open"
click 320 240
settle complete2 complete-view "the end of the list did not return to the gallery"
xdotool mousemove 600 300 click 3
settle complete-title complete2 "a right click did not leave the gallery"
end_game 100 200
echo "gallery, viewer and music room ran in the real window (largest sample $loud)"
