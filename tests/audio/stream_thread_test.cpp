// Streamed buffers with their real refill threads, the owner and an audio thread
// acting at once (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "engine/audio/SoundBuffer.h"
#include "engine/config/game_variant.h"
#include "tests/audio/audio_fixture.h"

using audiotest::FrameOf;
using audiotest::HeadlessOutput;
using audiotest::PositionWave;
using audiotest::TempFolder;

namespace {

// Holds the refill thread inside one pass until the test lets it go.
class PassGate {
public:
    void Enter() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_used) return;
        m_used = true;
        m_inside = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_open; });
        m_inside = false;
    }
    void WaitUntilInside() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_inside; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_used = false, m_inside = false, m_open = false;
};

void WaitForPasses(CSoundBuffer& b, uint32_t count) {
    while (b.GetPassCount() < count) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

class StreamThread : public ::testing::Test {
protected:
    void Load(uint32_t frames) {
        folder.Write("s.wav", PositionWave(frames));
        buffer.SetDevice(&out.Device());
        ASSERT_EQ(buffer.CreateFromFile("s.wav", 0), 1);
        ASSERT_TRUE(buffer.IsStreamed());
        buffer.SetVolume(0);
    }
    krs::ScopedGame game{krs::Game::Extended};
    TempFolder folder;
    HeadlessOutput out;
    CSoundBuffer buffer;
};

}  // namespace

TEST_F(StreamThread, OwnerWaitsForAPassInProgressAndNoPassFollowsAStop) {
    for (bool pause : {true, false}) {
        SCOPED_TRACE(pause ? "pause" : "stop");
        PassGate gate;
        Load(882000);
        buffer.SetRefillHook([&] { gate.Enter(); });
        ASSERT_EQ(buffer.Play(1), 1);
        gate.WaitUntilInside();
        std::atomic<bool> done{false};
        std::thread owner([&] {
            if (pause)
                buffer.Pause();
            else
                buffer.Stop();
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(done.load());  // still held by the pass
        gate.Open();
        owner.join();
        EXPECT_EQ(buffer.IsPlaying(), 0);
        const uint32_t passes = buffer.GetPassCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // more than two periods
        EXPECT_EQ(buffer.GetPassCount(), passes);
        if (pause) {
            // The thread lives on while paused; resume brings the passes back.
            ASSERT_EQ(buffer.Resume(), 1);
            WaitForPasses(buffer, passes + 2);
        }
        buffer.Release();
    }
}

TEST_F(StreamThread, AudioThreadOwnerAndRefillTogether) {
    Load(882000);
    ASSERT_EQ(buffer.Play(1), 1);
    std::atomic<bool> stop{false};
    std::vector<int64_t> heard;
    // The audio thread renders a little less than a segment per refill pass: the thread keeps up.
    std::thread audio([&] {
        const uint32_t piece = 11000;
        while (!stop && heard.size() < 44100 * 5 / 2) {
            uint32_t passes = buffer.GetPassCount();
            std::vector<int16_t> s = out.Device().Render(piece);
            for (uint32_t i = 0; i < piece; ++i) heard.push_back(FrameOf(s[2 * i], s[2 * i + 1]));
            while (!stop && buffer.GetPassCount() == passes) std::this_thread::yield();
        }
    });
    // Meanwhile the owner changes the volume and asks for the state.
    for (int i = 0; i < 50; ++i) {
        buffer.SetVolumeDirect(-(i % 2));
        EXPECT_EQ(buffer.IsPlaying(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    buffer.SetVolume(0);
    audio.join();
    stop = true;
    ASSERT_EQ(buffer.Stop(), 1);
    // Past the first ring, continuous: every segment was refilled in time. The
    // volume changes above touch only the first few thousand frames.
    size_t bad = 0;
    for (size_t i = 44100; i < heard.size(); ++i) bad += heard[i] != static_cast<int64_t>(i);
    EXPECT_EQ(bad, 0u);
    EXPECT_GT(heard.size(), 88200u);
}

TEST_F(StreamThread, ReleaseJoinsAThreadWhoseStreamEndedByItself) {
    Load(100000);
    ASSERT_EQ(buffer.Play(0), 1);
    for (int i = 0; i < 400 && buffer.HasBuffer(); ++i) {
        uint32_t passes = buffer.GetPassCount();
        out.Device().Render(11000);
        WaitForPasses(buffer, passes + 1);
    }
    EXPECT_FALSE(buffer.HasBuffer());
    EXPECT_EQ(buffer.IsPlaying(), 0);
    EXPECT_EQ(buffer.Stop(), 0);
    buffer.Release();  // joins: destroying a joinable thread would end the program
    EXPECT_EQ(buffer.GetDescription().fp, nullptr);
}
