// The memory drawing layer: blits with each raster operation clipped to both
// bitmaps, depth conversions, fills, context state, fonts and the glyph cache.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/codepage.h"
#include "platform/gfx/gfx.h"
#include "tests/graphics/fake_glyphs.h"

namespace gfx = platform::gfx;

namespace {

// A bitmap selected into its own context, freed at the end.
struct Surface {
  gfx::Bitmap* bmp = nullptr;
  gfx::DeviceContext* dc = nullptr;
  Surface(int w, int h, int bits, std::vector<uint32_t> pal = {0x000000, 0xFFFFFF}) {
    bmp = gfx::CreateDIBSection(w, h, bits, pal, nullptr);
    dc = gfx::CreateMemoryDC();
    gfx::SelectBitmap(dc, bmp);
  }
  ~Surface() {
    gfx::DeleteDC(dc);
    gfx::DeleteBitmap(bmp);
  }
  uint32_t* px() { return reinterpret_cast<uint32_t*>(gfx::BitmapData(bmp)); }
  int Bit(int x, int y) { return (gfx::BitmapData(bmp)[y * gfx::BitmapStride(bmp) + x / 8] >> (7 - x % 8)) & 1; }
};

TEST(Surfaces, RasterOperations) {
  struct { uint32_t rop; uint32_t want; } cases[] = {
      {gfx::kRopCopy, 0x00F0F00F}, {gfx::kRopAnd, 0x00F00000}, {gfx::kRopOr, 0x00FFF0FF}, {gfx::kRopXor, 0x000FF0FF}};
  for (auto c : cases) {
    Surface src(2, 2, 32), dst(2, 2, 32);
    std::fill_n(src.px(), 4, 0x00F0F00Fu);
    std::fill_n(dst.px(), 4, 0x00FF00F0u);
    ASSERT_EQ(gfx::BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, c.rop), 1);
    EXPECT_EQ(dst.px()[3], c.want) << c.rop;
  }
  Surface a(2, 2, 32), b(2, 2, 32);
  EXPECT_EQ(gfx::BitBlt(a.dc, 0, 0, 2, 2, b.dc, 0, 0, 0x1234), 0);  // unknown operation
  EXPECT_EQ(gfx::BitBlt(a.dc, 0, 0, 2, 2, nullptr, 0, 0, gfx::kRopCopy), 0);
}

TEST(Surfaces, ClippedToBothBitmaps) {
  Surface src(4, 4, 32), dst(6, 6, 32);
  for (int i = 0; i < 16; ++i) src.px()[i] = uint32_t(i + 1);
  // Source rectangle hanging off the source's top-left and the destination's right.
  ASSERT_EQ(gfx::BitBlt(dst.dc, 4, 0, 10, 10, src.dc, -1, -1, gfx::kRopCopy), 1);
  EXPECT_EQ(dst.px()[0 * 6 + 4], 0u);      // came from source (-1, -1): nothing
  EXPECT_EQ(dst.px()[1 * 6 + 5], 1u);      // source (0, 0)
  EXPECT_EQ(dst.px()[5 * 6 + 5], 0u);      // source row 4 does not exist
  EXPECT_EQ(dst.px()[4 * 6 + 5], 13u);
  ASSERT_EQ(gfx::BitBlt(dst.dc, -2, -3, 4, 4, src.dc, 0, 0, gfx::kRopCopy), 1);
  EXPECT_EQ(dst.px()[0], 3u * 4 + 3);
  // Overlapping copy inside one bitmap keeps the source intact.
  Surface one(5, 1, 32);
  for (int i = 0; i < 5; ++i) one.px()[i] = uint32_t(i);
  ASSERT_EQ(gfx::BitBlt(one.dc, 1, 0, 4, 1, one.dc, 0, 0, gfx::kRopCopy), 1);
  EXPECT_EQ(std::vector<uint32_t>(one.px(), one.px() + 5), (std::vector<uint32_t>{0, 0, 1, 2, 3}));
}

TEST(Surfaces, MonoBlitsAndConversions) {
  Surface m1(40, 2, 1), m2(40, 2, 1);
  gfx::FillRect(m1.dc, {3, 0, 37, 1}, gfx::Rgb(255, 255, 255));
  EXPECT_EQ(m1.Bit(2, 0), 0);
  EXPECT_EQ(m1.Bit(3, 0), 1);
  EXPECT_EQ(m1.Bit(36, 0), 1);
  EXPECT_EQ(m1.Bit(37, 0), 0);
  EXPECT_EQ(m1.Bit(5, 1), 0);
  ASSERT_EQ(gfx::BitBlt(m2.dc, 1, 1, 10, 1, m1.dc, 0, 0, gfx::kRopCopy), 1);
  EXPECT_EQ(m2.Bit(3, 1), 0);
  EXPECT_EQ(m2.Bit(4, 1), 1);
  // 1-bit into 32-bit takes the palette's colours.
  Surface colour(8, 1, 32);
  ASSERT_EQ(gfx::BitBlt(colour.dc, 0, 0, 8, 1, m1.dc, 0, 0, gfx::kRopCopy), 1);
  EXPECT_EQ(colour.px()[2], 0u);
  EXPECT_EQ(colour.px()[3], 0xFFFFFFu);
  // 32-bit into 1-bit: the source's background colour becomes 1.
  colour.px()[0] = 0x112233;
  gfx::SetBkColor(colour.dc, gfx::Rgb(0x11, 0x22, 0x33));
  ASSERT_EQ(gfx::BitBlt(m2.dc, 0, 0, 2, 1, colour.dc, 0, 0, gfx::kRopCopy), 1);
  EXPECT_EQ(m2.Bit(0, 0), 1);
  EXPECT_EQ(m2.Bit(1, 0), 0);
  Surface eight(4, 1, 8);
  EXPECT_EQ(gfx::BitBlt(colour.dc, 0, 0, 4, 1, eight.dc, 0, 0, gfx::kRopCopy), 0);  // no such conversion
}

TEST(Surfaces, CreationLimitsAndSelection) {
  EXPECT_EQ(gfx::CreateDIBSection(10, 10, 2, {}, nullptr), nullptr);
  EXPECT_EQ(gfx::CreateDIBSection(0, 10, 32, {}, nullptr), nullptr);
  EXPECT_EQ(gfx::CreateDIBSection(1 << 20, 1 << 20, 32, {}, nullptr), nullptr);
  Surface s(3, 3, 32);
  EXPECT_FALSE(gfx::DeleteBitmap(s.bmp));  // still selected
  gfx::DeviceContext* other = gfx::CreateMemoryDC();
  EXPECT_EQ(gfx::SelectBitmap(other, s.bmp), nullptr);  // selected elsewhere
  gfx::DeleteDC(other);
  std::vector<uint32_t> frame(4 * 3, 0);
  gfx::Bitmap* wrapped = gfx::WrapPixels(3, 3, frame.data(), 16);
  ASSERT_NE(wrapped, nullptr);
  gfx::DeviceContext* wdc = gfx::CreateMemoryDC();
  gfx::SelectBitmap(wdc, wrapped);
  std::fill_n(s.px(), 9, 0xABCDEFu);
  ASSERT_EQ(gfx::BitBlt(wdc, 0, 0, 3, 3, s.dc, 0, 0, gfx::kRopCopy), 1);
  EXPECT_EQ(frame[4 * 2 + 2], 0xABCDEFu);
  EXPECT_EQ(frame[3], 0u);  // padding of the stride untouched
  gfx::DeleteDC(wdc);
  EXPECT_TRUE(gfx::DeleteBitmap(wrapped));
}

TEST(Surfaces, TextAdvancesBackgroundAndCache) {
  ScopedBlockGlyphs fake(0, true);
  Surface s(64, 20, 32);
  gfx::Font* font = gfx::CreateFont({-10, 0, 400, 128, 49, ""});
  ASSERT_NE(font, nullptr);
  gfx::SelectFont(s.dc, font);
  gfx::SetTextColor(s.dc, gfx::Rgb(255, 0, 0));
  gfx::SetBkColor(s.dc, gfx::Rgb(0, 0, 255));
  // A two-byte character advances the em, a single byte half of it.
  const std::string text = platform::FromUtf8("字a字", platform::CodePage::CP936);
  ASSERT_EQ(text.size(), 5u);
  ASSERT_EQ(gfx::TextOut(s.dc, 2, 3, text.data(), int(text.size())), 1);
  EXPECT_EQ(s.px()[3 * 64 + 2], 0xFF0000u);
  EXPECT_EQ(s.px()[3 * 64 + 12], 0xFF0000u);
  EXPECT_EQ(s.px()[3 * 64 + 17], 0xFF0000u);
  // Opaque background: the cells' box (25 x 10) is filled first.
  EXPECT_EQ(s.px()[12 * 64 + 26], 0x0000FFu);
  EXPECT_EQ(s.px()[12 * 64 + 27], 0u);
  EXPECT_EQ(s.px()[13 * 64 + 2], 0u);
  const auto before = gfx::GetGlyphCacheStats();
  gfx::SetBkMode(s.dc, gfx::BkMode::Transparent);
  ASSERT_EQ(gfx::TextOut(s.dc, 2, 3, text.data(), int(text.size())), 1);
  const auto after = gfx::GetGlyphCacheStats();
  EXPECT_EQ(after.misses, before.misses);
  EXPECT_EQ(after.hits, before.hits + 3);
  gfx::SelectFont(s.dc, nullptr);
  gfx::DeleteFont(font);
}

TEST(Surfaces, RealFontFacesAndEnumeration) {
  // The default face draws CJK text with the real rasteriser.
  Surface s(80, 24, 32);
  gfx::Font* font = gfx::CreateFont({-16, 0, 700, 128, 49, platform::FromUtf8("ＭＳ ゴシック", platform::CodePage::CP932)});
  ASSERT_NE(font, nullptr);
  gfx::SelectFont(s.dc, font);
  gfx::SetBkMode(s.dc, gfx::BkMode::Transparent);
  gfx::SetTextColor(s.dc, gfx::Rgb(255, 255, 255));
  const std::string text = platform::FromUtf8("漢字", platform::CodePage::CP936);
  ASSERT_EQ(gfx::TextOut(s.dc, 0, 0, text.data(), int(text.size())), 1);
  int lit = 0, beyond = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 80; ++x) {
      bool on = s.px()[y * 80 + x] != 0;
      lit += on;
      beyond += on && (x >= 34 || y >= 18);
    }
  EXPECT_GT(lit, 40);
  EXPECT_EQ(beyond, 0);  // two 16-pixel cells from the em box's top
  gfx::SelectFont(s.dc, nullptr);
  gfx::DeleteFont(font);
  // An unknown face falls back instead of failing.
  gfx::Font* fallback = gfx::CreateFont({-12, 0, 400, 128, 49, "NoSuchFace-xyz"});
  EXPECT_NE(fallback, nullptr);
  gfx::DeleteFont(fallback);
  auto families = gfx::EnumFontFamilies();
  auto it = std::find_if(families.begin(), families.end(),
                         [](const gfx::FontFamily& f) { return f.face_utf8 == "WenQuanYi Zen Hei Mono"; });
  ASSERT_NE(it, families.end());
  EXPECT_TRUE(it->cjk);
  EXPECT_TRUE(it->fixed_pitch);
  EXPECT_EQ(it->face_cp932, "WenQuanYi Zen Hei Mono");
}

}  // namespace
