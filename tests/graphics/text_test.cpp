// The six text styles: placement, coverage, blending, clipping, and one golden image
// drawn with the real font.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/config/game_variant.h"
#include "engine/graphics/GDIDib.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/TextStyles.h"
#include "platform/codepage.h"
#include "tests/graphics/fake_glyphs.h"
#include "tools/writers/cgf_writer.h"

namespace {

uint32_t Px(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
const uint32_t kWhite = Rgb(255, 255, 255), kBlack = Rgb(0, 0, 0);

uint32_t At(const CGDIGraphic& p, int x, int y) { return p.m_lpBits[y * p.m_nWidth + x] & 0xFFFFFF; }

TEST(TextStyles, CoverageTableAndFontRule) {
  const uint16_t* t = textstyle::CoverageTable();
  EXPECT_EQ(t[0x00], 0);
  EXPECT_EQ(t[0xF0], 4);
  EXPECT_EQ(t[0x0F], 4 * 256);
  EXPECT_EQ(t[0xA5], 2 + 2 * 256);
  EXPECT_EQ(t[0x81], 1 + 256);
  EXPECT_EQ(textstyle::MakeFontSpec(22, "x").weight, 700);
  EXPECT_EQ(textstyle::MakeFontSpec(23, "x").weight, 400);
  EXPECT_EQ(textstyle::MakeFontSpec(23, "x").height, -23);
  EXPECT_EQ(textstyle::MakeFontSpec(23, "x").pitch_family, 49);
  EXPECT_EQ(textstyle::MakeFontSpec(23, "x").charset, 128);
}

TEST(TextStyles, CoverageBlend) {
  EXPECT_EQ(textstyle::BlendCoverage(0xAA123456, Px(1, 2, 3), 16), Px(1, 2, 3));
  EXPECT_EQ(textstyle::BlendCoverage(0xAA123456, Px(1, 2, 3), 0), 0xAA123456u);
  EXPECT_EQ(textstyle::BlendCoverage(Px(0, 100, 255), Px(255, 0, 255), 8), Px(127, 50, 255));
  EXPECT_EQ(textstyle::BlendCoverage(0x77000000 | Px(16, 16, 16), Px(0, 0, 0), 1), 0x77000000 | Px(15, 15, 15));
}

TEST(TextStyles, BoldAtSizeTwentyTwoAndBelow) {
  ScopedBlockGlyphs fake;
  CGDIGraphic pic;
  ASSERT_EQ(pic.Create(64, 64), 1);
  pic.TextOutNormal(0, 0, "a", 22, kWhite, 0);
  pic.TextOutNormal(0, 0, "b", 23, kWhite, 0);
  ASSERT_EQ(fake.glyphs->calls.size(), 2u);
  EXPECT_EQ(fake.glyphs->calls[0], std::make_pair(22, true));
  EXPECT_EQ(fake.glyphs->calls[1], std::make_pair(23, false));
}

TEST(TextStyles, PlainShadowAndOutlinePlacement) {
  ScopedBlockGlyphs fake(0, true);  // one pixel per character at the pen position
  CGDIGraphic pic;
  ASSERT_EQ(pic.Create(20, 20), 1);
  const uint32_t red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255);
  ASSERT_EQ(pic.TextOutNormal(5, 5, "ab", 8, red, blue), 1);
  EXPECT_EQ(At(pic, 5, 5), Px(255, 0, 0));
  EXPECT_EQ(At(pic, 9, 5), Px(255, 0, 0));  // single-byte advance is size / 2
  pic.Fill(0, 0, 0);
  ASSERT_EQ(pic.TextOutShadow(5, 5, "a", 8, red, blue), 1);
  EXPECT_EQ(At(pic, 5, 5), Px(255, 0, 0));
  EXPECT_EQ(At(pic, 7, 7), Px(0, 0, 255));
  pic.Fill(0, 0, 0);
  ASSERT_EQ(pic.TextOutOutline(10, 10, "a", 8, red, blue), 1);
  int blue_count = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) blue_count += At(pic, x, y) == Px(0, 0, 255);
  EXPECT_EQ(blue_count, 8);
  for (auto [dx, dy] : {std::pair{0, 2}, {0, -2}, {-2, 0}, {2, 0}, {-2, -2}, {2, -2}, {-2, 2}, {2, 2}})
    EXPECT_EQ(At(pic, 10 + dx, 10 + dy), Px(0, 0, 255)) << dx << "," << dy;
  EXPECT_EQ(At(pic, 10, 10), Px(255, 0, 0));
}

TEST(TextStyles, SmoothBoxCoverageAndClipping) {
  // Blocks two canvas pixels narrower than the advance: the last output column of
  // each character is half covered.
  ScopedBlockGlyphs fake(2);
  CGDIGraphic pic;
  ASSERT_EQ(pic.Create(100, 40), 1);
  ASSERT_EQ(pic.Fill(0, 0, 200), 1);
  // 5 bytes at size 15: f = 16, box 48 x 16; canvas at 60: 30 wide advances,
  // blocks 28 x 58 canvas pixels.
  ASSERT_EQ(pic.TextOutSmooth(10, 10, "ABCDE", 15, kWhite, 0), 1);
  EXPECT_EQ(At(pic, 10, 10), Px(255, 255, 255));
  EXPECT_EQ(At(pic, 16, 10), Px(255, 255, 255));
  // Column 7: canvas 28..31, block ends at 27, the next block starts at 30: 2 of 4.
  EXPECT_EQ(At(pic, 17, 10), Px(127, 127, 227));
  // Row 14: canvas rows 56..59, block rows end at 57: half covered.
  EXPECT_EQ(At(pic, 10, 24), Px(127, 127, 227));
  EXPECT_EQ(At(pic, 10, 25), Px(0, 0, 200));  // row 15 empty
  // 150 canvas columns of advance, box ends at 48: column 37 holds canvas 148..151.
  EXPECT_EQ(At(pic, 10 + 38, 10), Px(0, 0, 200));

  // At width - 10 only 10 columns are drawn; at negative x the left part is clipped.
  pic.Fill(0, 0, 0);
  ASSERT_EQ(pic.TextOutSmooth(90, 0, "ABCDE", 15, kWhite, 0), 1);
  EXPECT_EQ(At(pic, 99, 0), Px(255, 255, 255));
  pic.Fill(0, 0, 0);
  ASSERT_EQ(pic.TextOutSmooth(-20, -5, "ABCDE", 15, kWhite, 0), 1);
  EXPECT_EQ(At(pic, 0, 0), Px(255, 255, 255));
  ASSERT_EQ(pic.TextOutSmoothShadow(-20, -5, "ABCDE", 15, kWhite, kBlack), 1);
  ASSERT_EQ(pic.TextOutSmoothOutline(-20, -5, "ABCDE", 15, kWhite, kBlack), 1);
  ASSERT_EQ(pic.TextOutSmoothOutline(95, 35, "ABCDE", 15, kWhite, kBlack), 1);
  // Sizes no canvas can hold are refused; empty text draws nothing.
  EXPECT_EQ(pic.TextOutSmooth(0, 0, "AB", 1 << 30, kWhite, 0), 0);
  EXPECT_EQ(pic.TextOutSmoothOutline(0, 0, "AB", 0x7FFFFFFF, kWhite, 0), 0);
  EXPECT_EQ(pic.TextOutSmoothShadow(0, 0, "", 15, kWhite, 0), 1);
  EXPECT_EQ(pic.TextOutNormal(0, 0, "AB", INT32_MIN, kWhite, 0), 0);
}

TEST(TextStyles, SmoothShadowDropsRowsBelowThePicture) {
  ScopedBlockGlyphs fake;
  CGDIGraphic pic;
  ASSERT_EQ(pic.Create(40, 20), 1);
  ASSERT_EQ(pic.Fill(128, 128, 128), 1);
  ASSERT_EQ(pic.TextOutSmoothShadow(0, 4, "AB", 16, kWhite, kBlack), 1);
  // Text over shadow where they overlap; the shadow shows right and below.
  EXPECT_EQ(At(pic, 2, 5), Px(255, 255, 255));
  EXPECT_EQ(At(pic, 16, 19), Px(0, 0, 0));
  EXPECT_EQ(At(pic, 17, 6), Px(0, 0, 0));
  EXPECT_EQ(At(pic, 0, 3), Px(128, 128, 128));
}

TEST(TextStyles, SmoothOutlineOriginPerGame) {
  ScopedBlockGlyphs fake;
  for (auto game : {krs::Game::Extended, krs::Game::Main}) {
    krs::ScopedGame scoped(game);
    CGDIGraphic pic;
    ASSERT_EQ(pic.Create(640, 480), 1);
    ASSERT_EQ(pic.Fill(100, 100, 100), 1);
    ASSERT_EQ(pic.TextOutSmoothOutline(22, 372, "A", 16, kWhite, kBlack), 1);
    const int gx = game == krs::Game::Extended ? 22 : 21, gy = game == krs::Game::Extended ? 372 : 371;
    SCOPED_TRACE(game == krs::Game::Extended ? "extended" : "main");
    EXPECT_EQ(At(pic, gx, gy), Px(255, 255, 255));
    EXPECT_EQ(At(pic, gx - 1, gy - 1), Px(0, 0, 0));
    // The box starts one pixel left of the glyphs: one pixel of outline there (with
    // a quarter of the thickened body over it), two on the right.
    EXPECT_EQ(At(pic, gx - 1, gy), Px(63, 63, 63));
    EXPECT_EQ(At(pic, gx - 2, gy), Px(100, 100, 100));
    EXPECT_EQ(At(pic, gx + 9, gy), Px(0, 0, 0));
    EXPECT_EQ(At(pic, gx + 10, gy), Px(100, 100, 100));
  }
}

TEST(Dib, WidthRoundingAndDepths) {
  struct { int bits, width, want; } cases[] = {{1, 100, 128}, {8, 100, 100}, {4, 100, 104}, {32, 100, 100},
                                              {16, 101, 102}, {24, 101, 104}};
  for (auto c : cases) {
    CGDIDib dib;
    ASSERT_EQ(dib.Create(c.width, 3, c.bits, 0), 1) << c.bits;
    EXPECT_EQ(dib.m_nWidth, c.want) << c.bits;
    EXPECT_EQ(dib.m_rcRect.right, c.want - 1);
  }
  CGDIDib dib;
  EXPECT_EQ(dib.Create(10, 10, 2, 0), 0);
  EXPECT_EQ(dib.m_nWidth, -1);
}

TEST(Dib, OutlineOffsets) {
  ScopedBlockGlyphs fake(0, true);
  struct { int offset, count; } cases[] = {{1, 4}, {2, 8}, {4, 8}, {8, 16}, {12, 16}};
  for (auto c : cases) {
    CGDIDib dib;
    ASSERT_EQ(dib.Create(64, 64, 1, 0), 1);
    ASSERT_EQ(dib.TextOutOutline(30, 30, "a", 8, c.offset, kWhite, CGDIGraphic::DefaultFace()), 1);
    int set = 0;
    const auto* bits = static_cast<const uint8_t*>(dib.m_lpBits);
    for (int i = 0; i < dib.Stride() * 64; ++i) set += __builtin_popcount(bits[i]);
    EXPECT_EQ(set, c.count) << c.offset;
    EXPECT_EQ(bits[30 * dib.Stride() + 3] & 0x02, 0) << "never at the origin";
  }
}

// The golden image: every style with the installed CJK font. Set
// KRS_UPDATE_GOLDEN=1 to rewrite it after a deliberate change.
TEST(TextStyles, GoldenImageWithRealFont) {
  CGDIGraphic pic;
  ASSERT_EQ(pic.Create(200, 132), 1);
  for (int y = 0; y < 132; ++y)
    for (int x = 0; x < 200; ++x) pic.m_lpBits[y * 200 + x] = Px(40 + x / 2, 60, 120 + y / 2);
  const std::string text = platform::FromUtf8("文字Ab漢", platform::CodePage::CP936);
  for (int s = 0; s < 6; ++s)
    ASSERT_EQ(pic.TextOutStyle(s, 8, 4 + s * 21, text.c_str(), 18, Rgb(255, 255, 255), Rgb(0, 0, 0)), 1) << s;
  krw::Picture out{200, 132, std::vector<uint32_t>(pic.m_lpBits, pic.m_lpBits + 200 * 132), {}};
  for (auto& p : out.pixels) p &= 0xFFFFFF;
  const std::string path = std::string(KRS_GRAPHICS_DATA) + "/text_styles.png";
  if (const char* u = std::getenv("KRS_UPDATE_GOLDEN"); u && *u == '1') {
    auto png = krw::EncodePng(out);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  krw::Picture golden;
  std::string err;
  ASSERT_TRUE(krw::DecodePng(bytes, &golden, &err)) << err;
  ASSERT_EQ(golden.width, 200);
  ASSERT_EQ(golden.height, 132);
  int diff = 0;
  for (size_t i = 0; i < golden.pixels.size(); ++i) diff += golden.pixels[i] != out.pixels[i];
  EXPECT_EQ(diff, 0);
}

}  // namespace
