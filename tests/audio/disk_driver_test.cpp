// A track played through the real SDL output, with SDL's disk driver writing what
// the device would hear into a file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/audio/AudioManager.h"
#include "engine/audio/SoundBuffer.h"
#include "engine/data/GameData.h"
#include "tests/audio/audio_fixture.h"

using audiotest::FrameOf;
using audiotest::TempFolder;

TEST(SdlOutput, DiskDriverHearsTheTrack) {
    TempFolder folder;
    const std::string raw = folder.Path() + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);  // faster than real time
    platform::audio::SetDefaultBackend(platform::audio::Backend::Sdl);

    const uint32_t frames = 44100;
    folder.Write("Music/track_01.wav", audiotest::PositionWave(frames));
    CGameData data;
    SYSTEMDATA& s = data.m_System;
    s.m_byCdAudio = 0;
    s.m_byBgmOn = 1;
    s.m_byBgmVolume = 19;
    {
        CAudioManager am;
        am.SetGameData(&data);
        ASSERT_EQ(am.Init(nullptr), 1);
        EXPECT_EQ(am.GetSoundDevice()->GetOutput()->GetBackend(), platform::audio::Backend::Sdl);
        ASSERT_EQ(am.PlayBGMNonLoop(1), 1);
        for (int i = 0; i < 2000 && am.GetChannel(CAudioManager::CH_BGM).buffer->IsPlaying(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(am.GetChannel(CAudioManager::CH_BGM).buffer->IsPlaying(), 0);
        am.Release();
    }
    unsetenv("SDL_DISKAUDIODELAY");
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t n = bytes.size() / 4;
    ASSERT_GT(n, frames);
    const int16_t* pcm = reinterpret_cast<const int16_t*>(bytes.data());
    // The first sound is frame 1 of the track (frame 0 is silence); from there on
    // every frame of the track in order, then silence.
    size_t start = 0;
    while (start < n && pcm[2 * start] == 0 && pcm[2 * start + 1] == 0) ++start;
    ASSERT_LT(start + frames, n + 1);
    size_t bad = 0;
    for (uint32_t k = 1; k < frames; ++k) bad += FrameOf(pcm[2 * (start + k - 1)], pcm[2 * (start + k - 1) + 1]) != k;
    EXPECT_EQ(bad, 0u);
    for (size_t i = start + frames - 1; i < n; ++i) ASSERT_EQ(pcm[2 * i] | pcm[2 * i + 1], 0) << i;
}
