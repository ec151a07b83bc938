/*
 * Generates width x height threshold bytes for a chosen shape, row by row, and packs such bytes
 * behind a 12-byte little-endian header.
 */
#include "tools/writers/wipemap_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/writers/compress_writer.h"

namespace krw {

// The header stores only the packed length, so thresholds must hold exactly width * height bytes.
std::vector<uint8_t> BuildWipeMap(uint16_t width, uint16_t height, const std::vector<uint8_t>& thresholds) {
  std::vector<uint8_t> packed = CompressBlock(thresholds.data(), thresholds.size(), true);
  // The first four bytes are not read; "WMAP" makes files easy to spot.
  std::vector<uint8_t> out = {'W', 'M', 'A', 'P', uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                              uint8_t(height >> 8)};
  const uint32_t n = uint32_t(packed.size());
  // Low byte first: a packed length of 300 becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(n >> (8 * i)));
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

std::vector<uint8_t> MakeWipeThresholds(uint16_t width, uint16_t height, int shape) {
  std::vector<uint8_t> t(size_t(width) * height);
  const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0, maxr = std::sqrt(cx * cx + cy * cy);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int v = 0;
      switch (shape) {
        // Dividing by the last column's index makes that column 255; max avoids dividing by zero
        // when width is 1.
        case 0: v = x * 255 / std::max(1, width - 1); break;
        case 1: v = y * 255 / std::max(1, height - 1); break;
        // maxr is the centre-to-corner distance, so corners come out brightest, near 255.
        case 2: v = int(std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) * 255 / std::max(1.0, maxr)); break;
        case 3: v = (x + y) * 255 / std::max(1, width + height - 2); break;
        // Steps of 17: row 1 gives 17, row 15 gives 255, row 16 restarts at 0.
        default: v = (y % 16) * 255 / 15; break;
      }
      t[size_t(y) * width + x] = uint8_t(std::clamp(v, 0, 255));
    }
  return t;
}

}  // namespace krw
