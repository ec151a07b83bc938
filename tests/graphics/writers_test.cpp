// The picture writers against fixed bytes, so the loader and the writers cannot
// share one mistake; and the tools' CGF and PNG round trips.
#include <gtest/gtest.h>

#include "tools/writers/bmp_writer.h"
#include "tools/writers/cgf_writer.h"
#include "tools/writers/compress_writer.h"
#include "tools/writers/wipemap_writer.h"

namespace {

// Builds the value low byte first, so the result does not depend on the host's byte order. There
// is no bounds check: four bytes must exist from `at` onward.
uint32_t Get32(const std::vector<uint8_t>& v, size_t at) {
  return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}

TEST(Writers, CgfLayoutAndRoundTrip) {
  krw::Picture pic{3, 2, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112}, {}};
  for (int variant = 1; variant <= 3; ++variant) {
    SCOPED_TRACE(variant);
    for (bool alpha : {false, true}) {
      krw::Picture p = pic;
      // One alpha byte for each of the 3 x 2 pixels. An empty alpha vector is what selects 24 bits
      // and three planes.
      if (alpha) p.alpha = {0, 50, 100, 150, 200, 255};
      const auto file = krw::BuildCgf(p, variant);
      const std::vector<uint8_t> head = {'C', 'G', 'F', 0x1A, uint8_t(variant), uint8_t(alpha ? 32 : 24), 3, 0, 2, 0};
      ASSERT_GE(file.size(), 10u);
      EXPECT_TRUE(std::equal(head.begin(), head.end(), file.begin()));
      // The planes' stored lengths walk exactly to the end of the file.
      size_t pos = 10;
      int planes = 0;
      while (pos < file.size()) {
        // A stored length leaves out its own four bytes, so the step to the next plane is 4 plus
        // that length.
        pos += 4 + Get32(file, pos);
        ++planes;
      }
      EXPECT_EQ(pos, file.size());
      EXPECT_EQ(planes, alpha ? 4 : 3);
      krw::Picture back;
      std::string err;
      ASSERT_TRUE(krw::DecodeCgf(file, &back, &err)) << err;
      EXPECT_EQ(back.pixels, p.pixels);
      EXPECT_EQ(back.alpha, p.alpha);
      const auto png = krw::EncodePng(back);
      krw::Picture again;
      ASSERT_TRUE(krw::DecodePng(png, &again, &err)) << err;
      EXPECT_EQ(again.pixels, p.pixels);
      EXPECT_EQ(again.alpha, p.alpha);
    }
  }
  // Variant 3 stores the XOR of each byte with the one before it.
  const std::vector<uint8_t> plane = {5, 5, 5, 6};
  const auto packed = krw::PackPlane(plane, 3);
  // The first 5 is kept, then 5^5 = 0, 5^5 = 0 and 5^6 = 3.
  EXPECT_EQ(packed, krw::CompressBlock(std::vector<uint8_t>{5, 0, 0, 3}, false));
  EXPECT_TRUE(krw::BuildCgf(pic, 4).empty());
  std::string err;
  krw::Picture out;
  // The header is well formed, but the first plane claims 0xFFFF bytes and none follow.
  EXPECT_FALSE(krw::DecodeCgf({'C', 'G', 'F', 0x1A, 1, 24, 3, 0, 2, 0, 0xFF, 0xFF, 0, 0}, &out, &err));
}

TEST(Writers, BmpAndMaskBytes) {
  krw::Picture pic{3, 2, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112}, {}};
  const auto bmp = krw::BuildBmp(pic);
  // Each row is 3 x 3 = 9 bytes padded to 12, so 54 + 2 x 12 = 78.
  ASSERT_EQ(bmp.size(), 78u);
  EXPECT_EQ(Get32(bmp, 2), 78u);
  EXPECT_EQ(Get32(bmp, 10), 54u);
  EXPECT_EQ(bmp[28], 24);
  // Bottom row first, blue green red, padded with zeros to 12 bytes.
  const std::vector<uint8_t> row0 = {0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0x12, 0x11, 0x10, 0, 0, 0};
  EXPECT_TRUE(std::equal(row0.begin(), row0.end(), bmp.begin() + 54));
  const auto mask = krw::BuildMask8(3, 1, {7, 8, 9});
  // 256 palette entries of four bytes put the pixels at 54 + 1024 = 1078; the 3-byte row is padded
  // to 4.
  ASSERT_EQ(mask.size(), 54u + 1024 + 4);
  EXPECT_EQ(Get32(mask, 10), 1078u);
  EXPECT_EQ(mask[28], 8);
  EXPECT_EQ(Get32(mask, 54 + 4 * 200), 0x00C8C8C8u);
  EXPECT_EQ(mask[1078], 7);
  EXPECT_EQ(mask[1081], 0);
}

TEST(Writers, WipeMapLayout) {
  const std::vector<uint8_t> t = {0, 64, 128, 255, 1, 2};
  const auto map = krw::BuildWipeMap(3, 2, t);
  ASSERT_GE(map.size(), 12u);
  EXPECT_EQ(map[4] | map[5] << 8, 3);
  EXPECT_EQ(map[6] | map[7] << 8, 2);
  // The length at offset 8 counts only the packed bytes after the 12-byte header.
  EXPECT_EQ(Get32(map, 8), map.size() - 12);
  std::vector<uint8_t> packed(map.begin() + 12, map.end());
  EXPECT_EQ(packed, krw::CompressBlock(t, true));
  const auto radial = krw::MakeWipeThresholds(9, 9, 2);
  // Index 4 * 9 + 4 is the centre of the 9 x 9 map, and index 0 is a corner.
  EXPECT_EQ(radial[4 * 9 + 4], 0);
  EXPECT_GT(radial[0], 200);
}

}  // namespace
