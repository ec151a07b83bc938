// Row conversions of the picture loader, vectorised where the processor allows, with
// the same results as the plain per-pixel rules bit for bit. Pixels come out as
// 0x00RRGGBB (byte 3 cleared).
#pragma once
#include <cstddef>
#include <cstdint>

namespace loadkernel {
// d[x] = r[x] << 16 | g[x] << 8 | b[x].
void PlanesToPixels(uint32_t* d, const uint8_t* b, const uint8_t* g, const uint8_t* r, size_t n);
// Bytes R, G, B per pixel.
void RgbToPixels(uint32_t* d, const uint8_t* rgb, size_t n);
// Bytes R, G, B, A per pixel; the alpha bytes go to a.
void RgbaToPixels(uint32_t* d, uint8_t* a, const uint8_t* rgba, size_t n);
// Undoes a running XOR: v[i] becomes v[0] ^ ... ^ v[i].
void RunningXor(uint8_t* v, size_t n);
}  // namespace loadkernel
