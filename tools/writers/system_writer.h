// System files and the shared record-file form: the 8-byte header (magic, CRC-32 of
// the plain record), then the record as a compressed block, word-scrambled, then put
// through the game data's byte transform. Written independently of the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/data/GameData.h"
#include "engine/data/GameDataMain.h"

namespace krw {

// The game data's byte transform in the writing direction.
void TransformBytes(void* data, size_t size);

// Header + transformed block of any record.
std::vector<uint8_t> BuildRecordFile(uint32_t magic, const void* record, size_t size);

// The system record with the documented defaults (extended edition layout).
SYSTEMDATA DefaultSystemRecord();

// A system file of each game.
std::vector<uint8_t> BuildSystemFile(const SYSTEMDATA& record);
std::vector<uint8_t> BuildMainSystemFile(const MAINSYSTEMDATA& record);

}  // namespace krw
