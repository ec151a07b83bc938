// The picture loader over writer-built archives: every format, masks, wipe maps,
// the secondary archive, and damaged or refused files. Also the mask sprite, which
// loads through it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/config/game_variant.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/GDIMaskSprite.h"
#include "engine/graphics/GraphicLoader.h"
#include "platform/files.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/bmp_writer.h"
#include "tools/writers/cgf_writer.h"
#include "tools/writers/compress_writer.h"
#include "tools/writers/wipemap_writer.h"

namespace {

// Builds small pictures, encodes them in many formats, writes them into two archives in a
// temporary directory and checks what the engine's loader makes of them. A test first adds entries
// to the archive writers, then calls Bind, which puts both files on disk and points the shared
// loader at them; entries added after that would not be in the files. Expected colours are red,
// green and blue packed into the low 24 bits of a word, so many checks mask off byte 3. The loader
// outlives each test, so the fixture has to unbind it again before the directory goes away.
uint32_t Px(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// A 5 x 3 picture with distinct pixels (and alpha when asked).
krw::Picture TestPicture(bool alpha = false, int w = 5, int h = 3) {
  // The colour formulas hold only for small pictures. With the default 15 pixels the last one, i =
  // 14, is (140, 157, 6) with alpha 238. From i = 26 the red term passes 255 and would spill into
  // byte 3, so larger sizes need other formulas.
  krw::Picture p;
  p.width = w;
  p.height = h;
  for (int i = 0; i < w * h; ++i) p.pixels.push_back(Px(10 * i, 255 - 7 * i, (i * 37) & 0xFF));
  if (alpha)
    for (int i = 0; i < w * h; ++i) p.alpha.push_back(uint8_t(i * 17));
  return p;
}

// Encodes a flat picture in memory: channel k of every pixel is value + 40 * k, so 60 gives (60,
// 100, 140). Flat colour at quality 100 keeps the loss small enough for the tests to compare with
// a narrow tolerance.
std::vector<uint8_t> EncodeJpeg(int w, int h, int components, uint8_t value) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error manager has to be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the process on a fatal error, so there is no failure return
  // to handle here.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = components;
  c.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(w) * components);
  for (int i = 0; i < w; ++i)
    for (int k = 0; k < components; ++k) row[size_t(i * components + k)] = uint8_t(value + 40 * k);
  // libjpeg advances next_scanline itself as rows are accepted. The same row buffer is passed each
  // time because all the rows are equal.
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  // The length is final only once jpeg_finish_compress has flushed the stream. libjpeg allocated
  // the buffer with malloc and leaves it to the caller, hence the copy followed by free.
  std::vector<uint8_t> out(buf, buf + size);
  free(buf);
  jpeg_destroy_compress(&c);
  return out;
}

// A PNG through libpng's writer: rows of `channels` bytes a pixel, plain or interlaced.
std::vector<uint8_t> WritePng(int w, int h, int type, const std::vector<uint8_t>& pixels, bool interlaced,
                              const std::vector<png_color>& palette = {}) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a nonzero value; the result is then an empty
  // vector.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep d, size_t n) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), d, d + n);
      },
      nullptr);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, type,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  png_write_info(png, info);
  // The row length is derived from the data, so pixels must hold exactly h rows without padding.
  // For 13 x 11 RGB that is 429 / 11 = 39 bytes a row.
  const size_t stride = pixels.size() / size_t(h);
  std::vector<png_bytep> rows;
  for (int y = 0; y < h; ++y) rows.push_back(const_cast<png_bytep>(pixels.data() + size_t(y) * stride));
  // png_write_image runs all the interlace passes by itself, so plain and interlaced files are
  // written by the same call from the same rows.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Gives each test its own directory, two empty archive writers and the shared loader bound to what
// they write. The working directory is changed for the length of a test because the archives are
// bound by relative name.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = platform::fs::GetCurrentDirectory();
    // The process id separates test programs running at the same time, and the counter separates
    // the tests within one process.
    dir_ = std::filesystem::temp_directory_path() /
           ("krs_loader_" + std::to_string(getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(platform::fs::SetCurrentDirectory(dir_.string()));
  }
  void TearDown() override {
    // Unbind by pointing the readers at archives that no longer exist.
    GetGraphicLoader().Archive(0).SetArchive("gone");
    GetGraphicLoader().Archive(1).SetArchive("gone");
    // Leave the directory before deleting it, so the process is not left standing in one that no
    // longer exists.
    platform::fs::SetCurrentDirectory(old_);
    std::filesystem::remove_all(dir_);
  }
  // Writes and binds the primary (and secondary) archives.
  void Bind() {
    // Both archives are written even when a test added nothing to one of them. A failed assertion
    // here returns from Bind only; the calling test carries on and fails at its first load.
    ASSERT_TRUE(primary_.WriteFile((dir_ / "Graphic.arc").string()));
    ASSERT_TRUE(secondary_.WriteFile((dir_ / "Graphic2.arc").string()));
    // The reader is given the name without its extension and must find Graphic.arc in the current
    // directory, which SetUp has set.
    ASSERT_EQ(GetGraphicLoader().Archive(0).SetArchive("Graphic"), 1);
    ASSERT_EQ(GetGraphicLoader().Archive(1).SetArchive("Graphic2"), 1);
  }
  // Compares size, the low 24 bits of each pixel and the alpha plane. An expected picture without
  // alpha demands that the loaded one has no plane at all, not merely an opaque one.
  static void ExpectPixels(const CGDIGraphic& g, const krw::Picture& p) {
    ASSERT_EQ(g.m_nWidth, p.width);
    ASSERT_EQ(g.m_nHeight, p.height);
    for (int i = 0; i < p.width * p.height; ++i) ASSERT_EQ(g.m_lpBits[i] & 0xFFFFFF, p.pixels[size_t(i)]) << i;
    if (p.alpha.empty()) {
      EXPECT_EQ(g.m_lpAlpha, nullptr);
    } else {
      ASSERT_NE(g.m_lpAlpha, nullptr);
      for (int i = 0; i < p.width * p.height; ++i) ASSERT_EQ(g.m_lpAlpha[i], p.alpha[size_t(i)]) << i;
    }
  }

  krw::ArchiveWriter primary_, secondary_;
  std::filesystem::path dir_;
  std::string old_;
  static inline int counter_ = 0;
};

TEST_F(LoaderTest, EveryFormatLoadsExactly) {
  const auto rgb = TestPicture(), rgba = TestPicture(true);
  primary_.Add("v1.cgf", krw::BuildCgf(rgb, 1));
  primary_.Add("v2.cgf", krw::BuildCgf(rgb, 2));
  primary_.Add("v3.cgf", krw::BuildCgf(rgb, 3));
  primary_.Add("v1a.cgf", krw::BuildCgf(rgba, 1));
  primary_.Add("v2a.cgf", krw::BuildCgf(rgba, 2));
  primary_.Add("rgb.png", krw::EncodePng(rgb));
  primary_.Add("rgba.png", krw::EncodePng(rgba));
  primary_.Add("pic.bmp", krw::BuildBmp(rgb));
  Bind();
  // V2.CGF is stored as v2.cgf, so this entry also requires that lookup ignores case.
  struct { const char* name; int type; const krw::Picture* want; } cases[] = {
      {"v1.cgf", GRAPHIC_CGF, &rgb}, {"V2.CGF", GRAPHIC_CGF, &rgb}, {"v3.cgf", GRAPHIC_CGF, &rgb},
      {"v1a.cgf", GRAPHIC_CGF, &rgba}, {"v2a.cgf", GRAPHIC_CGF, &rgba}, {"rgb.png", GRAPHIC_PNG, &rgb},
      {"rgba.png", GRAPHIC_PNG, &rgba}, {"pic.bmp", GRAPHIC_BMP, &rgb},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GRAPHICINFO info;
    // The information query and the load are checked separately: the query has to give type and
    // size without a picture object to load into.
    ASSERT_EQ(GetGraphicLoader().GetGraphicInfo(c.name, &info), 1);
    EXPECT_EQ(info.nType, c.type);
    EXPECT_EQ(info.nWidth, 5);
    EXPECT_EQ(info.nHeight, 3);
    CGDIGraphic g;
    ASSERT_EQ(g.Load(c.name), 1);
    ExpectPixels(g, *c.want);
  }
}

TEST_F(LoaderTest, PaletteAndJpeg) {
  // The indexes 1, 0, 1 put the second palette entry first, so a decoder that ignored the indexes
  // or mixed up the entries would fail.
  primary_.Add("pal.png", krw::EncodePalettePng(3, 1, {Px(1, 2, 3), Px(200, 100, 50)}, {1, 0, 1}));
  primary_.Add("badpal.png", krw::EncodePalettePng(3, 1, {Px(1, 2, 3), Px(200, 100, 50)}, {1, 0, 2}));
  primary_.Add("rgb.jpg", EncodeJpeg(16, 8, 3, 60));
  primary_.Add("grey.jpg", EncodeJpeg(16, 8, 1, 90));
  Bind();
  CGDIGraphic g;
  ASSERT_EQ(g.Load("pal.png"), 1);
  EXPECT_EQ(g.m_lpBits[0] & 0xFFFFFF, Px(200, 100, 50));
  EXPECT_EQ(g.m_lpBits[1] & 0xFFFFFF, Px(1, 2, 3));
  // An index past the palette is refused.
  EXPECT_EQ(g.Load("badpal.png"), 0);
  ASSERT_EQ(g.Load("rgb.jpg"), 1);
  ASSERT_EQ(g.m_nWidth, 16);
  const uint32_t p = g.m_lpBits[5 * 16 + 7];
  // Expected channels are 60, 60 + 40 and 60 + 80. JPEG converts the colours and rounds on the
  // way, so the values may be off by a few steps.
  EXPECT_NEAR(int((p >> 16) & 0xFF), 60, 3);
  EXPECT_NEAR(int((p >> 8) & 0xFF), 100, 3);
  EXPECT_NEAR(int(p & 0xFF), 140, 3);
  // A greyscale JPEG comes out as grey RGB.
  ASSERT_EQ(g.Load("grey.jpg"), 1);
  const uint32_t q = g.m_lpBits[3];
  EXPECT_NEAR(int((q >> 16) & 0xFF), 90, 2);
  EXPECT_EQ((q >> 16) & 0xFF, q & 0xFF);
}

TEST_F(LoaderTest, MasksBecomeTheAlphaPlane) {
  const auto rgb = TestPicture(false, 2, 2);
  primary_.Add("bg.png", krw::EncodePng(rgb));
  // A 24-bit mask is reduced to one alpha value a pixel with weights 299, 587 and 114 over 1000,
  // rounded down. Equal channels keep their value: 128 * 1000 / 1000 = 128.
  primary_.Add("bg.msk.bmp", krw::BuildMask24(2, 2, {Px(128, 128, 128), Px(255, 0, 0), Px(0, 0, 0), Px(1, 2, 3)}));
  // The mask for a.b.png is a.msk.bmp, so the mask name is built from the part before the first
  // dot, not the last. The bytes of an 8-bit mask become alpha values unchanged.
  primary_.Add("a.b.png", krw::EncodePng(rgb));
  primary_.Add("a.msk.bmp", krw::BuildMask8(2, 2, {9, 8, 7, 6}));
  secondary_.Add("c.bmp", krw::BuildBmp(rgb));
  secondary_.Add("c.msk.bmp", krw::BuildMask8(2, 2, {1, 2, 3, 4}));
  primary_.Add("d.cgf", krw::BuildCgf(rgb, 1));
  primary_.Add("d.msk.bmp", krw::BuildMask8(2, 2, {1, 2, 3, 4}));
  Bind();
  CGDIGraphic g;
  ASSERT_EQ(g.Load("bg.png"), 1);
  ASSERT_NE(g.m_lpAlpha, nullptr);
  EXPECT_EQ(g.m_lpAlpha[0], 128);
  EXPECT_EQ(g.m_lpAlpha[1], 76);  // (299 * 255) / 1000
  EXPECT_EQ(g.m_lpAlpha[2], 0);
  // The integer division gives 1815 / 1000 = 1, which shows that the fraction is dropped.
  EXPECT_EQ(g.m_lpAlpha[3], (587 * 2 + 299 * 1 + 114 * 3) / 1000);
  ASSERT_EQ(g.Load("a.b.png"), 1);
  ASSERT_NE(g.m_lpAlpha, nullptr);
  EXPECT_EQ(g.m_lpAlpha[0], 9);
  EXPECT_EQ(g.m_lpAlpha[3], 6);
  ASSERT_EQ(g.Load("c.bmp"), 1);  // picture and mask from the secondary archive
  ASSERT_NE(g.m_lpAlpha, nullptr);
  EXPECT_EQ(g.m_lpAlpha[2], 3);
  // CGF pictures take their alpha from the file only, and re-creation drops the old plane.
  ASSERT_EQ(g.Load("d.cgf"), 1);
  EXPECT_EQ(g.m_lpAlpha, nullptr);
}

// Refusals fall into two groups with different effects on the target picture. Some files look
// valid at first and fail while being decoded, when the target may already have been re-created;
// others are turned away by the first inspection and must leave the target alone.
TEST_F(LoaderTest, RefusedFiles) {
  const auto rgb = TestPicture();
  auto planes = krw::SplitPlanes(rgb);
  std::vector<std::vector<uint8_t>> packed;
  // These planes are packed as for variant 1, so the raw files below differ from a loadable one
  // only in the header field or the plane count under test.
  for (auto& p : planes) packed.push_back(krw::PackPlane(p, 1));
  primary_.Add("v4.cgf", krw::BuildCgfRaw(4, 24, 5, 3, packed));
  primary_.Add("bits16.cgf", krw::BuildCgfRaw(1, 16, 5, 3, packed));
  auto longer = krw::BuildCgf(rgb, 1);
  longer[10] = 0xFF;  // first plane's length far past the entry
  longer[11] = 0xFF;
  primary_.Add("long.cgf", longer);
  auto crc = krw::BuildCgf(rgb, 3);
  crc[16] ^= 0x55;  // inside the first plane's stream
  primary_.Add("crc.cgf", crc);
  // Holds one plane where a 24-bit picture needs three.
  primary_.Add("short.cgf", krw::BuildCgfRaw(1, 24, 5, 3, {packed[0]}));
  // The claimed size would be about 4.29 thousand million pixels, so it has to be refused from the
  // header, before any memory is reserved for it.
  primary_.Add("huge.cgf", krw::BuildCgfRaw(1, 24, 65535, 65535, packed));
  primary_.Add("grey.png", krw::EncodeGreyPng(4, 4, 8));
  primary_.Add("grey16.png", krw::EncodeGreyPng(4, 4, 16));
  primary_.Add("bmp32.bmp", krw::BuildBmp(rgb, 32));
  auto topdown = krw::BuildBmp(rgb);
  // The height field occupies bytes 22 to 25 in little-endian order, and FD FF FF FF reads as -3.
  // In a BMP a negative height means that the rows are stored top to bottom.
  topdown[22] = 0xFD, topdown[23] = topdown[24] = topdown[25] = 0xFF;  // height -3
  primary_.Add("topdown.bmp", topdown);
  auto png = krw::EncodePng(rgb);
  png.resize(png.size() / 2);
  primary_.Add("cut.png", png);
  primary_.Add("junk.bin", std::vector<uint8_t>(64, 0x42));
  Bind();
  CGDIGraphic g;
  // Variant 4: the picture is re-created at the file's size and stays black.
  EXPECT_EQ(g.Load("v4.cgf"), 0);
  EXPECT_EQ(g.m_nWidth, 5);
  EXPECT_EQ(g.m_lpBits[0], 0u);
  for (const char* name : {"bits16.cgf", "long.cgf", "crc.cgf", "short.cgf", "grey.png", "grey16.png", "cut.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(g.Load(name), 0);
  }
  // Refused by the sniff: the picture is left as it was.
  ASSERT_EQ(g.Create(7, 7), 1);
  for (const char* name : {"huge.cgf", "bmp32.bmp", "topdown.bmp", "junk.bin", "missing.png"}) {
    SCOPED_TRACE(name);
    // Filled with nines beforehand, so the zeros checked below must have been written by the
    // failing query.
    GRAPHICINFO info{9, 9, 9};
    EXPECT_EQ(GetGraphicLoader().GetGraphicInfo(name, &info), 0);
    EXPECT_EQ(info.nType, 0);
    EXPECT_EQ(info.nWidth, 0);
    EXPECT_EQ(g.Load(name), 0);
    EXPECT_EQ(g.m_nWidth, 7);
  }
  EXPECT_EQ(g.Load(nullptr), 0);
  EXPECT_EQ(GetGraphicLoader().GDILoad("v1.cgf", nullptr), 0);
}

TEST_F(LoaderTest, InterlacedPngsLoadLikeTheirPlainTwins) {
  // 13 x 11 leaves every pass of the seven a partial last block.
  const int w = 13, h = 11;
  // The last field is bytes per pixel at 8 bits a channel. Grey with alpha has to load, although
  // the plain grey files in the refusal test do not.
  struct Kind { const char* name; int type; int channels; } kinds[] = {
      {"palette", PNG_COLOR_TYPE_PALETTE, 1}, {"rgb", PNG_COLOR_TYPE_RGB, 3},
      {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 4}, {"greyalpha", PNG_COLOR_TYPE_GRAY_ALPHA, 2}};
  std::vector<png_color> palette;
  for (int i = 0; i < 200; ++i) palette.push_back({png_byte(i), png_byte(255 - i), png_byte(i * 7)});
  for (const Kind& k : kinds) {
    std::vector<uint8_t> pixels(size_t(w * h * k.channels));
    // The modulus 200 keeps palette indexes within the 200 entries built above; an index past the
    // end would get the file refused. The other kinds use the full byte range.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 53 + i / 7) % (k.channels == 1 ? 200 : 256));
    const std::vector<png_color> pal = k.type == PNG_COLOR_TYPE_PALETTE ? palette : std::vector<png_color>{};
    primary_.Add(std::string(k.name) + "_p.png", WritePng(w, h, k.type, pixels, false, pal));
    primary_.Add(std::string(k.name) + "_i.png", WritePng(w, h, k.type, pixels, true, pal));
  }
  Bind();
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    CGDIGraphic plain, interlaced;
    ASSERT_EQ(plain.Load((std::string(k.name) + "_p.png").c_str()), 1);
    ASSERT_EQ(interlaced.Load((std::string(k.name) + "_i.png").c_str()), 1);
    ASSERT_EQ(interlaced.m_nWidth, w);
    ASSERT_EQ(interlaced.m_nHeight, h);
    // All 32 bits are compared here, byte 3 included, because the reference is the loader's own
    // result for the plain file.
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(interlaced.m_lpBits[i], plain.m_lpBits[i]) << "pixel " << i;
    ASSERT_EQ(interlaced.m_lpAlpha == nullptr, plain.m_lpAlpha == nullptr);
    if (plain.m_lpAlpha) {
      for (int i = 0; i < w * h; ++i) ASSERT_EQ(interlaced.m_lpAlpha[i], plain.m_lpAlpha[i]) << "alpha " << i;
    }
  }
}

TEST_F(LoaderTest, InstalledInterlacedPngLoadsLikeLibpngDecodesIt) {
  const char* path = "/usr/share/doc/libpng-dev/examples/pngtest.png";
  std::ifstream in(path, std::ios::binary);
  // The sample belongs to an installed libpng package and may be absent, in which case the test is
  // skipped rather than failed.
  if (!in) GTEST_SKIP() << "no " << path;
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  primary_.Add("pngtest.png", file);
  Bind();
  // libpng's own whole-image read as the independent decode (8-bit RGBA expected).
  struct Src { const std::vector<uint8_t>* f; size_t pos; } src{&file, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error during the reference decode jumps back to this line with a nonzero value, so
  // the assertion fails and ends the test.
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
  png_set_read_fn(png, &src, [](png_structp p, png_bytep d, size_t n) {
    auto* s = static_cast<Src*>(png_get_io_ptr(p));
    // pos never passes the file size, so the subtraction cannot wrap. png_error does not return,
    // which keeps the copy below inside the file.
    if (n > s->f->size() - s->pos) png_error(p, "short");
    std::memcpy(d, s->f->data() + s->pos, n);
    s->pos += n;
  });
  png_read_info(png, info);
  ASSERT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB_ALPHA);
  ASSERT_EQ(png_get_bit_depth(png, info), 8);
  ASSERT_NE(png_get_interlace_type(png, info), PNG_INTERLACE_NONE);
  // Has to be set before the rows are read; png_read_image then merges the interlace passes into
  // complete rows.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int w = int(png_get_image_width(png, info)), h = int(png_get_image_height(png, info));
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  std::vector<png_bytep> rows;
  for (int y = 0; y < h; ++y) rows.push_back(rgba.data() + size_t(y) * w * 4);
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);

  CGDIGraphic g;
  ASSERT_EQ(g.Load("pngtest.png"), 1);
  ASSERT_EQ(g.m_nWidth, w);
  ASSERT_EQ(g.m_nHeight, h);
  ASSERT_NE(g.m_lpAlpha, nullptr);
  int wrong = 0;
  for (int i = 0; i < w * h; ++i) {
    const uint8_t* p = &rgba[size_t(i) * 4];
    // Compares the whole word with Px, so byte 3 of a loaded PNG pixel must be zero here.
    // Mismatches are counted rather than reported one by one, to keep a bad decode from flooding
    // the log.
    wrong += g.m_lpBits[i] != Px(p[0], p[1], p[2]) || g.m_lpAlpha[i] != p[3];
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(LoaderTest, DeltaVariantRunsAcrossRows) {
  // Stored 5, 0, 0, 3 in a 2 x 2 plane decode to 5, 5, 5, 6.
  const std::vector<uint8_t> delta = {5, 0, 0, 3};
  auto plane = krw::CompressBlock(delta.data(), delta.size(), false);
  // The same plane serves all three channels, so the result does not depend on the order in which
  // channels are stored.
  primary_.Add("d.cgf", krw::BuildCgfRaw(3, 24, 2, 2, {plane, plane, plane}));
  Bind();
  CGDIGraphic g;
  ASSERT_EQ(g.Load("d.cgf"), 1);
  EXPECT_EQ(g.m_lpBits[0] & 0xFFFFFF, 0x050505u);
  // Index 2 is the first pixel of the second row. Its stored byte is 0, so it can only be 5 if the
  // running value carries over from the end of the first row.
  EXPECT_EQ(g.m_lpBits[2] & 0xFFFFFF, 0x050505u);
  EXPECT_EQ(g.m_lpBits[3] & 0xFFFFFF, 0x060606u);
  // The main game reads variants 1 and 2 only, and its one archive.
  krs::ScopedGame main(krs::Game::Main);
  EXPECT_EQ(g.Load("d.cgf"), 0);
}

TEST_F(LoaderTest, SecondaryArchiveOnlyInTheExtendedEdition) {
  const auto rgb = TestPicture();
  // The two pictures differ in width, 5 against 2, so the width alone tells which archive an entry
  // came from.
  auto other = TestPicture(false, 2, 2);
  primary_.Add("both.cgf", krw::BuildCgf(rgb, 1));
  secondary_.Add("both.cgf", krw::BuildCgf(other, 1));
  secondary_.Add("only2.cgf", krw::BuildCgf(other, 2));
  Bind();
  CGDIGraphic g;
  ASSERT_EQ(g.Load("both.cgf"), 1);
  EXPECT_EQ(g.m_nWidth, 5);  // the primary wins
  ASSERT_EQ(g.Load("only2.cgf"), 1);
  EXPECT_EQ(g.m_nWidth, 2);
  krs::ScopedGame main(krs::Game::Main);
  // only2.cgf is variant 2, which the main game can read, so this refusal comes from the archive
  // being out of reach and not from the format.
  EXPECT_EQ(g.Load("only2.cgf"), 0);
}

TEST_F(LoaderTest, WipeMaps) {
  std::vector<uint8_t> t = krw::MakeWipeThresholds(64, 48, 2);
  primary_.Add("map_01.map", krw::BuildWipeMap(64, 48, t));
  primary_.Add("map_02.map", krw::BuildWipeMap(640, 480, krw::MakeWipeThresholds(640, 480, 0)));
  auto bad = krw::BuildWipeMap(64, 48, t);
  // A single flipped bit must be enough to have the map refused.
  bad[20] ^= 1;
  primary_.Add("map_03.map", bad);
  auto cut = krw::BuildWipeMap(64, 48, t);
  cut.resize(cut.size() - 10);
  primary_.Add("map_04.map", cut);
  Bind();
  CGraphicLoader& loader = GetGraphicLoader();
  // With a null buffer the loader allocates the map itself and the caller has to release it with
  // delete[]. With a buffer, as below, it fills that memory and returns the same pointer.
  uint8_t* map = loader.LoadReplaceMap("map_01.map", nullptr, 0);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(std::equal(t.begin(), t.end(), map));
  delete[] map;
  std::vector<uint8_t> buf(64 * 48, 0xEE);
  ASSERT_EQ(loader.LoadReplaceMap("map_01.map", buf.data(), uint32_t(buf.size())), buf.data());
  EXPECT_EQ(buf, t);
  // 640 x 480 into 1000 bytes: none, buffer untouched.
  std::vector<uint8_t> small(1000, 0xEE);
  EXPECT_EQ(loader.LoadReplaceMap("map_02.map", small.data(), 1000), nullptr);
  EXPECT_EQ(small[0], 0xEE);
  EXPECT_EQ(loader.LoadReplaceMap("map_03.map", nullptr, 0), nullptr);
  // Refilled because the successful load above overwrote it. A refused map must leave the caller's
  // buffer as it was, and its first byte is used to check that.
  std::fill(buf.begin(), buf.end(), 0xEE);
  EXPECT_EQ(loader.LoadReplaceMap("map_03.map", buf.data(), uint32_t(buf.size())), nullptr);
  EXPECT_EQ(buf[0], 0xEE);
  EXPECT_EQ(loader.LoadReplaceMap("map_04.map", nullptr, 0), nullptr);
  EXPECT_EQ(loader.LoadReplaceMap("map_99.map", nullptr, 0), nullptr);
}

TEST_F(LoaderTest, MaskSpriteDrawsAndThenOr) {
  // 2 x 1 cells of 2 x 2: cell 0 red, cell 1 green; the mask is black (opaque) on
  // the left column of each cell, white elsewhere; the image black where clear.
  krw::Picture sheet{4, 2, {}, {}}, mask{4, 2, {}, {}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      // Drawing first ANDs the mask into the destination and then ORs the image. A black mask
      // pixel clears the destination so the image colour goes in unmixed; a white one keeps it,
      // and the black image pixel adds nothing.
      const bool opaque = (x % 2) == 0;
      sheet.pixels.push_back(opaque ? (x < 2 ? Px(255, 0, 0) : Px(0, 255, 0)) : 0);
      mask.pixels.push_back(opaque ? 0 : Px(255, 255, 255));
    }
  primary_.Add("sheet.bmp", krw::BuildBmp(sheet));
  primary_.Add("sheetm.bmp", krw::BuildBmp(mask));
  Bind();
  CGDIMaskSprite sprite;
  sprite.SetCellSize(2, 2);
  sprite.Load("sheet.bmp", "sheetm.bmp");
  CGDIDdb dest;
  ASSERT_EQ(dest.Create(8, 8), 1);
  ASSERT_EQ(dest.Fill(0, 0, 255), 1);
  // Cell column 1, row 0 is the green cell, drawn at (3, 3). It covers x = 3 and 4: green lands at
  // 3, blue stays at 4, and x = 5 lies outside the cell.
  ASSERT_NE(sprite.DrawCell(&dest, 3, 3, 1, 0), 0);
  auto* px = reinterpret_cast<uint32_t*>(platform::gfx::BitmapData(dest.m_hBitmap));
  EXPECT_EQ(px[3 * 8 + 3] & 0xFFFFFF, Px(0, 255, 0));
  EXPECT_EQ(px[3 * 8 + 4] & 0xFFFFFF, Px(0, 0, 255));  // clear part keeps the background
  EXPECT_EQ(px[3 * 8 + 5] & 0xFFFFFF, Px(0, 0, 255));
  // Without a mask name the cells are opaque.
  CGDIMaskSprite plain;
  plain.SetCellSize(2, 2);
  plain.Load("sheet.bmp", nullptr);
  ASSERT_NE(plain.DrawCell(&dest, 0, 0, 0, 0), 0);
  // The clear column of cell 0 is black in the sheet. Drawn without a mask it replaces the blue
  // background instead of letting it through.
  EXPECT_EQ(px[1] & 0xFFFFFF, 0u);
  EXPECT_EQ(px[0] & 0xFFFFFF, Px(255, 0, 0));
  plain.Release();
  EXPECT_EQ(plain.m_nCellWidth, 0);
  EXPECT_EQ(plain.m_Image.m_hBitmap, nullptr);
}

}  // namespace
