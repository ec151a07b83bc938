// The game data's byte transform (system file, save slots, tables), the same in
// both games and in the tools that write those files. Files are readable only
// with the values they were written with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace krs {

inline constexpr uint8_t kDataTransformStart = 0x5B;  // running key at byte 0
inline constexpr uint8_t kDataTransformStep = 0x1D;   // subtracted ((i % 16) + 1) / 2 times after byte i

// Writing: byte i gets the running key added.
inline void ApplyDataTransform(void* data, size_t size) {
    auto* p = static_cast<uint8_t*>(data);
    uint8_t key = kDataTransformStart;
    for (size_t i = 0; i < size; ++i) {
        p[i] = static_cast<uint8_t>(p[i] + key);
        key = static_cast<uint8_t>(key - kDataTransformStep * (((i % 16) + 1) / 2));
    }
}

// Reading: byte i gets the running key subtracted.
inline void UndoDataTransform(void* data, size_t size) {
    auto* p = static_cast<uint8_t*>(data);
    uint8_t key = kDataTransformStart;
    for (size_t i = 0; i < size; ++i) {
        p[i] = static_cast<uint8_t>(p[i] - key);
        key = static_cast<uint8_t>(key - kDataTransformStep * (((i % 16) + 1) / 2));
    }
}

static_assert(kDataTransformStart != 0 && kDataTransformStep != 0, "the transform must not be the identity");

}  // namespace krs
