// Streamed buffers, stepped pass by pass as the refill thread would run them.
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/audio/SoundBuffer.h"
#include "engine/config/game_variant.h"
#include "tests/audio/audio_fixture.h"

using audiotest::FrameOf;
using audiotest::HeadlessOutput;
using audiotest::PositionWave;
using audiotest::TempFolder;

namespace {

// Output rendered in 50 ms pieces with one pass after each: the thread's pace.
constexpr uint32_t kPiece = 2205;

class Stream : public ::testing::Test {
protected:
    void SetUp() override { CSoundBuffer::SetRefillThreads(false); }
    void TearDown() override { CSoundBuffer::SetRefillThreads(true); }

    void Load(const std::vector<uint8_t>& file) {
        folder.Write("s.wav", file);
        buffer.SetDevice(&out.Device());
        ASSERT_EQ(buffer.CreateFromFile("s.wav", 0), 1);
        ASSERT_TRUE(buffer.IsStreamed());
        ASSERT_EQ(buffer.SetVolume(0), 1);
    }
    // Renders `frames` frames, running a pass after each piece; returns the frames heard.
    std::vector<int64_t> Run(uint32_t frames) {
        std::vector<int64_t> heard;
        heard.reserve(frames);
        for (uint32_t done = 0; done < frames; done += kPiece) {
            std::vector<int16_t> s = out.Device().Render(kPiece);
            for (uint32_t i = 0; i < kPiece; ++i) heard.push_back(FrameOf(s[2 * i], s[2 * i + 1]));
            buffer.RunRefillPass();
        }
        return heard;
    }

    TempFolder folder;
    HeadlessOutput out;
    CSoundBuffer buffer;
};

struct LoopCase {
    krs::Game game;
    uint32_t frames;
    int64_t loopFrame;  // -1: no note
};

class StreamLoop : public Stream, public ::testing::WithParamInterface<LoopCase> {};

}  // namespace

TEST_P(StreamLoop, WrapsToTheLoopStartEveryTime) {
    krs::ScopedGame game(GetParam().game);
    const uint32_t F = GetParam().frames;
    const int64_t L = GetParam().loopFrame < 0 ? 0 : GetParam().loopFrame;
    Load(PositionWave(F, GetParam().loopFrame));
    ASSERT_EQ(buffer.Play(1), 1);
    // Three times through the loop region after the first pass over the data.
    const uint32_t total = static_cast<uint32_t>(F + 3 * (F - L) + 44100);
    std::vector<int64_t> heard = Run(total);
    size_t bad = 0, first = 0;
    for (size_t i = 0; i < total; ++i) {
        int64_t expected = i < F ? static_cast<int64_t>(i) : L + static_cast<int64_t>(i - F) % (F - L);
        if (heard[i] != expected && bad++ == 0) first = i;
    }
    EXPECT_EQ(bad, 0u) << "first wrong frame " << first << " heard " << heard[first];
    EXPECT_EQ(buffer.IsPlaying(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, StreamLoop,
    ::testing::Values(LoopCase{krs::Game::Extended, 882000, -1},      // 20 s, from the data start
                      LoopCase{krs::Game::Extended, 882000, 300007},  // loop point inside a segment
                      LoopCase{krs::Game::Main, 882000, -1},
                      LoopCase{krs::Game::Main, 882000, 123457},
                      // a loop region far shorter than one segment
                      LoopCase{krs::Game::Extended, 100000, 99000},
                      LoopCase{krs::Game::Main, 100000, 99500}));

TEST_F(Stream, OncePlayedStreamPlaysAllItsDataThenStops) {
    for (krs::Game g : {krs::Game::Extended, krs::Game::Main}) {
        SCOPED_TRACE(static_cast<int>(g));
        krs::ScopedGame game(g);
        const uint32_t F = 150001;
        buffer.Release();
        Load(PositionWave(F));
        ASSERT_EQ(buffer.Play(0), 1);
        const uint32_t segmentFrames = GetStreamLayout().dwSegmentSize / 4;
        std::vector<int64_t> heard = Run(F + 3 * segmentFrames);
        size_t bad = 0;
        for (uint32_t i = 0; i < F; ++i) bad += heard[i] != i;
        EXPECT_EQ(bad, 0u);
        // Then silence, and within one more segment and one pass the sound is over.
        size_t noise = 0;
        for (size_t i = F; i < heard.size(); ++i) noise += heard[i] != 0;
        EXPECT_EQ(noise, 0u);
        EXPECT_EQ(buffer.IsPlaying(), 0);
        EXPECT_FALSE(buffer.HasBuffer());
        EXPECT_EQ(buffer.Play(1), 0);
        EXPECT_EQ(buffer.GetVolume(), CSoundBuffer::VOLUME_UNKNOWN);
    }
}

TEST_F(Stream, PlayOnceOfAStreamLoopsTheRingButEndsAtTheDataEnd) {
    Load(PositionWave(100000));
    ASSERT_EQ(buffer.Play(0), 1);
    std::vector<int64_t> heard = Run(100000 + 2205 * 100);
    EXPECT_EQ(heard[88200], 88200);  // past the first ring: refilled, not replayed
    EXPECT_EQ(heard[99999], 99999);
    EXPECT_EQ(buffer.IsPlaying(), 0);
}

TEST_F(Stream, PauseHaltsRefillsAndResumeHasNoGap) {
    Load(PositionWave(882000));
    ASSERT_EQ(buffer.Play(1), 1);
    std::vector<int64_t> before = Run(2205 * 70);
    ASSERT_EQ(buffer.Pause(), 1);
    const uint32_t passes = buffer.GetPassCount();
    std::vector<int64_t> paused = Run(2205 * 20);
    EXPECT_EQ(buffer.GetPassCount(), passes);
    for (int64_t f : paused) ASSERT_EQ(f, 0);
    ASSERT_EQ(buffer.Resume(), 1);
    std::vector<int64_t> after = Run(2205 * 70);
    for (size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i], static_cast<int64_t>(before.size() + i)) << i;
}

TEST_F(Stream, AReadFailureStopsTheSound) {
    Load(PositionWave(300000));
    ASSERT_EQ(buffer.Play(1), 1);
    // The file loses its tail while it plays.
    ASSERT_EQ(truncate((folder.Path() + "/s.wav").c_str(), 400000), 0);
    Run(2205 * 40);
    EXPECT_EQ(buffer.IsPlaying(), 0);
    EXPECT_FALSE(buffer.HasBuffer());
    buffer.Release();
    EXPECT_EQ(buffer.GetDescription().fp, nullptr);
}
