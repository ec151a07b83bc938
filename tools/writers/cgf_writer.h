// CGF pictures (all three variants) and PNG files, for fixtures, the sample data and
// the krdata picture command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace krw {

// A picture as the tools hold it: pixels 0x00RRGGBB, rows top-down; alpha empty
// (opaque, 24-bit) or one byte per pixel (32-bit).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> alpha;
};

// "CGF\x1a", variant, bits, width, height, then per plane (blue, green, red[, alpha])
// a 32-bit packed length and the packed bytes:
//   1: compressed block, word-scrambled; 2: run-length block; 3: compressed block of
//   the XOR delta (each byte XOR the one before it, running over the whole plane).
// Empty on a bad variant or a size outside 1..65535.
std::vector<uint8_t> BuildCgf(const Picture& pic, int variant);
// Header and already packed planes as given, for damaged-file tests.
std::vector<uint8_t> BuildCgfRaw(uint8_t variant, uint8_t bits, uint16_t width, uint16_t height,
                                 const std::vector<std::vector<uint8_t>>& packedPlanes);
// The planes of a picture (blue, green, red[, alpha]).
std::vector<std::vector<uint8_t>> SplitPlanes(const Picture& pic);
// Packs one plane for a variant.
std::vector<uint8_t> PackPlane(const std::vector<uint8_t>& plane, int variant);
// Reads a CGF file back; false with a message for anything damaged.
bool DecodeCgf(const std::vector<uint8_t>& file, Picture* pic, std::string* error);

// PNG: 8-bit RGB, or RGBA when the picture has alpha.
std::vector<uint8_t> EncodePng(const Picture& pic);
// PNG with a palette (colour type 3) of 0x00RRGGBB entries and one index per pixel.
std::vector<uint8_t> EncodePalettePng(int width, int height, const std::vector<uint32_t>& palette,
                                      const std::vector<uint8_t>& indices);
// PNG of one grey channel (colour type 0) at the given depth, for refusal tests.
std::vector<uint8_t> EncodeGreyPng(int width, int height, int depth);
// Any 8-bit PNG to a picture (palettes and grey expanded); false with a message.
bool DecodePng(const std::vector<uint8_t>& file, Picture* pic, std::string* error);

}  // namespace krw
