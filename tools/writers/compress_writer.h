// Compressed blocks (CRC-32 of the zlib stream, then the stream) and the word
// scrambler, written independently of the engine's codec so the two check each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/config/codec.h"

namespace krw {

// CRC-32/BZIP2, bit by bit.
uint32_t Crc32(const void* data, size_t size);

// The word scrambler over the whole 32-bit words of the buffer; its own inverse.
void ScrambleWords(void* data, size_t size, uint32_t word = krs::codec::kScrambleWord);

// A compressed block of the bytes (an empty input gives a valid empty stream);
// scrambled afterwards when asked.
std::vector<uint8_t> CompressBlock(const void* data, size_t size, bool scramble = false,
                                   int level = krs::codec::kCompressLevel);
inline std::vector<uint8_t> CompressBlock(const std::vector<uint8_t>& data, bool scramble = false) {
    return CompressBlock(data.data(), data.size(), scramble);
}

}  // namespace krw
