// Loading WAVE files and PCM into sound buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/audio/SoundBuffer.h"
#include "engine/config/game_variant.h"
#include "tests/audio/audio_fixture.h"

namespace pa = platform::audio;
using audiotest::HeadlessOutput;
using audiotest::TempFolder;

namespace {

// The step 7 is odd, so the bytes run through all 256 values before repeating: 3, 10, 17 and so
// on. 352800 is no multiple of 256, so data read from a place one ring too early or too late does
// not match: byte 0 is 3, byte 352800 is 227.
std::vector<uint8_t> Bytes8(uint32_t n) {
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

class WaveLoad : public ::testing::Test {
protected:
    // The switch is static and outlives the fixture, so TearDown has to turn the threads on again
    // for the tests that follow.
    void SetUp() override { CSoundBuffer::SetRefillThreads(false); }
    void TearDown() override { CSoundBuffer::SetRefillThreads(true); }
    // Writes the bytes under one fixed name and loads them, giving back 1 for success and 0 for
    // refusal. The same buffer object serves each call, so a second Load in a test also covers
    // replacing a sound that is already there.
    int Load(const std::vector<uint8_t>& file, int mode = 1) {
        folder.Write("t.wav", file);
        buffer.SetDevice(&out.Device());
        return buffer.CreateFromFile("t.wav", mode);
    }
    // Members are destroyed in reverse order: the buffer goes first, while the device it was given
    // and the folder its file lies in still exist. Keep it declared last.
    TempFolder folder;
    HeadlessOutput out;
    CSoundBuffer buffer;
};

}  // namespace

TEST_F(WaveLoad, RingSizeIsTheBoundaryBetweenWholeAndStreamed) {
    // 352800 bytes are eight seconds of mono 8-bit sound at 44100 Hz. That size still fits the
    // ring and is held whole; one byte more has to be streamed.
    for (uint32_t size : {352800u, 352801u}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> data = Bytes8(size);
        ASSERT_EQ(Load(krw::BuildPcmWave(1, 44100, 8, data), 0), 1);
        EXPECT_EQ(buffer.IsStreamed(), size > 352800);
        EXPECT_EQ(buffer.GetBufferSize(), 352800u);
        // Loading already fills the ring once, so the read position stands one full ring behind
        // the data start for both sizes.
        EXPECT_EQ(buffer.GetDescription().llCurrentPos, buffer.GetDescription().llDataStart + 352800);
        ASSERT_EQ(buffer.SetVolume(0), 1);
        ASSERT_EQ(buffer.Play(0), 1);
        std::vector<int16_t> pcm = out.Device().Render(352800);
        size_t bad = 0;
        // Render gives two values per frame, so index 2 * i is the left channel. Unsigned 8-bit
        // samples have their silence at 128: byte 3 becomes (3 - 128) * 256 = -32000.
        for (uint32_t i = 0; i < 352800; ++i)
            if (pcm[2 * i] != (data[i] - 128) * 256) ++bad;
        EXPECT_EQ(bad, 0u);
        buffer.Release();
    }
}

// The file is a function, so its bytes are built when the case runs and not when the table is
// registered.
struct ParseCase {
    const char* what;
    krs::Game game;
    std::function<std::vector<uint8_t>()> file;
    bool loads;
};

class WaveParse : public WaveLoad, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(WaveParse, LoadsOrRefuses) {
    // Must be set before Load: the bytes of WithChunkBeforeFormat load under Extended and are
    // refused under Main.
    krs::ScopedGame game(GetParam().game);
    EXPECT_EQ(Load(GetParam().file()), GetParam().loads ? 1 : 0);
    if (!GetParam().loads) {
        EXPECT_FALSE(buffer.HasBuffer());
        EXPECT_EQ(buffer.GetDescription().fp, nullptr);  // no file left open
    }
}

namespace {

const std::vector<uint8_t> kData = Bytes8(400);

std::vector<uint8_t> WithChunkBeforeFormat() {
    krw::WaveSpec s;
    s.channels = 1;
    s.bitsPerSample = 8;
    s.beforeFormat.push_back({"LIST", {1, 2, 3, 4, 5}});  // odd: a pad byte follows
    return krw::BuildWave(s, kData);
}

// The edit runs after the mono 8-bit defaults are set, so it can override them or add chunks.
// Unedited, the file is 444 bytes: 12 of RIFF header, 24 of format chunk, 8 of data header and 400
// of data.
std::vector<uint8_t> Spec(std::function<void(krw::WaveSpec&)> edit, std::vector<uint8_t> data = kData) {
    krw::WaveSpec s;
    s.channels = 1;
    s.bitsPerSample = 8;
    edit(s);
    return krw::BuildWave(s, data);
}

std::vector<uint8_t> DataBeforeFormat() {
    std::vector<uint8_t> f = Spec([](krw::WaveSpec&) {});
    // RIFF....WAVE then data chunk, then fmt: move "fmt " (24 bytes) behind the data.
    std::vector<uint8_t> fmt(f.begin() + 12, f.begin() + 36);
    // The same bytes are only put in another order, so the file length and the sizes in the
    // headers stay as they were. Only the order of the two chunks can cause the refusal.
    std::vector<uint8_t> out(f.begin(), f.begin() + 12);
    out.insert(out.end(), f.begin() + 36, f.end());
    out.insert(out.end(), fmt.begin(), fmt.end());
    return out;
}

// Shortens the file without touching the sizes its headers state. Cutting at 36 leaves the RIFF
// header and the format chunk, with no data chunk at all.
std::vector<uint8_t> Cut(std::vector<uint8_t> f, size_t n) {
    f.resize(n);
    return f;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Files, WaveParse,
    ::testing::Values(
        ParseCase{"plain", krs::Game::Extended, [] { return Spec([](krw::WaveSpec&) {}); }, true},
        ParseCase{"plain main", krs::Game::Main, [] { return Spec([](krw::WaveSpec&) {}); }, true},
        ParseCase{"chunk before fmt", krs::Game::Extended, WithChunkBeforeFormat, true},
        ParseCase{"chunk before fmt main", krs::Game::Main, WithChunkBeforeFormat, false},
        ParseCase{"odd chunk before data", krs::Game::Main,
                  [] { return Spec([](krw::WaveSpec& s) { s.beforeData.push_back({"junk", {9, 9, 9}}); }); }, true},
        ParseCase{"long note", krs::Game::Extended,
                  [] {
                      // Two bytes follow the four of the note value. The loader has to skip them
                      // by the chunk's size, or it would take them for the start of the next
                      // chunk's id.
                      return Spec([](krw::WaveSpec& s) { s.beforeData.push_back({"note", {0, 0, 0, 0, 7, 7}}); });
                  },
                  true},
        ParseCase{"data before fmt", krs::Game::Extended, DataBeforeFormat, false},
        ParseCase{"no data", krs::Game::Extended, [] { return Cut(Spec([](krw::WaveSpec&) {}), 36); }, false},
        ParseCase{"not riff", krs::Game::Extended,
                  [] {
                      auto f = Spec([](krw::WaveSpec&) {});
                      f[0] = 'X';
                      return f;
                  },
                  false},
        ParseCase{"not wave", krs::Game::Extended,
                  [] {
                      auto f = Spec([](krw::WaveSpec&) {});
                      // Offset 8 holds the form type behind the RIFF id and size, so here the file
                      // is still RIFF but no longer WAVE.
                      f[8] = 'X';
                      return f;
                  },
                  false},
        ParseCase{"zero channels", krs::Game::Extended, [] { return Spec([](krw::WaveSpec& s) { s.channels = 0; }); },
                  false},
        ParseCase{"unknown compression", krs::Game::Extended,
                  [] {
                      // Compressed formats are not refused as such, since the ADPCM tests below
                      // load. This tag is one the loader cannot convert.
                      return Spec([](krw::WaveSpec& s) {
                          s.formatTag = 0x7777;
                          s.bitsPerSample = 4;
                          s.blockAlign = 36;
                      });
                  },
                  false},
        ParseCase{"huge fmt", krs::Game::Extended,
                  [] {
                      auto f = Spec([](krw::WaveSpec&) {});
                      // Bytes 16 to 19 are the size of the format chunk, low byte first:
                      // 0x7FFFFFFF, about 2 GB in a file of 444 bytes.
                      f[16] = 0xFF, f[17] = 0xFF, f[18] = 0xFF, f[19] = 0x7F;
                      return f;
                  },
                  false},
        ParseCase{"empty file", krs::Game::Extended, [] { return std::vector<uint8_t>{}; }, false}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and wants each
        // one unique, so two descriptions must not differ in punctuation alone. "chunk before fmt"
        // becomes "chunk_before_fmt".
        std::string n = info.param.what;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST_F(WaveLoad, ShortFormatIsHeldAsEighteenBytesAndEightBitsStay) {
    ASSERT_EQ(Load(Spec([](krw::WaveSpec&) {})), 1);
    const auto& d = buffer.GetDescription();
    // The file's format chunk has 16 bytes. The two added ones are the extra size field, which
    // must read as zero because nothing follows it.
    ASSERT_EQ(d.format.size(), 18u);
    EXPECT_EQ(d.format[16], 0);
    EXPECT_EQ(d.format[17], 0);
    EXPECT_EQ(buffer.GetPlayFormat().bitsPerSample, 8);
    EXPECT_EQ(buffer.GetPlayFormat().blockAlign, 1);
}

TEST_F(WaveLoad, OddChunksAreSkippedWithOrWithoutTheirPadByte) {
    // The pad byte behind an odd chunk is not the next chunk's id; a writer that
    // leaves it out has the next id follow at once, which loads too.
    for (bool pad : {true, false}) {
        SCOPED_TRACE(pad ? "padded" : "unpadded");
        krw::WaveSpec s;
        s.channels = 1;
        s.bitsPerSample = 8;
        s.padOddChunks = pad;
        s.beforeFormat.push_back({"LIST", {1, 2, 3, 4, 5}});
        s.beforeData.push_back({"junk", {9, 9, 9}});
        s.beforeData.push_back({"note", {0, 0, 0, 0, 7}});
        const std::vector<uint8_t> file = krw::BuildWave(s, kData);
        ASSERT_EQ(Load(file), 1);
        EXPECT_EQ(buffer.GetDescription().dwSourceSize, 400u);
        // The RIFF header takes 12 bytes and the LIST header 8, then come 5 bytes of content and
        // perhaps the pad byte. The format chunk therefore starts at 26 with padding and at 25
        // without.
        EXPECT_EQ(buffer.GetDescription().llFormatPos, 12 + 8 + (pad ? 6 : 5));
        // The data chunk comes last, so its 400 bytes end with the file.
        EXPECT_EQ(buffer.GetDescription().llDataStart, int64_t(file.size()) - 400);
        // Main refuses a chunk before the format, so that one is cleared, while the odd chunks
        // before the data stay. The game is set for the rest of this pass only, as the next pass
        // starts with the LIST chunk again.
        krs::ScopedGame main(krs::Game::Main);
        s.beforeFormat.clear();
        ASSERT_EQ(Load(krw::BuildWave(s, kData)), 1);
        EXPECT_EQ(buffer.GetDescription().dwSourceSize, 400u);
    }
}

TEST_F(WaveLoad, NoteGivesTheLoopStartAndOutsideValuesMeanTheDataStart) {
    const uint32_t start = audiotest::PositionWaveDataStart(true);
    struct {
        int64_t note;
        int64_t expected;
    } cases[] = {{0, start}, {start + 400, start + 400}, {start + 1000000, start}, {5, start}};
    // The note is an offset in the file, not in the data. With 4000 bytes of data, start + 400
    // lies inside and is kept; 5 lies in the headers and start + 1000000 past the end, so both
    // fall back to the data start.
    for (auto c : cases) {
        auto file = Spec([&](krw::WaveSpec& s) {
            s.channels = 2;
            s.bitsPerSample = 16;
            s.note = static_cast<uint32_t>(c.note);
        }, Bytes8(4000));
        ASSERT_EQ(Load(file), 1);
        EXPECT_EQ(buffer.GetDescription().llDataStart, start);
        EXPECT_EQ(buffer.GetDescription().llLoopStart, c.expected) << c.note;
    }
}

TEST_F(WaveLoad, DataSizeBeyondTheFileIsHeldToTheFile) {
    auto file = Spec([](krw::WaveSpec&) {});
    // The data header still states 400 bytes, but only 344 - 44 = 300 are left behind the headers.
    file.resize(file.size() - 100);
    ASSERT_EQ(Load(file), 1);
    EXPECT_EQ(buffer.GetDescription().dwSourceSize, 300u);
}

TEST_F(WaveLoad, ImaAdpcmIsConvertedAndLoadedWholeEvenWhenLong) {
    // 3 s of a slow stereo sine: 529200 PCM bytes, more than the ring.
    const uint32_t frames = 132300;
    std::vector<int16_t> s(frames * 2);
    for (uint32_t k = 0; k < frames; ++k) {
        // The right channel is the left one negated, so swapped or mixed channels would miss the
        // tolerance below by far.
        s[2 * k] = static_cast<int16_t>(8000 * std::sin(k * 0.01));
        s[2 * k + 1] = static_cast<int16_t>(-8000 * std::sin(k * 0.01));
    }
    krw::WaveSpec spec;
    // The encoder also fills in spec, so it has to run before BuildWave uses it.
    std::vector<uint8_t> data = krw::EncodeImaAdpcm(s, 2, 44100, 2048, spec);
    ASSERT_EQ(Load(krw::BuildWave(spec, data), 0), 1);
    EXPECT_FALSE(buffer.IsStreamed());
    const auto& f = buffer.GetPlayFormat();
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplesPerSec, 44100u);
    EXPECT_EQ(f.blockAlign, 4);
    // Whole blocks: the size covers every encoded sample (the tail of the last block is silence).
    const uint32_t perBlock = krw::ImaSamplesPerBlock(2, 2048);
    // Rounds up, so a partly filled last block counts in full. With 2041 frames per block this
    // makes 65 blocks, 132665 frames and 530660 bytes.
    const uint32_t blocks = (frames + perBlock - 1) / perBlock;
    EXPECT_EQ(buffer.GetBufferSize(), blocks * perBlock * 4);
    buffer.SetVolume(0);
    ASSERT_EQ(buffer.Play(0), 1);
    std::vector<int16_t> pcm = out.Device().Render(frames);
    int worst = 0;
    for (size_t i = 0; i < pcm.size(); ++i) worst = std::max(worst, std::abs(pcm[i] - s[i]));
    // ADPCM is lossy, so the samples are held to within 5 percent of the 8000 peak and not to
    // equality.
    EXPECT_LT(worst, 400);
}

TEST_F(WaveLoad, VolumeRules) {
    EXPECT_EQ(buffer.GetVolume(), 0x0FFFFFFF);  // empty
    EXPECT_EQ(buffer.Play(1), 0);
    std::vector<int16_t> tone(2000, 10000);
    ASSERT_EQ(Load(krw::BuildPcmWave(1, 44100, tone)), 1);
    EXPECT_EQ(buffer.GetVolume(), 0);
    ASSERT_EQ(buffer.SetVolume(-1000), 1);
    ASSERT_EQ(buffer.Play(1), 1);
    // Volume counts in hundredths of a decibel: -1000 is -10 dB, a factor of 0.3162, which turns
    // 10000 into 3162.
    EXPECT_EQ(out.Device().Render(4)[0], 3162);
    // Stop leaves the volume at silence: playing again is silent until it is set.
    ASSERT_EQ(buffer.Stop(), 1);
    EXPECT_EQ(buffer.IsPlaying(), 0);
    ASSERT_EQ(buffer.Play(1), 1);
    EXPECT_EQ(out.Device().Render(4)[0], 0);
    // The same value as before is set again, since it is compared with the real volume.
    ASSERT_EQ(buffer.SetVolume(-1000), 1);
    EXPECT_EQ(out.Device().Render(4)[0], 3162);
}

TEST_F(WaveLoad, OncePlayedEndsAndRewindStartsOver) {
    std::vector<int16_t> ramp = {100, 200, 300, 400};
    ASSERT_EQ(Load(krw::BuildPcmWave(1, 44100, ramp)), 1);
    ASSERT_EQ(buffer.Play(0), 1);
    EXPECT_EQ(buffer.IsPlaying(), 1);
    // Ten frames run past the four in the buffer, so a sound played once has ended by itself.
    out.Device().Render(10);
    EXPECT_EQ(buffer.IsPlaying(), 0);
    ASSERT_EQ(buffer.Play(0), 1);
    out.Device().Render(2);
    ASSERT_EQ(buffer.Rewind(), 1);
    buffer.SetVolume(0);
    ASSERT_EQ(buffer.Play(0), 1);
    // 100 is the first sample of the ramp. After the two frames rendered above, a position that
    // had not been rewound would give 300.
    EXPECT_EQ(out.Device().Render(1)[0], 100);
}

TEST(SoundMemory, StereoGetsBlockAlignFourAndTheTailIsSilence) {
    HeadlessOutput out;
    CSoundBuffer b;
    b.SetDevice(&out.Device());
    // Six bytes of stereo 16-bit: one whole frame and half of another, which is zeroed.
    const int16_t pcm[3] = {1111, 2222, 3333};
    // Block align and byte rate are passed as zero and worked out by the buffer: 2 channels of 16
    // bits make 4 bytes, and 22050 of those make 88200 per second.
    pa::WaveFormat f{1, 2, 22050, 0, 0, 16, 0};
    ASSERT_EQ(b.CreateFromMemory(pcm, 6, f), 1);
    EXPECT_EQ(b.GetPlayFormat().blockAlign, 4);
    EXPECT_EQ(b.GetPlayFormat().avgBytesPerSec, 88200u);
    EXPECT_EQ(b.GetBufferSize(), 8u);
    ASSERT_EQ(b.Play(0), 1);
    std::vector<int16_t> s = out.Device().Render(1);
    EXPECT_EQ(s[0], 1111);
    EXPECT_EQ(s[1], 2222);
    s = out.Device().Render(1);  // halfway to the zeroed second frame
    // At 22050 Hz each source frame spans two output frames, the second interpolated towards the
    // next source frame. That one is 3333 on the left and a zeroed half on the right, giving 2222
    // and 1111.
    EXPECT_EQ(s[0], (1111 + 3333) / 2);
    EXPECT_EQ(s[1], 1111);
    // A format with no block align is refused.
    pa::WaveFormat bad{1, 0, 22050, 0, 0, 16, 0};
    EXPECT_EQ(b.CreateFromMemory(pcm, 6, bad), 0);
    // The refused call also drops the sound that was loaded before it.
    EXPECT_FALSE(b.HasBuffer());
}

TEST_F(WaveLoad, MsAdpcmIsConvertedToo) {
    // Blocks that hold 1000 in both history samples, coefficient set 0 and only
    // zero codes: every sample decodes to 1000.
    const uint16_t align = 256;
    // Each block has a 7-byte header that already holds two samples, then two 4-bit codes per
    // byte: 249 * 2 + 2 = 500.
    const uint32_t perBlock = (align - 7) * 2 + 2;
    // Seven pairs of predictor weights in 1/256 units. Set 0 is 256 and 0, so the prediction is
    // just the previous sample, and a zero code adds nothing to it.
    const int16_t coef[14] = {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};
    krw::WaveSpec spec;
    spec.formatTag = 2;
    spec.channels = 1;
    spec.sampleRate = 22050;
    spec.bitsPerSample = 4;
    spec.blockAlign = align;
    spec.avgBytesPerSec = 22050 * align / perBlock;
    // The extra bytes start with the samples per block, 500 as 0xF4 0x01, then the number of
    // coefficient sets. The pairs pushed below must match that 7.
    spec.formatExtra = {static_cast<uint8_t>(perBlock), static_cast<uint8_t>(perBlock >> 8), 7, 0};
    for (int16_t c : coef) {
        spec.formatExtra.push_back(static_cast<uint8_t>(c));
        // Going through uint16_t splits negative values by their bit pattern: -256 is 0xFF00 and
        // gives 0x00, then 0xFF.
        spec.formatExtra.push_back(static_cast<uint8_t>(static_cast<uint16_t>(c) >> 8));
    }
    std::vector<uint8_t> data;
    for (int b = 0; b < 4; ++b) {
        std::vector<uint8_t> block(align, 0);
        block[0] = 0;                   // coefficient set
        block[1] = 16, block[2] = 0;    // delta
        block[3] = 0xE8, block[4] = 3;  // sample 1: 1000
        block[5] = 0xE8, block[6] = 3;  // sample 2: 1000
        data.insert(data.end(), block.begin(), block.end());
    }
    ASSERT_EQ(Load(krw::BuildWave(spec, data), 0), 1);
    EXPECT_EQ(buffer.GetBufferSize(), 4 * perBlock * 2);
    EXPECT_EQ(buffer.GetPlayFormat().samplesPerSec, 22050u);
    buffer.SetVolume(0);
    ASSERT_EQ(buffer.Play(0), 1);
    // 22050 Hz: two output frames per sample.
    std::vector<int16_t> pcm = out.Device().Render(4 * perBlock * 2 - 2);
    // The two output frames not rendered belong to the last source sample, which has no next
    // sample to interpolate towards.
    size_t bad = 0;
    for (int16_t s : pcm) bad += s != 1000;
    EXPECT_EQ(bad, 0u);
}

TEST_F(WaveLoad, ExtraSizeBeyondTheFormatChunkReadsOnlyWhatIsThere) {
    std::vector<int16_t> s(4000, 1234);
    krw::WaveSpec spec;
    std::vector<uint8_t> data = krw::EncodeImaAdpcm(s, 1, 22050, 256, spec);
    std::vector<uint8_t> file = krw::BuildWave(spec, data);
    // Offset 36 is 12 + 8 + 16, the field behind the 16 basic format bytes. It now claims 65535
    // extra bytes where the chunk holds 2.
    file[36] = 0xFF;  // the format's extra size: far more than its 20-byte chunk holds
    file[37] = 0xFF;
    // Either outcome passes: a refusal that leaves no file open, or a load that converts to 16
    // bits.
    if (!Load(file, 1)) {
        EXPECT_EQ(buffer.GetDescription().fp, nullptr);
        return;
    }
    EXPECT_EQ(buffer.GetPlayFormat().bitsPerSample, 16);
}
