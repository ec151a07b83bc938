// Constants of the compressed-block codec. Shared by the engine, the writers and the
// tests: data scrambled with one word is readable only with the same word.
#pragma once

#include <cstdint>

namespace krs::codec {

// Seed and increment of the word scrambler; the same for both games and every format.
// Odd, with set bits spread over all four bytes, so every scrambled word changes.
inline constexpr uint32_t kScrambleWord = 0x6B2E94D3u;

// zlib level of every block the program writes.
inline constexpr int kCompressLevel = 9;

static_assert(kScrambleWord != 0, "the scrambler word must change the data");

}  // namespace krs::codec
