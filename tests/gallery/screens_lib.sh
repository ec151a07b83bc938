# Shared by the Xvfb scripts of the extra screens. Source it after setting root (a
# scratch folder), shots (the screenshot folder) and audio (the disk audio file).

shot() { import -window root "$shots/$1.png"; }
pixel() { convert "$shots/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
# differ A B [GEOMETRY]: how many pixels differ (in the region when given).
differ() {
    if [ $# -ge 3 ]; then
        convert "$shots/$1.png" -crop "$3" +repage "$root/a.png"
        convert "$shots/$2.png" -crop "$3" +repage "$root/b.png"
    else
        cp "$shots/$1.png" "$root/a.png"
        cp "$shots/$2.png" "$root/b.png"
    fi
    compare -metric AE "$root/a.png" "$root/b.png" null: 2>&1 | cut -d' ' -f1
}
fail() { echo "FAIL: $1"; cat "$root/out.txt"; kill -9 $pid 2>/dev/null; exit 1; }
# settle NAME PREVIOUS MESSAGE: waits until the screen differs from PREVIOUS and then
# holds still (a fade has ended), and keeps that screenshot as NAME.
settle() {
    local n=0 last=""
    while :; do
        sleep 0.3
        shot "$1"
        if [ "$(differ "$1" "$2")" -gt 1000 ] 2>/dev/null; then
            [ -n "$last" ] && [ "$(differ "$1" "$last")" -eq 0 ] 2>/dev/null && return 0
            cp "$shots/$1.png" "$shots/$1-prev.png"
            last="$1-prev"
        fi
        n=$((n + 1))
        [ $n -lt 30 ] || fail "$3"
    done
}
# changed NAME PREVIOUS MESSAGE: waits until the screen differs from PREVIOUS, lets
# the fade end and keeps that screenshot (for a picture that goes on moving).
changed() {
    local n=0
    while :; do
        sleep 0.2
        shot "$1"
        [ "$(differ "$1" "$2")" -gt 1000 ] 2>/dev/null && break
        n=$((n + 1))
        [ $n -lt 40 ] || fail "$3"
    done
    sleep 0.6
    shot "$1"
}
click() { xdotool mousemove "$1" "$2" click 1; }
# back_to NAME REFERENCE GEOMETRY ACTION MESSAGE: does ACTION (a shell command) about
# every second until the region of the screen equals that of REFERENCE again and holds
# still; the screenshot is kept as NAME.
back_to() {
    local n=0
    while :; do
        sleep 0.6
        shot "$1"
        if [ "$(differ "$1" "$2" "$3")" -lt 50 ] 2>/dev/null; then
            sleep 0.8
            shot "$1"
            [ "$(differ "$1" "$2" "$3")" -lt 50 ] 2>/dev/null && return 0
        fi
        [ -n "$4" ] && eval "$4"
        n=$((n + 1))
        [ $n -lt 60 ] || fail "$5"
    done
}
# The largest sample value played after byte offset $1 (16-bit stereo).
loudest() {
    od -An -t d2 -v -j "$1" "$audio" | awk '{for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v }} END { print m + 0 }'
}
audio_size() { stat -c %s "$audio" 2>/dev/null || echo 0; }
# start_game PROGRAM: starts it with the disk audio driver and an instance-guard name
# of this run's own (a run from another build at the same time is no second
# instance), then waits for the logo and clicks past it; the title is kept as "title".
start_game() {
    export KRS_LOCK_PREFIX="${KRS_LOCK_PREFIX:-krs-screens-xvfb-}$$-"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$audio "$1" > "$root/out.txt" 2>&1 &
    pid=$!
    local n=0
    while :; do
        sleep 0.3
        shot logo
        [ "$(pixel logo 5 5)" = "FFFFFF" ] && [ "$(pixel logo 200 160)" != "FFFFFF" ] && break
        n=$((n + 1))
        [ $n -lt 20 ] || fail "no logo on the screen"
    done
    click 600 400
    settle title logo "no title"
}
# end_game X Y: clicks the end button there; the program must end with code 0.
end_game() {
    click "$1" "$2"
    local n=0
    while kill -0 $pid 2>/dev/null; do
        sleep 0.2
        n=$((n + 1))
        [ $n -lt 50 ] || fail "the end button did not end the program"
    done
    wait $pid
    local rc=$?
    [ $rc -eq 0 ] || fail "exit code $rc"
}
# seen_in LIST ID: whether a number is in a krdata list ("7010,7090-7099").
seen_in() {
    echo "$1" | tr ',' '\n' | awk -v id="$2" -F- '{ lo = $1; hi = NF > 1 ? $2 : $1; if (id >= lo && id <= hi) f = 1 } END { exit f ? 0 : 1 }'
}
# marks KRDATA FILE KEY: the list that sysinfo prints for KEY (cg, read, ...).
marks() { "$1" sysinfo "$2" | sed -n "s/^$3=//p"; }
