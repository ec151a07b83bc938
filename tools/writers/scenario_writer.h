// Compiled scenarios (".snr"): command records packed into a chain, then the plain
// data as a compressed block, word-scrambled and put through a game's scenario byte
// transform, behind the "SNR\x1a" header. Written independently of the engine's reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/config/codec.h"
#include "engine/config/game_variant.h"
#include "engine/config/scenario_transform.h"

namespace krw {

// One command record before packing: `next` comes from the packing.
struct ScenarioRecord {
    uint16_t opcode = 0;
    uint32_t jump = 0;
    uint16_t a = 0;
    uint16_t b = 0;
    uint32_t c = 0;
    std::string body;  // bytes after the fixed fields (strings with their terminators)
};

// The body of zero-terminated strings (CP936 bytes as given).
std::string StringsBody(const std::vector<std::string>& strings);

// Packs the records: each `next` is the record's length, the last one's 0.
std::vector<uint8_t> PackScenarioRecords(const std::vector<ScenarioRecord>& records);

// The running key of the transform, added to each byte.
void ScenarioTransformBytes(const krs::scenario::ByteTransform& transform, void* data, size_t size);

// A whole file from plain command data (any bytes: damaged fixtures too). The header
// says plainSize (the data's length unless given).
std::vector<uint8_t> BuildScenarioFile(const std::vector<uint8_t>& plain, const krs::scenario::ByteTransform& transform,
                                       int level = krs::codec::kCompressLevel);
std::vector<uint8_t> BuildScenarioFileRaw(const std::vector<uint8_t>& plain, uint32_t plainSize,
                                          const krs::scenario::ByteTransform& transform,
                                          int level = krs::codec::kCompressLevel);
// Records of one game.
inline std::vector<uint8_t> BuildScenario(const std::vector<ScenarioRecord>& records, krs::Game game) {
    return BuildScenarioFile(PackScenarioRecords(records), krs::scenario::TransformOf(game));
}

}  // namespace krw
