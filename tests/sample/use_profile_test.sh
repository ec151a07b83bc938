#!/bin/sh
# use_profile_test.sh SCRIPT: the profile copy of `make play PROFILE=...` on a fake
# sample folder: the player's own system file is kept as .bak (and stays so when the
# same profile is put in place again), the save folder is found in any case, an
# unknown profile is refused and changes nothing.
set -u
script=$1
root=$(mktemp -d /tmp/krs-use-profile-XXXXXX)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$root/profiles/Selv_fun" "$root/profiles/Selvanor" "$root/Selv_fun" "$root/Selvanor/save"
echo complete-ext > "$root/profiles/Selv_fun/complete.sav"
echo complete-main > "$root/profiles/Selvanor/complete.sav"

# No save folder yet: made, profile in place, nothing to keep.
"$script" "$root" Selv_fun complete > /dev/null || fail "first copy refused"
[ "$(cat "$root/Selv_fun/Save2/Selv_fun.sav")" = complete-ext ] || fail "profile not in place"
[ ! -e "$root/Selv_fun/Save2/Selv_fun.sav.bak" ] || fail "a .bak of nothing"

# The player's own file is kept, and a second start with the profile keeps that copy.
echo mine > "$root/Selv_fun/Save2/Selv_fun.sav"
"$script" "$root" Selv_fun complete > /dev/null || fail "second copy refused"
"$script" "$root" Selv_fun complete > /dev/null || fail "third copy refused"
[ "$(cat "$root/Selv_fun/Save2/Selv_fun.sav.bak")" = mine ] || fail "the player's file was not kept"
[ "$(cat "$root/Selv_fun/Save2/Selv_fun.sav")" = complete-ext ] || fail "profile not in place again"

# The main game's folder in lower case, its file in another case.
echo old > "$root/Selvanor/save/SELVANOR.SAV"
"$script" "$root" Selvanor complete > /dev/null || fail "main game refused"
[ "$(cat "$root/Selvanor/save/SELVANOR.SAV")" = complete-main ] || fail "main profile not in place"
[ "$(cat "$root/Selvanor/save/SELVANOR.SAV.bak")" = old ] || fail "main game's file not kept"
[ ! -e "$root/Selvanor/Save" ] || fail "a second save folder"

# Refusals change nothing.
if "$script" "$root" Selv_fun nosuch 2> "$root/err.txt"; then fail "unknown profile accepted"; fi
grep -q complete "$root/err.txt" || fail "the refusal does not list the profiles"
if "$script" "$root" Other complete 2> /dev/null; then fail "unknown game accepted"; fi
[ "$(cat "$root/Selv_fun/Save2/Selv_fun.sav.bak")" = mine ] || fail "a refusal touched the files"
echo "profiles are put in place and the player's file is kept"
