// A glyph source that draws every character as a solid block, so coverage and
// placement can be checked exactly.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gfx/gfx.h"

struct BlockGlyphs : platform::gfx::GlyphSource {
  // Block width: the advance (em/2 or em) minus `shave`; height em minus `shave`.
  int shave = 0;
  // A one-pixel glyph for every character instead of blocks.
  bool dot = false;
  std::vector<std::pair<int, bool>> calls;  // (em, bold) per render

  bool Render(const std::string&, int em, bool bold, uint32_t cp, platform::gfx::GlyphBitmap* out) override {
    calls.emplace_back(em, bold);
    const int adv = cp < 0x80 ? em / 2 : em;
    out->left = 0;
    out->top = 0;
    out->width = dot ? 1 : std::max(0, adv - shave);
    out->height = dot ? 1 : std::max(0, em - shave);
    out->pitch = (out->width + 7) / 8;
    out->bits.assign(size_t(out->pitch) * out->height, 0);
    for (int y = 0; y < out->height; ++y)
      for (int x = 0; x < out->width; ++x) out->bits[size_t(y) * out->pitch + x / 8] |= uint8_t(0x80 >> (x % 8));
    return true;
  }
};

// Installs a block source for one test and restores FreeType afterwards.
struct ScopedBlockGlyphs {
  std::shared_ptr<BlockGlyphs> glyphs = std::make_shared<BlockGlyphs>();
  explicit ScopedBlockGlyphs(int shave = 0, bool dot = false) {
    glyphs->shave = shave;
    glyphs->dot = dot;
    platform::gfx::SetGlyphSource(glyphs);
  }
  ~ScopedBlockGlyphs() { platform::gfx::SetGlyphSource(nullptr); }
};
