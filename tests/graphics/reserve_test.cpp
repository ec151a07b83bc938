// Bitmap memory readied on a thread of its own (run under ThreadSanitizer too): the
// bitmaps made while the worker may still be at it take its blocks safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gfx/gfx.h"

namespace gfx = platform::gfx;

namespace {

// Reserved blocks serve only bitmaps of their byte size, each once, and come as
// zeroed as any new bitmap: black, and writable to their last byte.
TEST(ReservedBitmaps, ServeTheirSizeOnlyZeroed) {
  struct Case {
    const char* what;
    int rw, rh, rbits, count;  // reserved
    int w, h, bits, made;      // then made
  } cases[] = {
      {"more bitmaps than blocks", 64, 48, 32, 2, 64, 48, 32, 3},
      {"a larger bitmap is not given a smaller block", 64, 48, 8, 2, 64, 48, 32, 2},
      {"a smaller bitmap is not given a larger block", 64, 48, 32, 1, 16, 16, 32, 1},
      {"a bad depth reserves nothing", 64, 48, 7, 2, 64, 48, 32, 1},
      {"no count reserves nothing", 64, 48, 32, 0, 64, 48, 32, 1},
  };
  for (const Case& c : cases) {
    gfx::ReserveBitmaps(c.rw, c.rh, c.rbits, c.count);
    std::vector<gfx::Bitmap*> made;
    for (int i = 0; i < c.made; ++i) {
      void* bits = nullptr;
      gfx::Bitmap* b = gfx::CreateDIBSection(c.w, c.h, c.bits, {}, &bits);
      ASSERT_NE(b, nullptr) << c.what;
      auto* p = static_cast<uint8_t*>(bits);
      const size_t n = size_t(gfx::BitmapStride(b)) * size_t(c.h);
      EXPECT_TRUE(std::all_of(p, p + n, [](uint8_t v) { return v == 0; })) << c.what << " #" << i;
      std::fill_n(p, n, uint8_t(0xA5));  // the whole block is the bitmap's
      for (gfx::Bitmap* o : made) EXPECT_NE(gfx::BitmapData(o), p) << c.what;
      made.push_back(b);
    }
    // What the case left reserved goes to the next bitmaps of its size, still zeroed;
    // taking them all lets the next case reserve.
    for (int i = 0; i < c.count && c.rbits != 7; ++i) {
      void* bits = nullptr;
      gfx::Bitmap* b = gfx::CreateDIBSection(c.rw, c.rh, c.rbits, {}, &bits);
      ASSERT_NE(b, nullptr) << c.what;
      auto* p = static_cast<uint8_t*>(bits);
      EXPECT_TRUE(std::all_of(p, p + size_t(gfx::BitmapStride(b)) * size_t(c.rh), [](uint8_t v) { return v == 0; }))
          << c.what << " left";
      made.push_back(b);
    }
    for (gfx::Bitmap* b : made) EXPECT_TRUE(gfx::DeleteBitmap(b));
  }
}

}  // namespace
