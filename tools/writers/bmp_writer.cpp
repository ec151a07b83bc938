/*
 * Builds BMP files in memory. Both layouts start with the same 54 header bytes, followed by a
 * palette for 8-bit masks and then the rows from the bottom up; 24-bit masks take the path of
 * ordinary pictures.
 */
#include "tools/writers/bmp_writer.h"

#include "tools/writers/le_bytes.h"

namespace krw {
namespace {

// The pixel offset follows the palette. An 8-bit mask of 10 by 2 has rows of 12 bytes, offset 54 +
// 1024 = 1078 and file size 1102.
std::vector<uint8_t> Headers(int width, int height, uint16_t bits, uint32_t paletteBytes, uint32_t rowSize) {
  std::vector<uint8_t> out = {'B', 'M'};
  const uint32_t off = 54 + paletteBytes;
  Put32(out, off + uint32_t(height) * rowSize);
  Put32(out, 0);
  Put32(out, off);
  Put32(out, 40);
  Put32(out, uint32_t(width));
  Put32(out, uint32_t(height));
  Put16(out, 1);
  Put16(out, bits);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  return out;
}

}  // namespace

std::vector<uint8_t> BuildBmp(const Picture& pic, uint16_t bits) {
  // Rounds up to a multiple of four: width 5 needs 15 bytes and gets 16.
  const uint32_t row = (uint32_t(pic.width) * 3 + 3) & ~3u;
  std::vector<uint8_t> out = Headers(pic.width, pic.height, bits, 0, row);
  for (int y = pic.height - 1; y >= 0; --y) {
    size_t start = out.size();
    for (int x = 0; x < pic.width; ++x) {
      uint32_t p = pic.pixels[size_t(y) * pic.width + x];
      out.push_back(uint8_t(p));
      out.push_back(uint8_t(p >> 8));
      out.push_back(uint8_t(p >> 16));
    }
    out.resize(start + row, 0);
  }
  return out;
}

std::vector<uint8_t> BuildMask8(int width, int height, const std::vector<uint8_t>& alpha) {
  const uint32_t row = (uint32_t(width) + 3) & ~3u;
  std::vector<uint8_t> out = Headers(width, height, 8, 1024, row);
  // Repeats i in blue, green and red, leaving the fourth byte zero.
  for (uint32_t i = 0; i < 256; ++i) Put32(out, i * 0x010101);
  for (int y = height - 1; y >= 0; --y) {
    size_t start = out.size();
    // alpha must hold width * height bytes.
    out.insert(out.end(), alpha.begin() + long(y) * width, alpha.begin() + long(y + 1) * width);
    out.resize(start + row, 0);
  }
  return out;
}

std::vector<uint8_t> BuildMask24(int width, int height, const std::vector<uint32_t>& pixels) {
  Picture pic;
  pic.width = width;
  pic.height = height;
  pic.pixels = pixels;
  return BuildBmp(pic, 24);
}

}  // namespace krw
