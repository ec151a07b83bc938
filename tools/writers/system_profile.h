// Progress profiles: a system record described by words ("endings=1-5 cg=all
// fullscreen=0"), written as either game's system file, and the reverse: a system
// record or a play state described by the same words, one per line, so a description
// can be fed back as arguments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/GameData.h"

namespace krw {

// "ext" / "main" (also the program names); false for anything else.
bool ParseGameWord(const std::string& word, bool* extended);
const char* GameWord(bool extended);

// Applies `key=value` words to a system record in the in-memory (extended) layout:
//   endings=all|none|LIST   pflags=LIST   cg=all|none|LIST   read=all|none|LIST
//   fullscreen= fasttext= fastscreen= cdaudio= bgm= se= malevoice= femalevoice=
//   bgmvol= sevol= malevol= femalevol= startwindowed= savewindowpos= effectnowait=
//   directdraw= textstyle= dim= x= y= textspeed= family= given= font= varN=
//   and, the extended edition only, scoreN= rankname= rankmail= rankid=
// LIST is "1-5,7"; "all" is every number the game's file keeps (endings: the game's
// own, 1-5 or 1-12). Strings are UTF-8. False with the reason in *error.
bool ApplyProfileWords(bool extended, const std::vector<std::string>& words, SYSTEMDATA& record,
                       std::string* error);

// The system file of the game (its own layout), from the in-memory record.
std::vector<uint8_t> BuildProfileFile(bool extended, const SYSTEMDATA& record);

// The complete profile: every ending seen, the unlock flags set (the main game's
// items 1-10), every picture seen and every scenario read; settings at their defaults.
SYSTEMDATA CompleteProfile(bool extended);

// key=value lines: "kind=system", "game=ext|main", then every list and every setting.
std::vector<std::string> DescribeSystem(bool extended, const SYSTEMDATA& record);
// "kind=slot", "game=", the scene's scenario, command, title and date, the set play
// flags and the non-zero play variables.
std::vector<std::string> DescribePlay(bool extended, const PLAYDATA& record);

// The shortest LIST of the numbers (ascending): "1-5,7"; "none" when empty.
std::string FormatList(const std::vector<int>& numbers);

}  // namespace krw
