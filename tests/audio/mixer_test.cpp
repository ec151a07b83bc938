// The software mixer: what a buffer of each format sounds like at the output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/audio/sound.h"

namespace pa = platform::audio;

namespace {

// The derived fields always agree with each other: 16-bit stereo at 44100 Hz gives a block of 4
// bytes and 176400 bytes a second. Odd formats are thus refused for their channels or bits, not
// for a mismatch.
pa::WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    pa::WaveFormat f{};
    f.formatTag = pa::kFormatPcm;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// The locked range may come back in two pieces; the second copy continues n1 bytes into the data
// and is skipped when n2 is 0. The function returns void because ASSERT macros need that, and a
// failure leaves only this helper, not the calling test.
void Write(pa::SoundBuffer& b, uint32_t offset, const void* data, uint32_t bytes) {
    void *a1, *a2;
    uint32_t n1, n2;
    ASSERT_TRUE(b.Lock(offset, bytes, &a1, &n1, &a2, &n2));
    std::memcpy(a1, data, n1);
    if (n2) std::memcpy(a2, static_cast<const uint8_t*>(data) + n1, n2);
    ASSERT_TRUE(b.Unlock(a1, n1, a2, n2));
}

// Sizes are in bytes, two for each mono 16-bit frame. The tests declare the mixer before its
// buffers, so the buffers are destroyed first.
std::unique_ptr<pa::SoundBuffer> Constant16(pa::Mixer& m, int16_t value, uint32_t frames) {
    auto b = m.CreateBuffer(Pcm(1, 44100, 16), frames * 2);
    std::vector<int16_t> v(frames, value);
    Write(*b, 0, v.data(), frames * 2);
    return b;
}

}  // namespace

struct VolumeCase {
    int32_t volume;
    // Rounded to the nearest integer: -5000 gives 16000 * 10^-2.5 = 50.6, expected as 51.
    int16_t expected;  // 16000 at that volume
};

class MixerVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(MixerVolume, ScalesByTenToTheVolumeOver2000) {
    pa::Mixer m;
    auto b = Constant16(m, 16000, 64);
    ASSERT_TRUE(b->SetVolume(GetParam().volume));
    ASSERT_TRUE(b->Play(true));
    std::vector<int16_t> out(2 * 16);
    m.Render(out.data(), 16);
    // All 32 samples are compared, so the mono source must reach left and right with the same
    // gain.
    for (int16_t s : out) EXPECT_EQ(s, GetParam().expected);
}

// The audio manager's volume table, each as the mixer plays it.
INSTANTIATE_TEST_SUITE_P(Table, MixerVolume,
                         ::testing::Values(VolumeCase{-10000, 0}, VolumeCase{-5000, 51}, VolumeCase{-4000, 160},
                                           VolumeCase{-3000, 506}, VolumeCase{-2500, 900}, VolumeCase{-2250, 1200},
                                           VolumeCase{-2000, 1600}, VolumeCase{-1800, 2014},
                                           VolumeCase{-1600, 2536}, VolumeCase{-1400, 3192},
                                           VolumeCase{-1200, 4019}, VolumeCase{-1000, 5060},
                                           VolumeCase{-850, 6013}, VolumeCase{-700, 7147}, VolumeCase{-550, 8494},
                                           VolumeCase{-400, 10095}, VolumeCase{-300, 11327},
                                           VolumeCase{-200, 12709}, VolumeCase{-100, 14260},
                                           VolumeCase{0, 16000}));

TEST(Mixer, FormatsReachBothSidesAtFullGain) {
    pa::Mixer m;
    // 8-bit mono: 0x80 is silence, one step is 256.
    auto b8 = m.CreateBuffer(Pcm(1, 44100, 8), 4);
    // Each byte becomes (value - 128) * 256: 0x81 gives 256, 0x00 gives -32768 and 0xFF gives
    // 32512.
    const uint8_t u8[4] = {0x80, 0x81, 0x00, 0xFF};
    Write(*b8, 0, u8, 4);
    // 8-bit stereo: left and right kept apart.
    auto b8s = m.CreateBuffer(Pcm(2, 44100, 8), 8);
    // 0x90 and 0x70 lie 16 steps above and below the middle, giving 4096 on the left and -4096 on
    // the right.
    const uint8_t s8[8] = {0x90, 0x70, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    Write(*b8s, 0, s8, 8);
    // 16-bit stereo.
    auto b16 = m.CreateBuffer(Pcm(2, 44100, 16), 16);
    const int16_t s16[8] = {1000, -2000, 0, 0, 0, 0, 3, 4};
    Write(*b16, 0, s16, 16);
    ASSERT_TRUE(b8->Play(false));
    ASSERT_TRUE(b8s->Play(false));
    ASSERT_TRUE(b16->Play(false));
    std::vector<int16_t> out(2 * 5);
    // The three buffers hold four frames each, in 4, 8 and 16 bytes. The fifth frame must be
    // silent and lets the sounds end.
    m.Render(out.data(), 5);
    const int16_t expected[10] = {
        static_cast<int16_t>(0 + 4096 + 1000), static_cast<int16_t>(0 - 4096 - 2000),  // frame 0
        256, 256,                                                                    // frame 1
        -32768, -32768,                                                              // frame 2
        127 * 256 + 3, 127 * 256 + 4,                                                // frame 3
        0, 0};                                                                       // all played out
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(b8->GetStatus(), 0u);
    EXPECT_EQ(b16->GetStatus(), 0u);
}

TEST(Mixer, OtherRatesAreResampled) {
    pa::Mixer m;
    // 22050 Hz: every source frame covers two output frames, halfway points interpolated.
    auto b = m.CreateBuffer(Pcm(1, 22050, 16), 8);
    const int16_t v[4] = {0, 1000, 2000, 3000};
    Write(*b, 0, v, 8);
    ASSERT_TRUE(b->Play(false));
    std::vector<int16_t> out(2 * 10);
    m.Render(out.data(), 10);
    // The position advances by half a source frame. At 3.5 there is no next frame to blend with,
    // so 3000 is held once more before the sound ends.
    const int16_t left[10] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[2 * i], left[i]) << i;
    // 88200 Hz: every other source frame.
    auto fast = m.CreateBuffer(Pcm(1, 88200, 16), 8);
    Write(*fast, 0, v, 8);
    ASSERT_TRUE(fast->Play(false));
    // The first buffer has played out and adds nothing here. The fast one advances two frames at a
    // time, giving frames 0 and 2, and is past its four frames at the third output.
    m.Render(out.data(), 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 2000);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(fast->GetStatus(), 0u);
}

TEST(Mixer, LoopingWrapsAndOncePlayedStopsAtTheStart) {
    pa::Mixer m;
    auto b = m.CreateBuffer(Pcm(1, 44100, 16), 6);
    const int16_t v[3] = {1, 2, 3};
    Write(*b, 0, v, 6);
    // Positions are byte offsets: 4 is the third 16-bit frame, so the loop starts with the value
    // 3.
    ASSERT_TRUE(b->SetCurrentPosition(4));
    ASSERT_TRUE(b->Play(true));
    EXPECT_EQ(b->GetStatus(), pa::kStatusPlaying | pa::kStatusLooping);
    std::vector<int16_t> out(2 * 5);
    m.Render(out.data(), 5);
    const int16_t looped[5] = {3, 1, 2, 3, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[2 * i], looped[i]);
    uint32_t play = 99;
    ASSERT_TRUE(b->GetCurrentPosition(&play, nullptr));
    // Five frames on from frame 2 of 3 is frame (2 + 5) % 3 = 1, which is byte 2.
    EXPECT_EQ(play, 2u);

    // Stop keeps the cursor; play once from there runs to the end and rewinds.
    ASSERT_TRUE(b->Stop());
    // Rendering while stopped must not move the cursor; the next play begins with 2, the frame
    // that was due.
    m.Render(out.data(), 2);
    EXPECT_EQ(out[0], 0);
    ASSERT_TRUE(b->Play(false));
    m.Render(out.data(), 3);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(b->GetStatus(), 0u);
    ASSERT_TRUE(b->GetCurrentPosition(&play, nullptr));
    EXPECT_EQ(play, 0u);
}

TEST(Mixer, LockOfAWrappingRangeGivesTwoAreas) {
    pa::Mixer m;
    auto b = m.CreateBuffer(Pcm(1, 44100, 16), 8);
    void *a1, *a2;
    uint32_t n1, n2;
    // Four bytes from offset 6 of an 8-byte buffer: the first area is the last frame, the second
    // is the first frame.
    ASSERT_TRUE(b->Lock(6, 4, &a1, &n1, &a2, &n2));
    EXPECT_EQ(n1, 2u);
    EXPECT_EQ(n2, 2u);
    // One lock at a time.
    void *c1, *c2;
    uint32_t m1, m2;
    EXPECT_FALSE(b->Lock(0, 2, &c1, &m1, &c2, &m2));
    const int16_t hi = 7, lo = 5;
    std::memcpy(a1, &hi, 2);
    std::memcpy(a2, &lo, 2);
    ASSERT_TRUE(b->Unlock(a1, n1, a2, n2));
    ASSERT_TRUE(b->Play(false));
    std::vector<int16_t> out(2 * 4);
    m.Render(out.data(), 4);
    // The value written to the second area is heard first, and the one from the first area comes
    // out as frame 3, whose left sample is out[6].
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[6], 7);
    // Out of range and empty ranges are refused.
    EXPECT_FALSE(b->Lock(8, 2, &c1, &m1, &c2, &m2));
    EXPECT_FALSE(b->Lock(0, 0, &c1, &m1, &c2, &m2));
    EXPECT_FALSE(b->Lock(0, 10, &c1, &m1, &c2, &m2));
}

TEST(Mixer, PanCentreIsFullGainOnBothSides) {
    pa::Mixer m;
    auto b = Constant16(m, 8000, 8);
    ASSERT_TRUE(b->Play(true));
    std::vector<int16_t> out(2 * 2);
    ASSERT_TRUE(b->SetPan(0));
    m.Render(out.data(), 2);
    EXPECT_EQ(out[0], 8000);
    EXPECT_EQ(out[1], 8000);
    ASSERT_TRUE(b->SetPan(-2000));  // left: the right side 20 dB down
    m.Render(out.data(), 2);
    EXPECT_EQ(out[0], 8000);
    // -2000 is 20 dB, a factor of ten, taken from the right side only: 8000 becomes 800.
    EXPECT_EQ(out[1], 800);
}

TEST(Mixer, RefusesWhatItCannotMixAndClipsTheSum) {
    pa::Mixer m;
    EXPECT_EQ(m.CreateBuffer(Pcm(1, 44100, 16), 3), nullptr);  // not whole frames
    EXPECT_EQ(m.CreateBuffer(Pcm(1, 44100, 16), 0), nullptr);
    EXPECT_EQ(m.CreateBuffer(Pcm(3, 44100, 16), 12), nullptr);
    EXPECT_EQ(m.CreateBuffer(Pcm(1, 44100, 24), 6), nullptr);
    pa::WaveFormat zero = Pcm(1, 44100, 16);
    // Every other field stays valid, so the zero block size alone must cause the refusal.
    zero.blockAlign = 0;
    EXPECT_EQ(m.CreateBuffer(zero, 4), nullptr);
    auto a = Constant16(m, 30000, 4);
    auto b = Constant16(m, 30000, 4);
    auto c = Constant16(m, -30000, 4);
    a->Play(true);
    b->Play(true);
    std::vector<int16_t> out(2);
    m.Render(out.data(), 1);
    // The sum of 60000 is clipped, not wrapped. The third buffer has not been started; if it were
    // mixed in, the result would be 30000.
    EXPECT_EQ(out[0], 32767);
    // Volumes run from -10000 to 0; the two values tried lie just outside either end.
    EXPECT_FALSE(a->SetVolume(1));
    EXPECT_FALSE(a->SetVolume(-10001));
    a.reset();  // leaving the mixer
    // Buffers count whether or not they play: b and c remain.
    EXPECT_EQ(m.BufferCount(), 2u);
}
