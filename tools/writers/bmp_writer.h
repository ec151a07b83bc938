// BMP files as the picture loader reads them: 24-bit pictures and 8- or 24-bit masks,
// rows bottom-up, each padded to four bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/writers/cgf_writer.h"

namespace krw {

// 24-bit picture (alpha ignored). bits other than 24 write that count in the header
// with 24-bit rows, for refusal tests.
std::vector<uint8_t> BuildBmp(const Picture& pic, uint16_t bits = 24);
// 8-bit mask: a grey palette of 256 entries and the alpha bytes as indices.
std::vector<uint8_t> BuildMask8(int width, int height, const std::vector<uint8_t>& alpha);
// 24-bit mask from pixels 0x00RRGGBB.
std::vector<uint8_t> BuildMask24(int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace krw
