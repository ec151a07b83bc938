// The opening movie over the sample game folders, on the fake clock: a whole run in
// each game (every picture it asks for is there, its song, its length), the four
// animations frame by frame, and the skip.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioManager.h"
#include "engine/config/game_variant.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/graphics/GraphicLoader.h"
#include "platform/files.h"
#include "sequences/Opening.h"
#include "tests/sequences/sample_fixture.h"

namespace {

class OpeningTest : public seqtest::SampleSequenceTest {
protected:
    void SetUp() override {
        SampleSequenceTest::SetUp();
        if (HasFatalFailure()) return;
        m_seq = new COp;
        Start(m_seq, COp::kTaskId);
    }
    COp* m_seq = nullptr;
};

// What a whole run plays, per game: the tracks in order, and when the last step
// acts after the song's start.
struct RunFacts {
    krs::Game game;
    std::vector<int32_t> tracks;
    uint32_t lastStepMs;
};
const RunFacts kRuns[] = {
    {krs::Game::Extended, {39}, 222998},
    {krs::Game::Main, {39}, 222998},
};

TEST_P(OpeningTest, RunsToItsEndOverTheSampleData) {
    const RunFacts* facts = nullptr;
    for (const RunFacts& f : kRuns) facts = f.game == GetParam() ? &f : facts;
    ASSERT_NE(facts, nullptr);
    EXPECT_EQ(m_seq->m_nStepCount, COp::kSteps);
    EXPECT_EQ(m_seq->StepCapacity(), COp::kCapacity);

    std::vector<int32_t> tracks;
    int32_t lastTrack = 0;
    uint32_t lastStepAt = 0;
    for (int i = 0; i < 200000 && Results() == 0; ++i) {
        const int32_t before = m_seq->m_nStep;
        Frame();
        if (Results() == 0 && before < COp::kSteps && m_seq->m_nStep == COp::kSteps) lastStepAt = Elapsed();
        const int32_t track = m_audio->GetChannel(CAudioManager::CH_BGM).track;
        if (track != lastTrack && track != 0) tracks.push_back(track);
        lastTrack = track;
        if (Results() == 0) m_clock.Advance(kPassMs);
    }
    ASSERT_EQ(Results(), 1);
    EXPECT_EQ(tracks, facts->tracks);
    EXPECT_EQ(lastStepAt, facts->lastStepMs);

    std::set<std::string> names;
    for (const Loaded& l : m_loads) {
        EXPECT_EQ(l.result, 1) << l.name << " (step " << l.step << ")";
        names.insert(l.name);
    }
    EXPECT_EQ(names.size(), 76u) << "every picture of the opening";
}

// The sequence ends on the frame after the last step, and after a skip on the
// frame after the click, even when the click waited for a sleeping cue.
TEST_P(OpeningTest, ARightClickEndsItOnTheNextFrameAndReleaseStopsTheMusic) {
    ASSERT_TRUE(RunTo(4));
    // Step 4 is due in 4000 ms: the frame that reaches the last half second sleeps.
    while (Elapsed() + 500 < 4000) Pass();
    const uint32_t before = m_clock.TickCount();
    Frame();
    EXPECT_EQ(m_clock.TickCount() - before, 3998u - (before - m_seq->m_dwMusicStart)) << "slept up to 2 ms before";
    EXPECT_EQ(m_seq->m_nStep, 5);
    MouseAt(300, 200, platform::ui::MsgKind::RButtonUp);  // waited in the queue meanwhile
    EXPECT_EQ(m_seq->m_nStep, COp::kSteps);
    EXPECT_EQ(Results(), 0);
    TreeFrame();
    EXPECT_EQ(Results(), 1);
    EXPECT_EQ(m_audio->GetChannel(CAudioManager::CH_BGM).track, 39) << "the song plays until the release";
    m_root.Exit();
    m_seq = nullptr, m_lpSeq = nullptr;
    EXPECT_EQ(m_audio->GetChannel(CAudioManager::CH_BGM).buffer, nullptr);
    EXPECT_NE(m_audio->GetChannel(CAudioManager::CH_SILENCE).buffer, nullptr) << "the keep-alive loop stays";
}

TEST_P(OpeningTest, TheTitleCatchesUpOnePerFrameAndEndsByTheClock) {
    ASSERT_TRUE(RunTo(33));
    while (m_seq->m_Title.k < 10) Pass();
    // Five seconds late: one run per frame, none sleeps, until the schedule (100 ms
    // a run) has caught up.
    m_clock.Advance(5000);
    for (int32_t k = 10; k < 20; ++k) {
        const uint32_t before = m_clock.TickCount();
        Frame();
        EXPECT_EQ(m_seq->m_Title.k, k + 1);
        EXPECT_EQ(m_clock.TickCount(), before) << "a late run does not sleep";
        EXPECT_EQ(m_seq->m_nStep, 33);
        m_clock.Advance(kPassMs);
    }
    // Past 80550 ms the next run advances, whatever its frame count (on time the
    // last run would be k = 90).
    while (Elapsed() <= 80550) m_clock.Advance(1000);
    Frame();
    EXPECT_EQ(m_seq->m_nStep, 34);
    EXPECT_EQ(m_seq->m_Title.k, 21);
    TreeFrame();
    EXPECT_EQ(m_seq->m_nStep, 35);
    TreeFrame();
    EXPECT_EQ(m_seq->m_nStep, 36);
}

TEST_P(OpeningTest, TheTitleOnTimeEndsAtFrame90) {
    ASSERT_TRUE(RunTo(34));
    EXPECT_EQ(m_seq->m_Title.k, 91);
    EXPECT_EQ(m_seq->m_Title.nSplash, 144 - 6 * 40) << "falling after k 50";
    EXPECT_EQ(m_seq->m_Title.nTitle, 5 * 40);
    EXPECT_EQ(m_seq->m_Title.nNoise, 260);
}

// The caption opacities after the runs with these k (splash, first, second): the
// second animation holds still for k 31 to 40.
TEST_P(OpeningTest, CaptionOpacitiesFollowTheFrameTable) {
    struct Check {
        int32_t k;
        int32_t first[3];
        int32_t second[3];
    } checks[] = {
        {0, {0, 220, 0}, {0, 220, 0}},          {6, {120, 100, 120}, {120, 100, 120}},
        {12, {120, -20, 240}, {120, -20, 240}}, {30, {120, -380, 240}, {120, -380, 240}},
        {40, {60, -380, 90}, {120, -380, 240}}, {50, {0, -380, -60}, {60, -380, 90}},
        {60, {0, 0, 0}, {0, -380, -60}},
    };
    for (int animation = 0; animation < 2; ++animation) {
        SCOPED_TRACE(animation);
        const int32_t step = animation == 0 ? 47 : 53;
        ASSERT_TRUE(RunTo(step));
        const int32_t lastK = animation == 0 ? 51 : 61;
        int32_t splashX = 0;
        for (int32_t k = 0; k <= lastK; ++k) {
            while (m_seq->m_Caption.k == k && m_seq->m_nStep == step) Pass();
            ASSERT_EQ(m_seq->m_nStep == step, k < lastK) << "advances after the run with k " << lastK;
            splashX += animation == 0 ? -1 : 1;
            EXPECT_EQ(m_seq->m_Caption.splash.x, splashX);
            EXPECT_EQ(m_seq->m_Caption.first.y, 60 - (k + 1));
            for (const Check& c : checks) {
                if (c.k != k || (animation == 0 && k > 50)) continue;
                const int32_t* want = animation == 0 ? c.first : c.second;
                EXPECT_EQ(m_seq->m_Caption.nSplash, want[0]) << "k " << k;
                EXPECT_EQ(m_seq->m_Caption.nFirst, want[1]) << "k " << k;
                EXPECT_EQ(m_seq->m_Caption.nSecond, want[2]) << "k " << k;
            }
        }
    }
}

TEST_P(OpeningTest, PairAnimationTurnsBlackAtFrame25AndEndsAfter43) {
    ASSERT_TRUE(RunTo(85));
    for (int32_t k = 0; k <= 43; ++k) {
        const uint32_t grey = m_seq->m_Pair.byGrey;
        while (m_seq->m_Pair.k == k && m_seq->m_nStep == 85) Pass();
        ASSERT_EQ(m_seq->m_nStep == 85, k < 43) << "k " << k;
        // The canvas drawn in this run was filled with the level before the change.
        EXPECT_EQ(m_seq->m_E.m_lpBits[0] & 0xFFFFFF, grey * 0x010101u) << "k " << k;
        EXPECT_EQ(m_seq->m_Pair.byGrey, k >= 25 ? 0 : 255) << "k " << k;
        EXPECT_EQ(m_seq->m_Pair.a.x, -160 + std::min(k, 30) + 1) << "k " << k;
    }
}

TEST_P(OpeningTest, SkyScrollsOneLineEvery76Ms) {
    ASSERT_TRUE(RunTo(87));
    std::vector<int32_t> ys;
    std::vector<uint32_t> times;
    int32_t line = m_seq->m_Sky.nLine;
    while (m_seq->m_nStep == 87) {
        const int32_t y = m_seq->m_Sky.y;
        Pass();
        if (m_seq->m_Sky.nLine != line) {
            ys.push_back(y);
            times.push_back(Elapsed() - kPassMs);
            line = m_seq->m_Sky.nLine;
        }
    }
    ASSERT_EQ(ys.size(), 171u);
    // The first line lands on the first frame from 188498 on; each later one sleeps
    // to 2 ms before its cue.
    EXPECT_GE(times[0], 188498u);
    EXPECT_LT(times[0], 188498u + kPassMs);
    for (size_t i = 0; i < ys.size(); ++i) {
        EXPECT_EQ(ys[i], -170 + int32_t(i));
        if (i > 0) {
            EXPECT_EQ(times[i], 188498u + 76u * uint32_t(i)) << i;
        }
    }
    // The last line leaves the sky's top rows at the top of the window.
    EXPECT_EQ(m_screen->m_FrontCopy.m_lpBits[0], m_seq->m_A.m_lpBits[0]);
}

INSTANTIATE_TEST_SUITE_P(BothGames, OpeningTest, ::testing::Values(krs::Game::Extended, krs::Game::Main),
                         seqtest::GameName);

// The opening is task 2 of both games.
TEST(OpeningRegistration, TaskTwoInBothGames) {
    GetTaskFactory().Clear();
    COp::Register();
    for (krs::Game game : {krs::Game::Extended, krs::Game::Main}) {
        CKRTaskGroup* made = GetTaskFactory().Make(game, COp::kTaskId, KREND_NONE);
        EXPECT_NE(dynamic_cast<COp*>(made), nullptr);
        delete made;
    }
    GetTaskFactory().Clear();
}

}  // namespace
