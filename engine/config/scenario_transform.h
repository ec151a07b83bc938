// Each game's scenario byte transform and the reader's size limit. Shared by the
// scenario reader, the scenario writer and the tests: a scenario file is readable
// only by the game whose pair it was written with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/config/game_variant.h"

namespace krs::scenario {

// The running key starts at `start`; after byte i it grows by step[i % 16].
struct ByteTransform {
    uint8_t start;
    uint8_t step[16];
};

inline constexpr ByteTransform kExtendedTransform = {
    0xA7, {0x3B, 0x91, 0x0D, 0xC5, 0x67, 0x29, 0xF3, 0x4F, 0xB1, 0x17, 0x85, 0xDB, 0x6D, 0x23, 0xE9, 0x5F}};
inline constexpr ByteTransform kMainTransform = {
    0x4C, {0xD5, 0x1F, 0x8B, 0x63, 0x37, 0xE1, 0x0B, 0xA9, 0x7D, 0x45, 0xC3, 0x19, 0x93, 0x2D, 0xF7, 0x6B}};

inline constexpr const ByteTransform& TransformOf(Game game) {
    return game == Game::Main ? kMainTransform : kExtendedTransform;
}

// Writing: byte i gets the running key added.
inline void ApplyByteTransform(const ByteTransform& t, void* data, size_t size) {
    auto* p = static_cast<uint8_t*>(data);
    uint8_t key = t.start;
    for (size_t i = 0; i < size; ++i) {
        p[i] = static_cast<uint8_t>(p[i] + key);
        key = static_cast<uint8_t>(key + t.step[i % 16]);
    }
}

// Reading: byte i gets the running key subtracted.
inline void UndoByteTransform(const ByteTransform& t, void* data, size_t size) {
    auto* p = static_cast<uint8_t*>(data);
    uint8_t key = t.start;
    for (size_t i = 0; i < size; ++i) {
        p[i] = static_cast<uint8_t>(p[i] - key);
        key = static_cast<uint8_t>(key + t.step[i % 16]);
    }
}

// Decoded command data the reader accepts: both games' scenarios fit 131072 bytes;
// the cap leaves generous room and bounds what a damaged header can allocate.
inline constexpr uint32_t kUsualPlainSize = 131072;
inline constexpr uint32_t kMaxPlainSize = 4u << 20;

constexpr bool StepsNonZero(const ByteTransform& t) {
    for (uint8_t s : t.step)
        if (s == 0) return false;
    return t.start != 0;
}
constexpr bool SamePair(const ByteTransform& a, const ByteTransform& b) {
    if (a.start != b.start) return false;
    for (int i = 0; i < 16; ++i)
        if (a.step[i] != b.step[i]) return false;
    return true;
}
static_assert(StepsNonZero(kExtendedTransform) && StepsNonZero(kMainTransform), "a transform must change the data");
static_assert(!SamePair(kExtendedTransform, kMainTransform), "each game has its own pair");

}  // namespace krs::scenario
