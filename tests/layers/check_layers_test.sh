#!/bin/sh
# The tree passes the layering check, and planted wrong includes fail it with file:line and the rule.
set -u
check=$1
tree=$2
fail=0

if ! out=$("$check" "$tree"); then
    echo "FAIL: the tree breaks the layering:"; echo "$out"; fail=1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/engine/data" "$scratch/engine/core" "$scratch/engine/graphics" "$scratch/screens" \
         "$scratch/games/main" "$scratch/platform"
printf '#include "engine/data/Ok.h"\n' > "$scratch/engine/data/Ok.h"
printf '#include "engine/core/KRTask.h"\n#include "engine/app/GameApp.h"\n' > "$scratch/engine/data/Up.cpp"
printf '#include <SDL.h>\n' > "$scratch/engine/core/Sdl.cpp"
printf '#include "engine/audio/AudioManager.h"\n' > "$scratch/engine/graphics/Side.cpp"
printf '#include "minigame/MiniGame.h"\n' > "$scratch/games/main/Other.cpp"
printf '#include <SDL.h>\n#include "platform/x.h"\n' > "$scratch/platform/x.cpp"
printf '#include "sequences/StepSequence.h"\n' > "$scratch/screens/Down.cpp"

out=$("$check" "$scratch"); rc=$?
expect() {
    if ! printf '%s\n' "$out" | grep -qF -- "$1"; then echo "FAIL: missing report: $1"; fail=1; fi
}
[ $rc -eq 1 ] || { echo "FAIL: planted faults gave exit $rc"; fail=1; }
expect 'engine/data/Up.cpp:2: includes "engine/app/GameApp.h" (app); data may include itself and core config platform'
expect 'engine/core/Sdl.cpp:1: includes <SDL.h>; only platform may include system library headers'
expect 'engine/graphics/Side.cpp:1: includes "engine/audio/AudioManager.h" (audio)'
expect 'games/main/Other.cpp:1: includes "minigame/MiniGame.h" (minigame)'
lines=$(printf '%s\n' "$out" | grep -c .)
[ "$lines" -eq 4 ] || { echo "FAIL: expected 4 reports, got:"; echo "$out"; fail=1; }

[ $fail -eq 0 ] && echo "layering check: tree clean, planted faults reported"
exit $fail
