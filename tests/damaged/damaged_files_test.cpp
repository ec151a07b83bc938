// Damaged files through the real loaders, in one table: pictures, wipe maps, voices,
// WAVE files and archives. A damaged file is refused (or read as far as it is sound) without
// large allocations, and what was there before is left as it was.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioManager.h"
#include "engine/audio/SoundBuffer.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/GraphicLoader.h"
#include "tests/audio/audio_fixture.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/bmp_writer.h"
#include "tools/writers/cgf_writer.h"
#include "tools/writers/voice_writer.h"
#include "tools/writers/wave_writer.h"
#include "tools/writers/wipemap_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

void PutBe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}
void PutLe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

krw::Picture Small(bool alpha = false) {
  krw::Picture p;
  p.width = 4;
  p.height = 4;
  for (int i = 0; i < 16; ++i) p.pixels.push_back(uint32_t(i * 0x0A0B0C));
  if (alpha) p.alpha.assign(16, 128);
  return p;
}

krw::Picture Flat(int side) {
  krw::Picture p;
  p.width = p.height = side;
  p.pixels.assign(size_t(side) * size_t(side), 0);
  return p;
}

// A CGF of 8192 x 8192 whose planes are those of a 4 x 4 picture.
Bytes HugeCgf(int variant) {
  std::vector<Bytes> packed;
  for (const auto& plane : krw::SplitPlanes(Small())) packed.push_back(krw::PackPlane(plane, variant == 2 ? 2 : 1));
  return krw::BuildCgfRaw(uint8_t(variant), 24, 8192, 8192, packed);
}

// A real PNG whose header claims 8192 x 8192 (its CRC mended, so libpng reads it).
Bytes HugePng(bool keepImageData) {
  Bytes png = krw::EncodePng(Small());
  PutBe32(png, 16, 8192);
  PutBe32(png, 20, 8192);
  PutBe32(png, 29, uint32_t(crc32(0, png.data() + 12, 17)));
  if (!keepImageData) png.resize(33 + 12);  // signature, header and a few bytes
  return png;
}

Bytes HugeBmp() {
  Bytes bmp = krw::BuildBmp(Small());
  PutLe32(bmp, 18, 8192);
  PutLe32(bmp, 22, 8192);
  return bmp;
}

Bytes Jpeg(int side) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = c.image_height = JDIMENSION(side);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  Bytes row(size_t(side) * 3, 90);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  Bytes out(buf, buf + size);
  free(buf);
  jpeg_destroy_compress(&c);
  return out;
}

// A 16 x 16 JPEG whose frame header claims 8192 x 8192.
Bytes HugeJpeg() {
  Bytes j = Jpeg(16);
  for (size_t i = 0; i + 9 < j.size(); ++i) {
    if (j[i] == 0xFF && j[i + 1] == 0xC0) {
      j[i + 5] = 0x20, j[i + 6] = 0x00, j[i + 7] = 0x20, j[i + 8] = 0x00;
      break;
    }
  }
  return j;
}

Bytes Voice() {
  std::vector<int16_t> s(600);
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t((i * 97) % 2000 - 1000);
  return krw::EncodeVoice(s.data(), s.size(), false, 22050);
}

// 300 bytes that claim 0xFFFFFFF0 bytes of PCM.
Bytes VoiceClaimingGigabytes() {
  Bytes v = Voice();
  v.resize(300);
  PutLe32(v, 5, 0xFFFFFFF0u);
  PutLe32(v, 19, 100);
  PutLe32(v, 23, 300 - 35 - 100);
  return v;
}

Bytes OddChunkWithoutPad() {
  krw::WaveSpec s;
  s.channels = 1;
  s.bitsPerSample = 8;
  s.padOddChunks = false;
  s.beforeData.push_back({"junk", {1, 2, 3}});
  return krw::BuildWave(s, Bytes(300, 0x80));
}

Bytes Head(Bytes b, size_t n) {
  b.resize(n);
  return b;
}

enum class Kind { Picture, WipeMap, Voice, Wave };

struct Case {
  const char* what;
  Kind kind;
  std::function<Bytes()> bytes;
  int result;  // what the loader returns
};

const Case kCases[] = {
    // Pictures: headers that claim far more than their entry holds are refused by the
    // sniff, before the picture is released and re-created.
    {"CGF 8192 x 8192, variant 1, planes of 4 x 4", Kind::Picture, [] { return HugeCgf(1); }, 0},
    {"CGF 8192 x 8192, variant 2", Kind::Picture, [] { return HugeCgf(2); }, 0},
    {"CGF 8192 x 8192, variant 3", Kind::Picture, [] { return HugeCgf(3); }, 0},
    {"CGF 8192 x 8192, unknown variant", Kind::Picture, [] { return HugeCgf(9); }, 0},
    {"CGF header alone", Kind::Picture, [] { return Head(HugeCgf(1), 18); }, 0},
    {"PNG header 8192 x 8192 with a little image data", Kind::Picture, [] { return HugePng(true); }, 0},
    {"PNG header 8192 x 8192 alone", Kind::Picture, [] { return HugePng(false); }, 0},
    {"BMP header 8192 x 8192", Kind::Picture, HugeBmp, 0},
    {"BMP header alone", Kind::Picture, [] { return Head(HugeBmp(), 54); }, 0},
    {"JPEG frame 8192 x 8192", Kind::Picture, HugeJpeg, 0},
    // Sound pictures that compress about as well as deflate can still load.
    {"sound CGF 2048 x 2048 of one colour", Kind::Picture, [] { return krw::BuildCgf(Flat(2048), 1); }, 1},
    {"sound PNG 2048 x 2048 of one colour", Kind::Picture, [] { return krw::EncodePng(Flat(2048)); }, 1},
    {"sound JPEG", Kind::Picture, [] { return Jpeg(16); }, 1},
    // Wipe maps: a map claiming the largest size in a few bytes is refused unread.
    {"wipe map 4096 x 4096 in 40 bytes", Kind::WipeMap,
     [] {
       Bytes m = krw::BuildWipeMap(4, 4, Bytes(16, 7));
       m[4] = 0x00, m[5] = 0x10, m[6] = 0x00, m[7] = 0x10;
       return m;
     },
     0},
    {"sound wipe map", Kind::WipeMap, [] { return krw::BuildWipeMap(4, 4, Bytes(16, 7)); }, 1},
    // Voices: the PCM size is checked against what the blocks can unpack to.
    {"voice claiming 4 GB of PCM", Kind::Voice, VoiceClaimingGigabytes, 0},
    {"voice cut short", Kind::Voice, [] { return Head(Voice(), Voice().size() - 1); }, 0},
    {"sound voice", Kind::Voice, Voice, 1},
    // WAVE: an odd chunk without its pad byte still reads.
    {"odd chunk without a pad byte", Kind::Wave, OddChunkWithoutPad, 1},
    {"RIFF header alone", Kind::Wave, [] { return Head(OddChunkWithoutPad(), 12); }, 0},
};

class DamagedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    CSoundBuffer::SetRefillThreads(false);
    platform::audio::SetDefaultBackend(platform::audio::Backend::Headless);
    SYSTEMDATA& s = data.m_System;
    s.m_byCdAudio = 0;
    s.m_bySeOn = s.m_byMaleVoiceOn = s.m_byFemaleVoiceOn = 1;
    s.m_bySeVolume = s.m_byMaleVoiceVolume = s.m_byFemaleVoiceVolume = 19;
    am.SetGameData(&data);
    ASSERT_EQ(am.Init(nullptr), 1);
  }
  void TearDown() override {
    am.Release();
    GetGraphicLoader().Archive(0).SetArchive("gone");
    platform::audio::SetDefaultBackend(platform::audio::Backend::Sdl);
    CSoundBuffer::SetRefillThreads(true);
  }
  audiotest::TempFolder folder;
  CGameData data;
  CAudioManager am;
};

TEST_F(DamagedFiles, EachIsRefusedOrReadAsFarAsItIsSound) {
  krw::ArchiveWriter pictures, voices;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    const std::string stem = "c" + std::to_string(i);
    if (c.kind == Kind::Picture) pictures.Add(stem + ".pic", c.bytes());
    if (c.kind == Kind::WipeMap) pictures.Add(stem + ".map", c.bytes());
    if (c.kind == Kind::Voice) voices.Add(stem + ".vwf", c.bytes());
    if (c.kind == Kind::Wave) folder.Write("Sound/" + stem + ".wav", c.bytes());
  }
  folder.Write("Graphic.arc", pictures.Build());
  folder.Write("Voice.arc", voices.Build());
  ASSERT_EQ(GetGraphicLoader().Archive(0).SetArchive("Graphic"), 1);
  ASSERT_EQ(am.SetArchive(0, "Voice"), 1);
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.what);
    const std::string stem = "c" + std::to_string(i);
    switch (c.kind) {
      case Kind::Picture: {
        CGDIGraphic g;
        ASSERT_EQ(g.Create(7, 7), 1);
        EXPECT_EQ(g.Load((stem + ".pic").c_str()), c.result);
        // A refused picture was never re-created at the size its header claims.
        if (c.result == 0) {
          EXPECT_EQ(g.m_nWidth, 7);
        }
        break;
      }
      case Kind::WipeMap: {
        uint8_t* map = GetGraphicLoader().LoadReplaceMap((stem + ".map").c_str(), nullptr, 0);
        EXPECT_EQ(map != nullptr, c.result == 1);
        delete[] map;
        break;
      }
      case Kind::Voice:
        EXPECT_EQ(am.PlayVoice(stem.c_str()), c.result);
        am.StopVoice();
        break;
      case Kind::Wave:
        EXPECT_EQ(am.PlaySE(stem.c_str()), c.result);
        am.StopSE();
        break;
    }
  }
}

TEST_F(DamagedFiles, ArchiveCutByOneByteKeepsItsOtherEntries) {
  krw::ArchiveWriter voices;
  voices.Add("a.vwf", Voice());
  voices.Add("b.vwf", Voice());
  Bytes arc = voices.Build();
  arc.pop_back();
  folder.Write("Voice.arc", arc);
  ASSERT_EQ(am.SetArchive(0, "Voice"), 1);
  EXPECT_EQ(am.PlayVoice("a"), 1);
  EXPECT_EQ(am.PlayVoice("b"), 0);  // the entry that runs past the end
}

}  // namespace
