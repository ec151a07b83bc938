// Row kernels of the picture's blends, eight pixels a step with AVX2 where the
// processor has it, else SSE2, with the same results as the per-pixel rules bit for bit.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gdikernel {
// a = 255 copies the source pixel, a = 0 keeps the destination, otherwise
// (s * (a + 1) + d * (256 - a)) >> 8 per channel with byte 3 cleared.
void AlphaRow(uint32_t* d, const uint32_t* s, const uint8_t* a, int n);
// t = ((a + 1) * o) >> 8 with o in 1..255: t = 0 keeps the destination, otherwise the
// same mix with t.
void OpacityRow(uint32_t* d, const uint32_t* s, const uint8_t* a, int n, uint32_t o);
// d + ((s * k) >> 8) per channel, saturated, byte 3 cleared; black sources skipped. k 1..256.
void AddRow(uint32_t* d, const uint32_t* s, int n, uint32_t k);
// Every channel halved, byte 3 cleared.
void DarkenRow(uint32_t* p, size_t n);
}  // namespace gdikernel
