// Pieces of the text styles that tests and other drawing code share.
#pragma once
#include <cstdint>

#include "platform/gfx/gfx.h"

namespace textstyle {
// Entry b: set bits of b's high nibble + 256 * set bits of its low nibble, so one
// canvas byte gives the coverage of two output pixels (left in the low byte).
const uint16_t* CoverageTable();
// The font rule of every style: em height size, bold at 22 and below.
platform::gfx::FontSpec MakeFontSpec(int32_t nSize, const char* lpszFace);
// Blends colour k (0x00RRGGBB) into pixel d by coverage c (0..16).
inline uint32_t BlendCoverage(uint32_t d, uint32_t k, int c) {
  if (c <= 0) return d;
  if (c >= 16) return k & 0x00FFFFFF;
  uint32_t out = d & 0xFF000000;
  for (int sh = 0; sh < 24; sh += 8) {
    uint32_t dv = (d >> sh) & 0xFF, kv = (k >> sh) & 0xFF;
    out |= (((dv * uint32_t(16 - c) + kv * uint32_t(c)) >> 4) & 0xFF) << sh;
  }
  return out;
}
}  // namespace textstyle
