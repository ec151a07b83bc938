// Wipe maps: 4 bytes of anything, width and height (16-bit), the packed length and a
// word-scrambled compressed block of width x height threshold bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace krw {

std::vector<uint8_t> BuildWipeMap(uint16_t width, uint16_t height, const std::vector<uint8_t>& thresholds);
// Common map shapes for the sample data: 0 left to right, 1 top to bottom, 2 from the
// centre outwards, 3 a diagonal, 4 blinds of 16 rows.
std::vector<uint8_t> MakeWipeThresholds(uint16_t width, uint16_t height, int shape);

}  // namespace krw
