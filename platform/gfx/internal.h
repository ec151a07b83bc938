// Object layouts shared by the drawing sources; not part of the interface.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"

namespace platform::gfx {

struct FreeBytes {
  void operator()(uint8_t* p) const { std::free(p); }
};

class Bitmap {
 public:
  int width = 0, height = 0, bits = 0, stride = 0;
  // Zeroed by calloc: a large one arrives as fresh pages the kernel zeroes when they are
  // first drawn on, with no pass over it here. Null when wrapping outside memory.
  std::unique_ptr<uint8_t[], FreeBytes> storage;
  uint8_t* data = nullptr;
  std::vector<uint32_t> palette;    // 0x00RRGGBB
  DeviceContext* selected_in = nullptr;
  bool stock = false;
};

class Font {
 public:
  std::string family;  // resolved family, UTF-8
  const void* key = nullptr;  // the family interned, for the glyph cache
  int em = 16;
  bool bold = false;
};

class DeviceContext {
 public:
  Bitmap* bitmap = nullptr;
  Bitmap stock_bitmap;
  Font* font = nullptr;
  ColorRef text_colour = 0;
  ColorRef bk_colour = Rgb(255, 255, 255);
  BkMode bk_mode = BkMode::Opaque;
};

// 0x00BBGGRR -> 0x00RRGGBB.
inline uint32_t ToPixel(ColorRef c) {
  return (uint32_t(RedOf(c)) << 16) | (uint32_t(GreenOf(c)) << 8) | uint32_t(BlueOf(c));
}
// The value a colour takes in a bitmap of any depth (palette index, 555, or RGB).
uint32_t MapColour(const Bitmap& bmp, ColorRef c);
void SetPixelValue(Bitmap& bmp, int x, int y, uint32_t v);
uint32_t GetPixelValue(const Bitmap& bmp, int x, int y);
// The stock font every context starts with.
Font* StockFont();

}  // namespace platform::gfx
