// The audio manager's rules, each against a game folder of small files.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioManager.h"
#include "engine/audio/SoundBuffer.h"
#include "engine/config/game_variant.h"
#include "engine/data/GameData.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "tests/audio/audio_fixture.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/voice_writer.h"

using audiotest::TempFolder;
using CH = CAudioManager;

namespace {

// Records what the output plays at every sleep of the fades (a tone of kFadeTone
// heard at the current volume), so the volume steps show with their times.
constexpr int16_t kFadeTone = 10000;
class RecordingClock : public platform::FakeClock {
public:
    // The frame is rendered before the clock advances, so a volume set just before a wait is
    // recorded at the tick where that wait begins. Each recorded sleep uses up one output frame,
    // whatever its length, so playback position and clock time are independent here.
    void Sleep(uint32_t ms) override {
        if (manager && recording) {
            int16_t s[2];
            manager->GetSoundDevice()->GetOutput()->Render(s, 1);
            // Only a left sample that differs from the last entry is stored. Repeated waits at one
            // volume therefore collapse into a single step dated at its first wait.
            if (changes.empty() || changes.back().second != s[0]) changes.emplace_back(TickCount(), s[0]);
        }
        Advance(ms);
    }
    // Set by SetUp once Init has succeeded. While it is null, or recording is off, Sleep just
    // advances the time and leaves the output untouched.
    CAudioManager* manager = nullptr;
    bool recording = false;
    std::vector<std::pair<uint32_t, int>> changes;
};

// The recorded steps as (ms after the first recorded sound, value).
std::vector<std::pair<uint32_t, int>> Relative(const std::vector<std::pair<uint32_t, int>>& changes) {
    std::vector<std::pair<uint32_t, int>> r;
    // front() is read only inside the loop, so an empty recording gives an empty result.
    for (const auto& c : changes) r.emplace_back(c.first - changes.front().first, c.second);
    return r;
}

// Volumes are hundredths of a decibel, hence the division by 2000 (20 * 100). For example -2000
// gives 10000 * 0.1 = 1000, and -10000 gives 0.1, which rounds to 0.
int Loudness(int32_t volume) { return static_cast<int>(std::lround(kFadeTone * std::pow(10.0, volume / 2000.0))); }

// A constant mono tone; its value tells which file plays.
std::vector<uint8_t> Tone(int16_t value, uint32_t frames = 4410) {
    // The default of 4410 frames lasts 0.1 s at 44100 Hz, so Heard(5000) runs past the end of a
    // tone played once.
    return krw::BuildPcmWave(1, 44100, std::vector<int16_t>(frames, value));
}

// Gives each test its own folder, fake clock, settings and manager on a headless output. Nothing
// is played in real time: sound advances only when a test renders frames, and time only when
// something sleeps on the clock.
class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        // The refill switch and the default backend are process-wide, so both are set before Init
        // and put back in TearDown for the tests that follow.
        CSoundBuffer::SetRefillThreads(false);
        platform::audio::SetDefaultBackend(platform::audio::Backend::Headless);
        SYSTEMDATA& s = data.m_System;
        s.m_byCdAudio = 0;
        s.m_byBgmOn = s.m_bySeOn = s.m_byMaleVoiceOn = s.m_byFemaleVoiceOn = 1;
        // Level 19 is the table's last entry, volume 0, so a tone's samples reach the output
        // unchanged and can be compared directly.
        s.m_byBgmVolume = s.m_bySeVolume = s.m_byMaleVoiceVolume = s.m_byFemaleVoiceVolume = 19;
        am.SetGameData(&data);
        ASSERT_EQ(am.Init(nullptr), 1);
        clock.manager = &am;
    }
    void TearDown() override {
        // The manager is released while its data, clock and folder still exist, and before the
        // backend default changes.
        am.Release();
        platform::audio::SetDefaultBackend(platform::audio::Backend::Sdl);
        CSoundBuffer::SetRefillThreads(true);
    }
    void Track(int n, int16_t value, uint32_t frames = 4410, const char* folderName = "Music") {
        char name[64];
        // %02d pads to at least two digits and does not cut longer numbers: 7 gives track_07, 123
        // gives track_123.
        std::snprintf(name, sizeof name, "%s/track_%02d.wav", folderName, n);
        folder.Write(name, Tone(value, frames));
    }
    // Left sample of the next output frame (after `skip` frames).
    int Heard(uint32_t skip = 0) {
        // Rendering moves playback on by skip + 1 frames, so two calls in a row hear different
        // frames. Samples are interleaved left and right, so frame number skip starts at index 2 *
        // skip.
        std::vector<int16_t> s = am.GetSoundDevice()->GetOutput()->Render(skip + 1);
        return s[2 * skip];
    }
    const AUDIOCHANNEL& Ch(int n) { return am.GetChannel(n); }

    // Members are destroyed in reverse order, so keep this one: the manager goes before the data
    // it points to, and the scoped clock before the clock it refers to.
    TempFolder folder;
    RecordingClock clock;
    platform::ScopedClock scoped{clock};
    CGameData data;
    CAudioManager am;
};

}  // namespace

TEST(AudioVolume, TableAndOutOfRangeLevels) {
    const int32_t table[20] = {-10000, -5000, -4000, -3000, -2500, -2250, -2000, -1800, -1600, -1400,
                               -1200,  -1000, -850,  -700,  -550,  -400,  -300,  -200,  -100,  0};
    for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(CAudioManager::LevelToVolume(i), table[i]);
    // Levels past the table are treated like level 0, the quietest entry, not clamped to full
    // volume. 20 is the first such value.
    EXPECT_EQ(CAudioManager::LevelToVolume(20), -10000);
    EXPECT_EQ(CAudioManager::LevelToVolume(255), -10000);
}

struct PathCase {
    krs::Game game;
    int track;
    const char* file;
};

class MusicPath : public Audio, public ::testing::WithParamInterface<PathCase> {};

TEST_P(MusicPath, TrackFileName) {
    krs::ScopedGame game(GetParam().game);
    EXPECT_EQ(am.PlayBGM(GetParam().track), 0);  // nothing written yet
    folder.Write(GetParam().file, Tone(1000));
    // The failed attempt above must not count as the track already playing, or this call would
    // leave the channel without sound.
    EXPECT_EQ(am.PlayBGM(GetParam().track), 1);
    EXPECT_EQ(Heard(), 1000);
}

// 42 and 43 sit on either side of the folder switch in the Extended game. The Main cases show that
// the same numbers stay in Music there.
INSTANTIATE_TEST_SUITE_P(Tracks, MusicPath,
                         ::testing::Values(PathCase{krs::Game::Extended, 7, "Music/track_07.wav"},
                                           PathCase{krs::Game::Extended, 42, "Music/track_42.wav"},
                                           PathCase{krs::Game::Extended, 43, "Music2/track_43.wav"},
                                           PathCase{krs::Game::Extended, 123, "Music2/track_123.wav"},
                                           PathCase{krs::Game::Main, 43, "Music/track_43.wav"},
                                           PathCase{krs::Game::Main, 123, "Music/track_123.wav"}));

TEST_F(Audio, SameTrackRule) {
    Track(5, 500);
    Track(6, 600);
    ASSERT_EQ(am.PlayBGM(5), 1);
    // The pointer identifies the loaded buffer: if it is unchanged after the next call, the track
    // was not loaded again.
    CSoundBuffer* first = Ch(CH::CH_BGM).buffer;
    // Same track, other mode: untouched, still looping.
    EXPECT_EQ(am.PlayBGMNonLoop(5), 1);
    EXPECT_EQ(Ch(CH::CH_BGM).buffer, first);
    EXPECT_EQ(Ch(CH::CH_BGM).loop, 1);
    // An explicit stop clears the track mark, which is why the same number can be started again
    // right below.
    am.StopBGM();
    // Once played and ended: the playing mark stays, so 5 is still not restarted.
    ASSERT_EQ(am.PlayBGMNonLoop(5), 1);
    Heard(5000);
    EXPECT_EQ(Ch(CH::CH_BGM).buffer->IsPlaying(), 0);
    // The call reports success because the track still counts as current, although no sound is
    // started.
    EXPECT_EQ(am.PlayBGM(5), 1);
    EXPECT_EQ(Ch(CH::CH_BGM).buffer->IsPlaying(), 0);
    // Another track in between plays 5 again.
    ASSERT_EQ(am.PlayBGM(6), 1);
    EXPECT_EQ(Heard(), 600);
    ASSERT_EQ(am.PlayBGM(5), 1);
    EXPECT_EQ(Heard(), 500);
    EXPECT_EQ(Ch(CH::CH_BGM).buffer->IsPlaying(), 1);
}

TEST_F(Audio, DisabledMusicIsRememberedAndApplySettingStartsIt) {
    Track(3, 300);
    Track(9, 900);
    data.m_System.m_byBgmOn = 0;
    EXPECT_EQ(am.PlayBGM(3), 0);
    EXPECT_EQ(Ch(CH::CH_BGM).buffer, nullptr);
    // The track number is stored even though the call returned 0. ApplySetting needs it to know
    // what to start later.
    EXPECT_EQ(Ch(CH::CH_BGM).track, 3);
    data.m_System.m_byBgmOn = 1;
    data.m_System.m_byBgmVolume = 13;  // -700
    am.ApplySetting();
    ASSERT_NE(Ch(CH::CH_BGM).buffer, nullptr);
    EXPECT_EQ(Ch(CH::CH_BGM).loop, 1);
    EXPECT_EQ(Ch(CH::CH_BGM).buffer->GetVolume(), -700);
    EXPECT_EQ(Heard(), std::lround(300 * std::pow(10.0, -700 / 2000.0)));

    // Both channels playing, music off and on again: both restart, looped.
    am.StopBGM();
    // Started as a one-shot on purpose: the loop flag checked after music is switched back on has
    // to come from ApplySetting.
    ASSERT_EQ(am.PlayBGMNonLoop(3), 1);
    ASSERT_EQ(am.PlayBGMSub(9), 1);
    data.m_System.m_byBgmOn = 0;
    am.ApplySetting();
    EXPECT_EQ(Ch(CH::CH_BGM).buffer, nullptr);
    EXPECT_EQ(Ch(CH::CH_BGM_SUB).buffer, nullptr);
    EXPECT_EQ(Ch(CH::CH_BGM).track, 3);
    EXPECT_EQ(Ch(CH::CH_BGM_SUB).track, 9);
    data.m_System.m_byBgmOn = 1;
    data.m_System.m_byBgmVolume = 19;
    am.ApplySetting();
    ASSERT_NE(Ch(CH::CH_BGM).buffer, nullptr);
    ASSERT_NE(Ch(CH::CH_BGM_SUB).buffer, nullptr);
    EXPECT_EQ(Ch(CH::CH_BGM).loop, 1);
    // Both channels are mixed at full volume: 300 from track 3 plus 900 from track 9.
    EXPECT_EQ(Heard(), 1200);
    // A playing channel only gets the new level.
    CSoundBuffer* b = Ch(CH::CH_BGM).buffer;
    data.m_System.m_byBgmVolume = 6;
    am.ApplySetting();
    EXPECT_EQ(Ch(CH::CH_BGM).buffer, b);
    EXPECT_EQ(b->GetVolume(), -2000);
}

TEST_F(Audio, LevelZeroPlaysSilentlyButPlays) {
    Track(4, 4000);
    data.m_System.m_byBgmVolume = 0;
    ASSERT_EQ(am.PlayBGM(4), 1);
    EXPECT_EQ(Ch(CH::CH_BGM).buffer->IsPlaying(), 1);
    // At -10000 the factor is 0.00001, so 4000 becomes 0.04 and is heard as 0 while the buffer
    // keeps playing.
    EXPECT_EQ(Heard(), 0);
    const uint32_t t0 = clock.TickCount();
    EXPECT_EQ(am.StopFadeOutBGM(), 1);
    // One 100 ms wait (the stop itself adds its few 1 ms pauses).
    EXPECT_GE(clock.TickCount() - t0, 100u);
    EXPECT_LT(clock.TickCount() - t0, 110u);
    EXPECT_EQ(Ch(CH::CH_BGM).track, 0);
}

TEST_F(Audio, FadeInRunsThroughTheWholeTable) {
    Track(2, kFadeTone, 441000);
    const uint32_t t0 = clock.TickCount();
    clock.recording = true;
    ASSERT_EQ(am.PlayFadeInBGM(2), 1);
    clock.recording = false;
    // Loading adds a 1 ms pause before the fade starts.
    EXPECT_GE(clock.TickCount() - t0, 2000u);
    EXPECT_LT(clock.TickCount() - t0, 2005u);
    // Silent until 200 ms, then one table step every 100 ms; the last step (full
    // volume) is set when the last wait is over.
    ASSERT_GE(clock.changes.size(), 2u);
    // The first silent sample can date from the loading pause, so the origin is moved to 200 ms
    // before the first audible step. The comparison then checks the spacing of the later steps,
    // and the total time is checked above.
    clock.changes.front().first = clock.changes[1].first - 200;
    std::vector<std::pair<uint32_t, int>> expected = {{0, 0}};
    // Level 1 (-5000) is expected at 200 ms with value 32, and level 18 (-100) at 1900 ms with
    // 8913. Level 19 follows the last sleep, so it is not recorded and is checked through Heard
    // instead.
    for (uint32_t i = 1; i < 19; ++i) expected.emplace_back(100 * (i + 1), Loudness(CAudioManager::LevelToVolume(i)));
    EXPECT_EQ(Relative(clock.changes), expected);
    EXPECT_EQ(Heard(), kFadeTone);
    EXPECT_EQ(Ch(CH::CH_BGM).buffer->GetVolume(), 0);
    EXPECT_EQ(Ch(CH::CH_BGM).loop, 1);
}

TEST_F(Audio, FadeOutStepsDownAndStops) {
    Track(2, kFadeTone, 441000);
    data.m_System.m_byBgmVolume = 5;
    ASSERT_EQ(am.PlayBGM(2), 1);
    const uint32_t t0 = clock.TickCount();
    clock.recording = true;
    ASSERT_EQ(am.StopFadeOutBGM(), 1);
    clock.recording = false;
    // Six waits of 100 ms: one each for levels 5, 4, 3, 2 and 1, and one for silence.
    EXPECT_GE(clock.TickCount() - t0, 600u);
    EXPECT_LT(clock.TickCount() - t0, 610u);
    // Level 5 first, then 4 .. 1 a step every 100 ms, then silence and the stop.
    std::vector<std::pair<uint32_t, int>> expected = {{0, Loudness(-2250)}};
    // Level 4 falls at 100 ms with value 562, level 1 at 400 ms with 32. The unsigned counter ends
    // the loop on reaching 0, so it does not wrap.
    for (uint32_t n = 4; n >= 1; --n) expected.emplace_back(100 * (5 - n), Loudness(CAudioManager::LevelToVolume(n)));
    expected.emplace_back(500, 0);
    // The same shift of origin as in the fade-in, here by one step of 100 ms.
    clock.changes.front().first = clock.changes[1].first - 100;
    EXPECT_EQ(Relative(clock.changes), expected);
    EXPECT_EQ(Ch(CH::CH_BGM).buffer, nullptr);

    // A track that has ended by itself: no steps, one wait.
    Track(3, kFadeTone);
    ASSERT_EQ(am.PlayBGMNonLoop(3), 1);
    Heard(5000);
    const uint32_t t1 = clock.TickCount();
    ASSERT_EQ(am.StopFadeOutBGM(), 1);
    EXPECT_GE(clock.TickCount() - t1, 100u);
    EXPECT_LT(clock.TickCount() - t1, 110u);
}

TEST_F(Audio, PauseAndResumeMarks) {
    Track(1, 100, 441000);
    folder.Write("Sound/se.wav", Tone(50));
    ASSERT_EQ(am.PlayBGM(1), 1);
    ASSERT_EQ(am.PlaySE("se"), 1);
    Heard(5000);  // the effect has ended: it is silent at the pause
    EXPECT_EQ(am.PauseAll(), 0);
    EXPECT_EQ(Ch(CH::CH_BGM).paused, 1);
    EXPECT_EQ(Ch(CH::CH_SE).paused, 0);
    EXPECT_EQ(Heard(), 0);
    // A second pause keeps the marks.
    EXPECT_EQ(am.PauseBGM(), 1);
    EXPECT_EQ(Ch(CH::CH_BGM).paused, 1);
    // The effect has no paused mark, so it stays silent and the next frame holds the music's 100
    // alone.
    EXPECT_EQ(am.ResumeAll(), 0);  // only music comes back
    EXPECT_EQ(Ch(CH::CH_BGM).paused, 0);
    EXPECT_EQ(Ch(CH::CH_SE).buffer->IsPlaying(), 0);
    EXPECT_EQ(Heard(), 100);
    EXPECT_EQ(am.ResumeBGM(), 0);  // nothing left to resume
    EXPECT_EQ(am.ResumeAll(), 0);
    EXPECT_EQ(Ch(CH::CH_SE).buffer->IsPlaying(), 0);
}

TEST_F(Audio, EffectsOffStopsOneShotsAndReplaysLoops) {
    // Ten seconds long, so both effects are still sounding when the setting is switched off.
    folder.Write("Sound/a.wav", Tone(10, 441000));
    folder.Write("Sound/b.wav", Tone(20, 441000));
    ASSERT_EQ(am.PlaySE("a"), 1);
    ASSERT_EQ(am.PlaySE2Loop("b"), 1);
    EXPECT_EQ(Ch(CH::CH_SE).name[0], 0);  // a one-shot is not remembered
    EXPECT_STREQ(Ch(CH::CH_SE2).name, "b");
    data.m_System.m_bySeOn = 0;
    am.ApplySetting();
    EXPECT_EQ(Ch(CH::CH_SE).buffer, nullptr);
    EXPECT_EQ(Ch(CH::CH_SE2).buffer, nullptr);
    EXPECT_STREQ(Ch(CH::CH_SE2).name, "b");
    EXPECT_EQ(Heard(), 0);
    data.m_System.m_bySeOn = 1;
    am.ApplySetting();
    // The one-shot left no name behind, so there is nothing to replay on this channel.
    EXPECT_EQ(Ch(CH::CH_SE).buffer, nullptr);
    ASSERT_NE(Ch(CH::CH_SE2).buffer, nullptr);
    EXPECT_EQ(Ch(CH::CH_SE2).loop, 1);
    EXPECT_EQ(Heard(), 20);
}

TEST_F(Audio, EffectFallsBackToSound2OnlyInTheExtendedEdition) {
    folder.Write("Sound2/only2.wav", Tone(77));
    {
        krs::ScopedGame game(krs::Game::Extended);
        EXPECT_EQ(am.PlaySE("only2"), 1);
        EXPECT_EQ(Heard(), 77);
    }
    {
        krs::ScopedGame game(krs::Game::Main);
        EXPECT_EQ(am.PlaySE("only2"), 0);
        // The sound from the block above was still on this channel, so a failed lookup also leaves
        // the channel empty.
        EXPECT_EQ(Ch(CH::CH_SE).buffer, nullptr);
    }
}

TEST_F(Audio, EffectAndVoiceNamesArePlainNames) {
    folder.Write("Sound/ok.wav", Tone(5));
    // This file lies in the game folder itself, where "../x" seen from Sound would lead. A 0 below
    // therefore means the name was refused, not that the file was absent.
    folder.Write("x.wav", Tone(6));
    // A lead byte before "/" or "\\" is no character: the mapping keeps the separator.
    for (const char* bad : {"../x", "..\\x", "Sound\\ok", "/tmp/x", "", "0123456789012345678901234567890123",
                            "\x81/x", "a\xFE/../x", "\x81\x2E\x2E/x"}) {
        EXPECT_EQ(am.PlaySE(bad), 0) << bad;
        EXPECT_EQ(am.PlaySELoop(bad), 0) << bad;
        EXPECT_EQ(am.PlayVoice(bad), 0) << bad;
        EXPECT_EQ(am.CreateSE(bad), nullptr) << bad;
        // A refused name is not remembered even by the looping call, so ApplySetting has nothing
        // to retry.
        EXPECT_EQ(Ch(CH::CH_SE).name[0], 0);
    }
    // A double-byte character whose trail byte is 0x5C is no separator.
    const std::string name = "\x81\x5C" "se";
    // The file gets its UTF-8 name while PlaySE receives the CP936 bytes, so the manager has to
    // convert the name to find it.
    folder.Write("Sound/" + platform::ToUtf8(name, platform::CodePage::CP936) + ".wav", Tone(8));
    EXPECT_EQ(am.PlaySE(name.c_str()), 1);
    EXPECT_EQ(am.PlaySE("ok"), 1);
}

TEST_F(Audio, VoicesComeFromTheFirstArchiveThatHasThem) {
    std::vector<int16_t> quiet(2000, 3000), loud(2000, 9000);
    std::vector<int16_t> quietOut, loudOut;
    krw::ArchiveWriter first, second;
    first.Add("v01.vwf", krw::EncodeVoice(quiet.data(), quiet.size(), false, 44100, &quietOut));
    second.Add("v01.vwf", krw::EncodeVoice(loud.data(), loud.size(), false, 44100, &loudOut));
    second.Add("v02.vwf", krw::EncodeVoice(loud.data(), loud.size(), false, 44100, &loudOut));
    ASSERT_TRUE(first.WriteFile(folder.Path() + "/voice.arc"));
    ASSERT_TRUE(second.WriteFile(folder.Path() + "/voice2.arc"));
    // The files are named voice.arc and voice2.arc, so opening them by these names depends on the
    // extension being added and letter case being ignored.
    ASSERT_EQ(am.SetArchive(0, "Voice"), 1);
    ASSERT_EQ(am.SetArchive(1, "Voice2"), 1);

    // v01 is in both archives with different loudness, so the sample heard shows that slot 0 is
    // searched first.
    ASSERT_EQ(am.PlayVoice("v01"), 1);
    EXPECT_EQ(Heard(1000), quietOut[1000]);
    ASSERT_EQ(am.PlayVoice2("v02"), 1);
    am.StopVoice();
    EXPECT_EQ(Heard(1000), loudOut[1001]);
    EXPECT_EQ(am.PlayVoice("v03"), 0);
    // Unlike a refused name, a well-formed voice name is kept on the channel even when no archive
    // holds it.
    EXPECT_STREQ(Ch(CH::CH_VOICE).name, "v03");
    // The male-voice enable governs channel 4 only.
    data.m_System.m_byMaleVoiceOn = 0;
    EXPECT_EQ(am.PlayVoice("v01"), 0);
    EXPECT_EQ(am.PlayVoice2("v01"), 1);
    {
        krs::ScopedGame game(krs::Game::Main);
        // v02 exists only in slot 1, which the Main game does not search although the archive is
        // still set.
        EXPECT_EQ(am.PlayVoice2("v02"), 0);  // one voice archive in this game
    }
}

TEST_F(Audio, KeepAliveLoopSurvivesStopAll) {
    EXPECT_EQ(am.PlaySilence(), 0);  // no "none" file yet
    // The file is audible at full volume, so the silence heard later comes from the channel's
    // -10000 volume, not from the data.
    folder.Write("Sound2/none.wav", Tone(1000));
    ASSERT_EQ(am.PlaySilence(), 1);
    Track(1, 100);
    ASSERT_EQ(am.PlayBGM(1), 1);
    am.StopAll();
    ASSERT_NE(Ch(CH::CH_SILENCE).buffer, nullptr);
    EXPECT_EQ(Ch(CH::CH_SILENCE).buffer->IsPlaying(), 1);
    EXPECT_EQ(Ch(CH::CH_SILENCE).buffer->GetVolume(), -10000);
    EXPECT_EQ(Heard(), 0);
    am.PauseAll();
    EXPECT_EQ(Ch(CH::CH_SILENCE).buffer->IsPlaying(), 1);
    EXPECT_EQ(am.StopSilence(), 1);
    EXPECT_EQ(Ch(CH::CH_SILENCE).buffer, nullptr);
}

TEST_F(Audio, CdMusicFlagMakesMusicANoOp) {
    Track(1, 100);
    ASSERT_EQ(am.PlayBGM(1), 1);
    data.m_System.m_byCdAudio = 1;
    EXPECT_EQ(am.PlayBGM(2), 0);  // the channel was stopped first, then nothing
    data.m_System.m_byCdAudio = 0;
    // Track 1 has to be started again because the refused PlayBGM(2) had already stopped it. The
    // checks below need a playing channel.
    ASSERT_EQ(am.PlayBGM(1), 1);
    data.m_System.m_byCdAudio = 1;
    // With the flag set, stop, fade and pause return 0 before touching the channel, so its buffer
    // and track survive.
    EXPECT_EQ(am.StopBGM(), 0);
    EXPECT_EQ(am.StopFadeOutBGM(), 0);
    EXPECT_EQ(am.PauseBGM(), 0);
    EXPECT_NE(Ch(CH::CH_BGM).buffer, nullptr);
    EXPECT_EQ(Ch(CH::CH_BGM).track, 1);
    EXPECT_EQ(am.PlaySE("none"), 0);  // effects ignore the flag (this one is just missing)
}

TEST_F(Audio, CreateSEHandsOutAStoppedBufferAtTheEffectLevel) {
    folder.Write("Sound/o001.wav", Tone(1000));
    data.m_System.m_bySeOn = 0;  // not consulted
    data.m_System.m_bySeVolume = 11;
    CSoundBuffer* b = am.CreateSE("o001");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->IsPlaying(), 0);
    EXPECT_EQ(b->GetVolume(), -1000);
    EXPECT_EQ(b->Play(0), 1);
    // Level 11 is -1000, a factor of about 0.316, so 1000 becomes 316.
    EXPECT_EQ(Heard(), 316);
    // The caller owns a buffer from CreateSE and must release and delete it. That is done here
    // before TearDown releases the manager whose output it plays on.
    b->Release();
    delete b;
    EXPECT_EQ(am.CreateSE("missing"), nullptr);
}
