// Save-slot files of both games (the record-file form of system_writer.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/GameData.h"
#include "engine/data/GameDataMain.h"

namespace krw {

// A play state as a new play makes it, for a window `width` pixels wide.
PLAYDATA NewPlayRecord(int width = 640);

std::vector<uint8_t> BuildSaveFile(const PLAYDATA& record);
std::vector<uint8_t> BuildMainSaveFile(const MAINPLAYDATA& record);

// "save_%03ld.sav": the file name of slot n inside the save folder.
std::string SlotFileName(long n);

}  // namespace krw
