// The loader's vector row conversions against the per-pixel rules on lengths around
// the vector widths, and whole loads of pictures wide enough to take the vector paths
// (and, for the scrambled format, planes longer than the scrambler's key table).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include <unistd.h>

#include "engine/data/CompressCodec.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/GraphicLoader.h"
#include "engine/graphics/GraphicLoaderKernels.h"
#include "platform/files.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/cgf_writer.h"
#include "tools/writers/compress_writer.h"

namespace {

// Checks the picture loader on two levels. The kernel tests run each row conversion on random
// bytes at these lengths, which sit on and beside multiples of 16, and compare the result with a
// plain per-pixel loop; the scrambler is compared with the writer's in the same way. WideLoadTest
// then writes generated pictures into an archive, binds it to the shared loader and requires every
// decoded pixel and alpha value to match. Random data comes from fixed seeds, so a failure
// repeats.
const size_t kLengths[] = {0, 1, 3, 15, 16, 17, 31, 33, 47, 48, 49, 64, 101};

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

TEST(LoaderKernels, RowConversionsMatchThePixelRules) {
  std::mt19937 rng(11);
  for (size_t n : kLengths) {
    SCOPED_TRACE(n);
    // One byte in, so no input lies on a vector boundary.
    const auto b = RandomBytes(rng, n + 1), g = RandomBytes(rng, n + 1), r = RandomBytes(rng, n + 1);
    const auto rgb = RandomBytes(rng, 3 * n + 1), rgba = RandomBytes(rng, 4 * n + 1);
    // One element more than the kernel may write. The last keeps its marker value unless a vector
    // store runs past n; for n = 0 that is all there is to check.
    std::vector<uint32_t> got(n + 1, 0xDEADBEEF);
    std::vector<uint8_t> alpha(n + 1, 0x5A);

    loadkernel::PlanesToPixels(got.data(), b.data() + 1, g.data() + 1, r.data() + 1, n);
    // A pixel is 0x00RRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x00123456, with the top byte
    // zero.
    for (size_t x = 0; x < n; ++x)
      ASSERT_EQ(got[x], uint32_t(r[x + 1]) << 16 | uint32_t(g[x + 1]) << 8 | b[x + 1]) << x;
    EXPECT_EQ(got[n], 0xDEADBEEF);

    loadkernel::RgbToPixels(got.data(), rgb.data() + 1, n);
    for (size_t x = 0; x < n; ++x) {
      const uint8_t* s = rgb.data() + 1 + 3 * x;
      ASSERT_EQ(got[x], uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2]) << x;
    }
    EXPECT_EQ(got[n], 0xDEADBEEF);

    // Alpha goes to its own array, and the top byte of the pixel stays zero.
    loadkernel::RgbaToPixels(got.data(), alpha.data(), rgba.data() + 1, n);
    for (size_t x = 0; x < n; ++x) {
      const uint8_t* s = rgba.data() + 1 + 4 * x;
      ASSERT_EQ(got[x], uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2]) << x;
      ASSERT_EQ(alpha[x], s[3]) << x;
    }
    EXPECT_EQ(got[n], 0xDEADBEEF);
    EXPECT_EQ(alpha[n], 0x5A);

    auto v = RandomBytes(rng, n + 1), want = v;
    // Each byte is combined with the result before it, not with the original neighbour: 1, 2, 4
    // becomes 1, 3, 7. The first byte of the run has no predecessor and stays, and index 0 lies
    // outside the run.
    for (size_t i = 2; i <= n; ++i) want[i] ^= want[i - 1];
    loadkernel::RunningXor(v.data() + 1, n);
    EXPECT_EQ(v, want);
  }
}

TEST(LoaderKernels, ScramblerMatchesTheWriterPastItsKeyTable) {
  std::mt19937 rng(12);
  // 70000 words, more than the key table's 65536, plus three bytes that do not fill a word.
  const auto data = RandomBytes(rng, 4 * 70000 + 3);
  auto ours = data, theirs = data;
  CCompressCodec().Scramble(ours.data(), long(ours.size()));
  krw::ScrambleWords(theirs.data(), theirs.size());
  EXPECT_EQ(ours, theirs);
  // Scrambling is its own inverse, so a second pass restores the input.
  CCompressCodec().Scramble(ours.data(), long(ours.size()));
  EXPECT_EQ(ours, data);
}

class WideLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = platform::fs::GetCurrentDirectory();
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("krs_wide_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(platform::fs::SetCurrentDirectory(dir_.string()));
  }
  void TearDown() override {
    // The loader outlives the test, so its archive is pointed at another name before the directory
    // is deleted.
    GetGraphicLoader().Archive(0).SetArchive("gone");
    platform::fs::SetCurrentDirectory(old_);
    std::filesystem::remove_all(dir_);
  }
  // Call this after all entries are added, because it writes the archive out. SetArchive finds the
  // file by its base name through the current directory set in SetUp.
  void Bind() {
    ASSERT_TRUE(arc_.WriteFile((dir_ / "Graphic.arc").string()));
    ASSERT_EQ(GetGraphicLoader().Archive(0).SetArchive("Graphic"), 1);
  }
  static krw::Picture Noise(int w, int h, bool alpha, uint32_t seed) {
    std::mt19937 rng(seed);
    krw::Picture p;
    p.width = w;
    p.height = h;
    // Masked to 24 bits, because the loader's pixels have a zero top byte and are compared whole.
    for (int i = 0; i < w * h; ++i) p.pixels.push_back(rng() & 0xFFFFFF);
    if (alpha)
      for (int i = 0; i < w * h; ++i) p.alpha.push_back(uint8_t(rng()));
    return p;
  }
  static void ExpectPicture(const char* name, const krw::Picture& p) {
    SCOPED_TRACE(name);
    CGDIGraphic g;
    ASSERT_EQ(GetGraphicLoader().GDILoad(name, &g), 1);
    ASSERT_EQ(g.m_nWidth, p.width);
    ASSERT_EQ(g.m_nHeight, p.height);
    for (int i = 0; i < p.width * p.height; ++i) ASSERT_EQ(g.m_lpBits[i], p.pixels[size_t(i)]) << i;
    if (p.alpha.empty()) {
      // A picture without alpha must leave the pointer null, not get a filled plane.
      EXPECT_EQ(g.m_lpAlpha, nullptr);
    } else {
      ASSERT_NE(g.m_lpAlpha, nullptr);
      for (int i = 0; i < p.width * p.height; ++i) ASSERT_EQ(g.m_lpAlpha[i], p.alpha[size_t(i)]) << i;
    }
  }

  krw::ArchiveWriter arc_;
  std::filesystem::path dir_;
  std::string old_;
};

TEST_F(WideLoadTest, EveryVariantAndPngDecodeExactlyOnAnOddWidth) {
  // 83 = 5 * 16 + 3, so every row leaves three pixels after the last full step of 16.
  const auto rgb = Noise(83, 9, false, 1), rgba = Noise(83, 9, true, 2);
  // Each case points to the picture it was built from, so the two pictures must outlive the table.
  struct { const char* name; std::vector<uint8_t> file; const krw::Picture* want; } cases[] = {
      {"v1.cgf", krw::BuildCgf(rgb, 1), &rgb},     {"v2.cgf", krw::BuildCgf(rgb, 2), &rgb},
      {"v3.cgf", krw::BuildCgf(rgb, 3), &rgb},     {"v1a.cgf", krw::BuildCgf(rgba, 1), &rgba},
      {"v3a.cgf", krw::BuildCgf(rgba, 3), &rgba},  {"rgb.png", krw::EncodePng(rgb), &rgb},
      {"rgba.png", krw::EncodePng(rgba), &rgba},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.file.empty()) << c.name;
    arc_.Add(c.name, c.file);
  }
  Bind();
  // Twice over, so the second round runs on the loader's reused working memory.
  for (int round = 0; round < 2; ++round)
    for (const auto& c : cases) ExpectPicture(c.name, *c.want);
}

TEST_F(WideLoadTest, ScrambledPlanesLongerThanTheKeyTableDecode) {
  // Noise does not compress: each packed plane outgrows the scrambler's key table.
  const auto pic = Noise(600, 460, false, 3);
  const auto file = krw::BuildCgf(pic, 1);
  // 600 * 460 gives 276,000 bytes a plane, or 69,000 words against a key table of 65,536. This
  // check fails if the planes were packed too small to reach past the table.
  ASSERT_GT(file.size(), size_t(3 * 4 * 65536));
  arc_.Add("big.cgf", file);
  Bind();
  ExpectPicture("big.cgf", pic);
}

}  // namespace
