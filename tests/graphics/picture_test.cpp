// Blits, blends, darkening, sepia and the bitmap writer of the picture object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

#include "engine/graphics/GDIGraphic.h"
#include "platform/files.h"
#include "platform/gfx/gfx.h"

namespace {

// Checks the drawing operations of the picture object against values worked out by hand and
// against a slow model that handles one channel at a time. Pictures hold colour in 32-bit words
// and alpha in a separate, optional plane. Source and darkening rectangles include their right and
// bottom edges, so 0, 0, 1, 1 covers four pixels. Operations return 1 when they drew and 0 when
// they refused or nothing was left after clipping. Byte 3 of a pixel is often compared too,
// because the operations differ in whether they copy, clear or keep it.
uint32_t Px(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// A picture filled with one pixel value (and one alpha value when given).
void Make(CGDIGraphic& pic, int w, int h, uint32_t px, int alpha = -1) {
  // A negative alpha leaves the picture without an alpha plane, which is a different state from a
  // plane full of 255. A failed assertion returns only from this helper, not from the test.
  ASSERT_EQ(pic.Create(w, h), 1);
  std::fill_n(pic.m_lpBits, w * h, px);
  if (alpha >= 0) {
    ASSERT_EQ(pic.CreateAlpha(), 1);
    std::fill_n(pic.m_lpAlpha, w * h, uint8_t(alpha));
  }
}

TEST(Picture, CreateAndReleaseStates) {
  CGDIGraphic pic;
  EXPECT_EQ(pic.m_nWidth, -1);
  EXPECT_EQ(pic.CreateAlpha(), 0);  // no bitmap yet
  ASSERT_EQ(pic.Create(4, 3), 1);
  // The source rectangle is inclusive: a 4 x 3 picture ends at column 3 and row 2.
  EXPECT_EQ(pic.m_rcSrc.right, 3);
  EXPECT_EQ(pic.m_rcSrc.bottom, 2);
  EXPECT_EQ(pic.m_lpBits[11], 0u);
  ASSERT_EQ(pic.CreateAlpha(), 1);
  pic.m_lpAlpha[0] = 7;
  EXPECT_EQ(pic.CreateAlpha(), 0);  // keeps the existing plane
  EXPECT_EQ(pic.m_lpAlpha[0], 7);
  EXPECT_EQ(pic.ReleaseAlpha(), 1);
  EXPECT_EQ(pic.ReleaseAlpha(), 0);
  // A refused Create does not keep the earlier 4 x 3 picture. The object returns to its empty
  // state, with width -1 and no bitmap.
  EXPECT_EQ(pic.Create(0, 5), 0);
  EXPECT_EQ(pic.m_nWidth, -1);
  EXPECT_EQ(pic.m_hBitmap, nullptr);
  EXPECT_STREQ(pic.m_szFace, CGDIGraphic::DefaultFace());
}

// One blend of a flat source onto a flat destination. An alpha of -1 means no alpha plane, extra
// is the opacity or intensity and is unused by AlphaBlt, and want is compared in all 32 bits.
struct BlendCase {
  const char* name;
  int op;  // 0 AlphaBlt, 1 AlphaBltOpacity, 2 AddBlt
  uint32_t src, dst;
  int alpha, extra;
  uint32_t want;
};

TEST(Picture, BlendFormulasPixelExact) {
  // The source weight is t = alpha + 1 and the destination weight 257 - t, with the sum shifted
  // right by 8. At alpha 64, blue 100 over 100 gives (100 * 65 + 100 * 192) >> 8 = 100. Opacity
  // scales the weight first: alpha 10 at opacity 1 gives (11 * 2) >> 8 = 0, so nothing is drawn.
  const BlendCase cases[] = {
      {"alpha 128 over black", 0, Px(200, 100, 50), 0, 128, 0, Px(200 * 129 >> 8, 100 * 129 >> 8, 50 * 129 >> 8)},
      {"alpha 255 copies all bytes", 0, 0xAB112233, Px(9, 9, 9), 255, 0, 0xAB112233},
      {"alpha 0 leaves", 0, Px(255, 255, 255), 0xCC010203, 0, 0, 0xCC010203},
      {"alpha 64 mix", 0, Px(255, 0, 100), Px(0, 255, 100), 64,
       0, Px((255 * 65) >> 8, (255 * (257 - 65)) >> 8, (100 * 65 + 100 * 192) >> 8)},
      {"opacity 255 equals alpha", 1, Px(200, 100, 50), 0, 128, 255, Px(200 * 129 >> 8, 100 * 129 >> 8, 50 * 129 >> 8)},
      {"opacity 128 of opaque", 1, Px(255, 255, 255), 0, 255, 128, Px((255 * 129 + 0) >> 8, (255 * 129) >> 8, (255 * 129) >> 8)},
      {"opacity 300 of opaque copies", 1, 0x7F102030, 0, 255, 300, 0x7F102030},
      {"opacity 1 of alpha 10 is nothing", 1, Px(255, 255, 255), Px(1, 2, 3), 10, 1, Px(1, 2, 3)},
      {"add white full", 2, Px(255, 255, 255), Px(10, 20, 30), -1, 255, Px(255, 255, 255)},
      {"add saturates one channel", 2, Px(200, 10, 0), Px(100, 100, 100), -1, 255, Px(255, 110, 100)},
      {"add half", 2, Px(100, 200, 1), Px(0, 0, 0), -1, 127, Px(50, 100, 0)},
      {"add black skipped keeps byte 3", 2, 0xFF000000, 0x55010203, -1, 255, 0x55010203},
      {"add intensity above 255", 2, Px(1, 1, 1), Px(0, 0, 0), -1, 1000, Px(1, 1, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CGDIGraphic src, dst;
    Make(src, 2, 2, c.src, c.alpha);
    Make(dst, 2, 2, c.dst);
    int r = c.op == 0   ? dst.AlphaBlt(0, 0, &src, 0, 0, 1, 1)
            : c.op == 1 ? dst.AlphaBltOpacity(0, 0, &src, 0, 0, 1, 1, c.extra)
                        : dst.AddBlt(0, 0, &src, 0, 0, 1, 1, c.extra);
    EXPECT_EQ(r, 1);
    // Index 3 is the bottom right pixel of the 2 x 2 picture, so this also shows that the
    // inclusive rectangle reaches the last row and column.
    EXPECT_EQ(dst.m_lpBits[3], c.want) << std::hex << dst.m_lpBits[3];
  }
}

// The row kernels work several pixels at a time; every pixel must still follow the
// per-channel rules, byte 3 included.
TEST(Picture, WideRowsMatchPerPixelRules) {
  uint32_t seed = 12345;
  // The shift leaves 24 random bits with byte 3 zero, which is why the pixels below OR in a second
  // draw to fill that byte. The fixed start value repeats the same data on each run.
  auto rnd = [&seed] { seed = seed * 1103515245u + 12345u; return seed >> 8; };
  auto chan = [](uint32_t p, int sh) { return (p >> sh) & 0xFF; };
  // Reference blend for one pixel. Only the three colour channels are computed, so byte 3 of a
  // mixed pixel is expected to be zero.
  auto mix = [&](uint32_t s, uint32_t d, uint32_t t) {
    uint32_t out = 0;
    for (int sh = 0; sh < 24; sh += 8) out |= ((chan(s, sh) * t + chan(d, sh) * (257 - t)) >> 8) << sh;
    return out;
  };
  // A width of 37 is odd, so rows do not divide evenly into groups of 4, 8 or 16 and leave pixels
  // over. The destination is 5 wider and drawn from x = 3, leaving 3 columns before and 2 after
  // that must not change.
  const int w = 37, h = 3;
  for (int op = 0; op < 4; ++op) {
    // Only the opacity and additive blends use param; for alpha blending and darkening the loop
    // just repeats the check with new random pixels.
    for (int param : {1, 77, 200, 254, 255}) {
      CGDIGraphic src, dst;
      ASSERT_EQ(src.Create(w, h), 1);
      ASSERT_EQ(dst.Create(w + 5, h), 1);
      ASSERT_EQ(src.CreateAlpha(), 1);
      for (int i = 0; i < w * h; ++i) {
        src.m_lpBits[i] = rnd() | (rnd() << 24);
        const uint32_t r = rnd() % 4;
        src.m_lpAlpha[i] = uint8_t(r == 0 ? 0 : r == 1 ? 255 : rnd());
        if (rnd() % 5 == 0) src.m_lpBits[i] &= 0xFF000000;  // black with byte 3 set
        // The middle row clear, then opaque, then half, in runs as long as the widest steps.
        const int x = i % w;
        if (i / w == 1) src.m_lpAlpha[i] = uint8_t(x < 16 ? 0 : x < 32 ? 255 : 128);
      }
      for (int i = 0; i < (w + 5) * h; ++i) dst.m_lpBits[i] = rnd() | (rnd() << 24);
      // Taken before drawing and then updated by the model, so pixels outside the drawn area are
      // compared with their old values.
      std::vector<uint32_t> want(dst.m_lpBits, dst.m_lpBits + (w + 5) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint32_t s = src.m_lpBits[y * w + x], a = src.m_lpAlpha[y * w + x];
          uint32_t& d = want[size_t(y * (w + 5) + x + 3)];
          if (op == 0) {
            if (a == 255) d = s;
            else if (a != 0) d = mix(s, d, a + 1);
          } else if (op == 1) {
            // Opacity 255 needs the extra test below: with alpha 0 the weight is (1 * 256) >> 8 =
            // 1, not 0, yet a fully clear pixel must stay unchanged. At 254 the same pixel gives
            // 255 >> 8 = 0 and is skipped anyway.
            const uint32_t o = param < 255 ? uint32_t(param) + 1 : 256, t = ((a + 1) * o) >> 8;
            if (t == 256) d = s;
            else if (t != 0 && !(param == 255 && a == 0)) d = mix(s, d, t);
          } else if (op == 2) {
            const uint32_t k = uint32_t(param) + 1;
            // A source pixel with black colour is skipped whole, so the destination keeps its byte
            // 3. Any other source pixel clears that byte, even where the sum changes no colour.
            if (s & 0xFFFFFF) {
              uint32_t out = 0;
              for (int sh = 0; sh < 24; sh += 8) out |= std::min(255u, chan(d, sh) + ((chan(s, sh) * k) >> 8)) << sh;
              d = out;
            }
          } else {
            // Shifting the whole word halves all channels at once; the mask removes the bit that
            // slid in from the channel above and clears byte 3.
            d = (d >> 1) & 0x007F7F7F;
          }
        }
      // DarkenRect takes the last column instead of a width: 3 + 37 - 1 = 39, which is w + 2.
      int r = op == 0   ? dst.AlphaBlt(3, 0, &src, 0, 0, w - 1, h - 1)
              : op == 1 ? dst.AlphaBltOpacity(3, 0, &src, 0, 0, w - 1, h - 1, param)
              : op == 2 ? dst.AddBlt(3, 0, &src, 0, 0, w - 1, h - 1, param)
                        : dst.DarkenRect(3, 0, w + 2, h - 1);
      ASSERT_EQ(r, 1);
      for (int i = 0; i < (w + 5) * h; ++i)
        ASSERT_EQ(dst.m_lpBits[i], want[size_t(i)]) << "op " << op << " param " << param << " pixel " << i;
    }
  }
}

TEST(Picture, BlendRefusals) {
  CGDIGraphic opaque, alpha, dst;
  Make(opaque, 4, 4, Px(1, 1, 1));
  Make(alpha, 4, 4, Px(1, 1, 1), 200);
  Make(dst, 4, 4, 0);
  // AlphaBlt needs a source with an alpha plane and refuses one without, rather than falling back
  // to a plain copy. Zero opacity and zero intensity are likewise reported as 0.
  EXPECT_EQ(dst.AlphaBlt(0, 0, &opaque, 0, 0, 3, 3), 0);
  EXPECT_EQ(dst.AlphaBltOpacity(0, 0, &alpha, 0, 0, 3, 3, 0), 0);
  EXPECT_EQ(dst.AddBlt(0, 0, &opaque, 0, 0, 3, 3, 0), 0);
  EXPECT_EQ(dst.m_lpBits[0], 0u);
}

TEST(Picture, ClippingLeftRightAndSource) {
  CGDIGraphic src, dst;
  ASSERT_EQ(src.Create(100, 1), 1);
  // Pixel values are the column number plus one, so each result names the column it came from, and
  // 0 can only mean untouched.
  for (int i = 0; i < 100; ++i) src.m_lpBits[i] = uint32_t(i + 1);
  ASSERT_EQ(dst.Create(120, 1), 1);
  // x = -10: columns 10..99 land at 0.
  ASSERT_EQ(dst.BitBlt(-10, 0, &src, 0, 0, 99, 0, platform::gfx::kRopCopy), 1);
  EXPECT_EQ(dst.m_lpBits[0], 11u);
  EXPECT_EQ(dst.m_lpBits[89], 100u);
  EXPECT_EQ(dst.m_lpBits[90], 0u);
  EXPECT_EQ(dst.BitBlt(-100, 0, &src, 0, 0, 99, 0, platform::gfx::kRopCopy), 0);
  // Past the right edge: only the part inside; starting at the edge draws nothing.
  std::fill_n(dst.m_lpBits, 120, 0u);
  ASSERT_EQ(dst.BitBlt(110, 0, &src, 0, 0, 99, 0, platform::gfx::kRopCopy), 1);
  EXPECT_EQ(dst.m_lpBits[119], 10u);
  EXPECT_EQ(dst.BitBlt(120, 0, &src, 0, 0, 99, 0, platform::gfx::kRopCopy), 0);
  EXPECT_EQ(dst.BitBlt(0, 1, &src, 0, 0, 99, 0, platform::gfx::kRopCopy), 0);
  // A source rectangle reaching past the source picture stops at its edge.
  std::fill_n(dst.m_lpBits, 120, 0xEEu);
  ASSERT_EQ(dst.BitBlt(0, 0, &src, 90, 0, 150, 5, platform::gfx::kRopCopy), 1);
  EXPECT_EQ(dst.m_lpBits[9], 100u);
  EXPECT_EQ(dst.m_lpBits[10], 0xEEu);
  // Source columns -3 to 2 ask for six pixels at 5. The three missing ones are cut off and the
  // target moves along with them, so column 0 lands at 5 + 3 = 8 and position 7 keeps 98 from the
  // blit before.
  ASSERT_EQ(dst.BitBlt(5, 0, &src, -3, 0, 2, 0, platform::gfx::kRopCopy), 1);
  EXPECT_EQ(dst.m_lpBits[7], 98u);
  EXPECT_EQ(dst.m_lpBits[8], 1u);
  EXPECT_EQ(dst.m_lpBits[10], 3u);
  EXPECT_EQ(dst.m_lpBits[11], 0xEEu);
  EXPECT_EQ(dst.BitBlt(0, 0, &src, 5, 0, 4, 0, platform::gfx::kRopCopy), 0);  // empty rectangle
}

TEST(Picture, BlendsClipToSourceToo) {
  CGDIGraphic src, dst;
  Make(src, 4, 4, Px(255, 255, 255), 255);
  Make(dst, 16, 16, 0);
  // The source rectangle is cut to columns and rows 2 to 3, so only a 2 x 2 block is drawn and (4,
  // 4) stays black.
  ASSERT_EQ(dst.AlphaBlt(2, 2, &src, 2, 2, 40, 40), 1);
  EXPECT_EQ(dst.m_lpBits[2 * 16 + 2], Px(255, 255, 255));
  EXPECT_EQ(dst.m_lpBits[3 * 16 + 3], Px(255, 255, 255));
  EXPECT_EQ(dst.m_lpBits[4 * 16 + 4], 0u);
  ASSERT_EQ(dst.AddBlt(0, 10, &src, -2, 0, 3, 3, 255), 1);
  EXPECT_EQ(dst.m_lpBits[10 * 16 + 1], 0u);
  EXPECT_EQ(dst.m_lpBits[10 * 16 + 2], Px(255, 255, 255));
}

TEST(Picture, BltChoosesByAlphaAndRasterCode) {
  CGDIGraphic src, dst;
  Make(src, 2, 1, Px(0, 0x0F, 0));
  Make(dst, 2, 1, Px(0, 0xF0, 0));
  // The all-zero rectangle still covers one pixel, because its edges are inclusive. ORing 0x0F
  // into 0xF0 gives 0xFF.
  ASSERT_EQ(dst.Blt(0, 0, &src, 0, 0, 0, 0, platform::gfx::kRopOr), 1);
  EXPECT_EQ(dst.m_lpBits[0], Px(0, 0xFF, 0));
  ASSERT_EQ(dst.Blt(0, 0, &src, 0, 0, 1, 0, 0), 1);  // 0 means copy
  EXPECT_EQ(dst.m_lpBits[0], Px(0, 0x0F, 0));
  ASSERT_EQ(src.CreateAlpha(), 1);
  src.m_lpAlpha[0] = 0;
  // A value that a plain copy would overwrite. With alpha 0 on this pixel it survives only if Blt
  // goes through the alpha plane.
  dst.m_lpBits[0] = 5;
  ASSERT_EQ(dst.Blt(0, 0, &src, 0, 0, 1, 0, 0), 1);  // drawn through the alpha plane
  EXPECT_EQ(dst.m_lpBits[0], 5u);
  EXPECT_EQ(dst.m_lpBits[1], Px(0, 0x0F, 0));
  CGDIGraphic empty;
  EXPECT_EQ(dst.Blt(0, 0, &empty, 0, 0, 1, 0, 0), 0);
}

TEST(Picture, DarkenAndFill) {
  CGDIGraphic pic;
  Make(pic, 4, 4, 0xFFFFFFFF);
  // Unlike the blits, DarkenRect does not clip. A rectangle that leaves the picture or has its
  // edges reversed is refused and nothing changes.
  EXPECT_EQ(pic.DarkenRect(0, 0, 4, 3), 0);  // right == width
  EXPECT_EQ(pic.DarkenRect(-1, 0, 2, 2), 0);
  EXPECT_EQ(pic.DarkenRect(2, 0, 1, 0), 0);
  EXPECT_EQ(pic.m_lpBits[0], 0xFFFFFFFFu);
  ASSERT_EQ(pic.DarkenRect(1, 1, 2, 2), 1);
  EXPECT_EQ(pic.m_lpBits[5], 0x007F7F7Fu);
  EXPECT_EQ(pic.m_lpBits[0], 0xFFFFFFFFu);
  EXPECT_EQ(pic.m_lpBits[15], 0xFFFFFFFFu);
  ASSERT_EQ(pic.Darken(), 1);
  // The second halving of this pixel: 0xFF became 0x7F in the rectangle and now becomes 0x3F.
  EXPECT_EQ(pic.m_lpBits[5], 0x003F3F3Fu);
  ASSERT_EQ(pic.CreateAlpha(), 1);
  pic.m_lpAlpha[0] = 9;
  ASSERT_NE(pic.Fill(10, 20, 30), 0);
  EXPECT_EQ(pic.m_lpBits[15] & 0xFFFFFF, Px(10, 20, 30));
  EXPECT_EQ(pic.m_lpAlpha[0], 9);
}

TEST(Picture, SepiaCurves) {
  // Up to 128 red follows (368 * L + 127) / 254 and blue (70 * L + 126) / 127: for 64 that is 93
  // and 36. The same blue formula gives only 141 at 255, where white is expected, so bright greys
  // must follow another rule.
  struct { int grey; uint32_t want; } cases[] = {
      {0, Px(0, 0, 0)}, {255, Px(255, 255, 255)}, {128, Px(185, 155, 71)},
      {127, Px(184, 154, 70)}, {1, Px(1, 1, 1)}, {64, Px(93, 78, 36)},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.grey);
    CGDIGraphic pic;
    Make(pic, 1, 1, 0xFF000000 | Px(c.grey, c.grey, c.grey));
    pic.Sepia();
    EXPECT_EQ(pic.m_lpBits[0], c.want);
  }
  // Luminance weights: pure red 255 gives L = 76.
  CGDIGraphic red;
  Make(red, 1, 1, Px(255, 0, 0));
  red.Sepia();
  // L is 255 * 299 / 1000 = 76 rounded down, and the formulas then give 110 for red and 42 for
  // blue.
  EXPECT_EQ(red.m_lpBits[0], Px((368 * 76 + 127) / 254, 92, (70 * 76 + 126) / 127));
}

TEST(Picture, SaveBmpThreeByTwoIs78Bytes) {
  CGDIGraphic pic;
  ASSERT_EQ(pic.Create(3, 2), 1);
  // Each pixel is a multiple of 0x010203, so pixel 3 has red 4, green 8 and blue 12. Byte 3 is set
  // to 0xAA to show that it does not reach the 24-bit file.
  for (int i = 0; i < 6; ++i) pic.m_lpBits[i] = 0xAA000000u | uint32_t(0x010203 * (i + 1));
  auto path = std::filesystem::temp_directory_path() / ("krs_bmp_" + std::to_string(getpid()) + ".bmp");
  ASSERT_EQ(pic.SaveBMP(path.c_str()), 1);
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(path);
  // Three pixels take 9 bytes, padded to 12 because BMP rows are multiples of 4. Two rows after
  // the 54-byte header make 54 + 24 = 78.
  ASSERT_EQ(bytes.size(), 78u);
  const uint8_t head[54] = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
  EXPECT_TRUE(std::equal(head, head + 54, bytes.begin()));
  // Bottom row first: pixels 3, 4, 5 as blue, green, red, then 3 zero bytes.
  const uint8_t row0[12] = {12, 8, 4, 15, 10, 5, 18, 12, 6, 0, 0, 0};
  const uint8_t row1[12] = {3, 2, 1, 6, 4, 2, 9, 6, 3, 0, 0, 0};
  EXPECT_TRUE(std::equal(row0, row0 + 12, bytes.begin() + 54));
  EXPECT_TRUE(std::equal(row1, row1 + 12, bytes.begin() + 66));
  EXPECT_EQ(pic.SaveBMP("/nonexistent-dir/x.bmp"), 0);
  // A write that fails part-way keeps the old file whole.
  ASSERT_EQ(pic.SaveBMP(path.c_str()), 1);
  // Sixty bytes is the header plus 6, so the failure falls in the middle of the first row. The
  // size of 78 checked afterwards shows that the shorter output did not replace the earlier file.
  platform::fs::InjectWriteFailureAfter(60);
  EXPECT_EQ(pic.SaveBMP(path.c_str()), 0);
  platform::fs::InjectWriteFailureAfter(-1);
  EXPECT_EQ(std::filesystem::file_size(path), 78u);
  std::filesystem::remove(path);
}

}  // namespace
