#!/bin/bash
# main_extras_on_xvfb.sh KRSAMPLE PROGRAM KRDATA: the main game on the sample data
# with every item held, some pictures seen and scenario 37 read, driven with real X
# input on a 640 x 480 virtual display: title -> gallery categories -> the first
# category, page 2 -> thumbnail 6 (two of its seven pictures seen, the second 600 rows
# tall) -> back to the page and the categories -> title -> item viewer (the pointer on
# an item shows it in the panel, off it clears it) -> title -> music room: a track
# plays (through SDL's disk audio driver: not silent), lit; stop -> return -> end.
# The seen marks the run wrote are read back with krdata sysinfo. Screenshots land in $KRS_SHOT_DIR.
set -u
krsample=$1 program=$2 krdata=$3
here=$(dirname "$(readlink -f "$0")")
root=$(mktemp -d /tmp/krs-main-extras-xvfb-XXXXXX)
trap 'rm -rf "$root"' EXIT
shots=${KRS_SHOT_DIR:-$root}
mkdir -p "$shots"
"$krsample" "$root" > /dev/null || { echo "krsample failed"; exit 1; }
game=$root/Selvanor
save=$game/Save/Selvanor.sav
mkdir -p "$game/Save"
"$krdata" sysfile main "$save" pflags=1-10 cg=2000,2300,2431,2433,2600-2601 read=37 > /dev/null ||
    { echo "krdata sysfile failed"; exit 1; }
cd "$game" || exit 1
audio=$root/audio.raw
. "$here/screens_lib.sh"

start_game "$program"
# Items held: the column of buttons, the gallery's and the music room's among them.
bg=$(pixel title 600 300)
for at in "158 398" "414 394" "414 418"; do
    set -- $at
    [ "$(pixel title "$1" "$2")" != "$bg" ] || fail "no title button at $at"
done

# Gallery: the categories, the first of them, its page 2.
click 440 394
settle categories title "no category screen"
click 180 240
settle page1 categories "no page screen"
click 420 445
settle page2 page1 "next did not page"
pagebg=$(pixel page2 5 5)
[ "$pagebg" != "$(pixel page1 5 5)" ] || fail "page 2 has page 1's background"
[ "$(pixel page2 450 250)" != "$pagebg" ] || fail "thumbnail 6 is not open"
[ "$(pixel page2 330 80)" = "$pagebg" ] || fail "thumbnail 1 of page 2 opens with nothing of it seen"
# Thumbnail 6: 2431, then 2433, 600 rows tall (it scrolls 120 rows up and back).
click 490 270
settle view2431 page2 "the viewer did not open"
click 320 240
changed view2433 view2431 "no second picture"
sleep 0.3
shot scroll-a
sleep 0.4
shot scroll-b
[ "$(differ scroll-a scroll-b)" -gt 1000 ] || fail "the tall picture does not scroll by itself"
xdotool mousemove 320 240 click 3
settle page2-again scroll-b "a right click did not leave the viewer"
[ "$(pixel page2-again 5 5)" = "$pagebg" ] || fail "the page screen did not keep page 2"
xdotool mousemove 600 300 click 3
settle categories-again page2-again "a right click did not leave the page screen"
click 320 445
settle title-2 categories-again "return did not lead to the title"

# Item viewer: ten thumbnails; the pointer on item 3 shows its picture and comment.
click 190 398
settle items title-2 "no item viewer"
ibg=$(pixel items 600 20)
for n in 1 2 3 4 5 6 7 8 9 10; do
    x=$((32 + 119 * ((n - 1) % 5) + 20)) y=$([ $n -le 5 ] && echo 116 || echo 204)
    [ "$(pixel items $x $y)" != "$ibg" ] || fail "no thumbnail of item $n"
done
xdotool mousemove 300 120
sleep 0.5
shot item3
[ "$(differ items item3 536x112+32+296)" -gt 5000 ] || fail "pointing at item 3 shows nothing in the panel"
xdotool mousemove 600 20
sleep 0.5
shot item-off
[ "$(differ items item-off 536x112+32+296)" -eq 0 ] || fail "the panel is not cleared"
xdotool click 3
settle title-3 item-off "a right click did not leave the item viewer"

# Music room: silent until a track is clicked; track 5 plays and shows its hover picture.
click 440 418
settle room title-3 "no music room"
quiet_from=$(audio_size)
sleep 0.6
[ "$(loudest "$quiet_from")" -lt 200 ] || fail "the music room is not silent before a track is chosen"
heard_from=$(audio_size)
click 120 195
sleep 1.2
shot track5
xdotool mousemove 600 20
sleep 0.4
shot track5-away
loud=$(loudest "$heard_from")
[ "$loud" -gt 1000 ] || fail "track 5 is not heard (largest sample $loud)"
[ "$(differ room track5-away 170x24+56+184)" -gt 500 ] || fail "track 5 is not lit while it plays"
click 393 445
sleep 0.5
xdotool mousemove 600 20
sleep 0.4
shot stopped
stopped_from=$(audio_size)
sleep 0.6
[ "$(loudest "$stopped_from")" -lt 200 ] || fail "stop did not stop the music"
[ "$(differ room stopped 170x24+56+184)" -eq 0 ] || fail "track 5 did not return to its normal picture"
click 285 445
settle title-4 stopped "return did not lead to the title"

end_game 190 438
seen=$(marks "$krdata" "$save" cg) || fail "the system file does not read"
for id in 2740 2431 2433; do seen_in "$seen" $id || fail "picture $id is not marked seen: cg=$seen"; done
seen_in "$seen" 2432 && fail "picture 2432 is marked seen: cg=$seen"
echo "main gallery, viewer, item viewer and music room ran in the real window (largest sample $loud)"
