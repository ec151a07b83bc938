// The picture endings over the sample folders on the fake clock: whole runs in both
// games (every picture exists, the songs in order, cues never going back inside a
// part), skipping by part, and mid3's mail scroll.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioManager.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "sequences/PictureEndings.h"
#include "tests/sequences/sample_fixture.h"

namespace {

struct EndingCase {
    const char* name;
    int32_t variant;
    int32_t steps;
    std::vector<int32_t> tracks;
    std::vector<int32_t> targets;    // by part
    std::vector<int32_t> songSteps;  // the rows that start each song
    int pictures;                    // distinct pictures it loads
};
const EndingCase kEndings[] = {
    {"fut1", KREND_FUT1, 35, {7, 34}, {19, 31}, {1, 19}, 15},
    {"yuz2", KREND_YUZ2, 35, {32, 34}, {25, 31}, {1, 26}, 14},
    {"mid1", KREND_MID1, 44, {41, 34}, {29, 40}, {1, 30}, 20},
    {"mid3", KREND_MID3, 34, {42, 33, 34}, {5, 24, 30}, {2, 6, 25}, 14},
    {"yuz1", KREND_YUZ1, 51, {40, 34}, {36, 47}, {1, 37}, 24},
};

class PictureEndingTest : public seqtest::SampleSequenceTest {
protected:
    void SetUp() override {
        SampleSequenceTest::SetUp();
        if (HasFatalFailure()) return;
        GetTaskFactory().Clear();
        CPictureEnding::Register();
        m_data->GamNewPlayState();
    }
    void TearDown() override {
        GetTaskFactory().Clear();
        SampleSequenceTest::TearDown();
    }
    int32_t Task() const {
        return GetParam() == krs::Game::Main ? CEnding::kStoryEndingTask : CEnding::kReplayEndingTask;
    }
    CPictureEnding* StartEnding(const EndingCase& c) {
        CKRTaskGroup* made = GetTaskFactory().Make(GetParam(), Task(), c.variant);
        auto* ending = dynamic_cast<CPictureEnding*>(made);
        EXPECT_NE(ending, nullptr) << c.name;
        if (!ending) {
            delete made;
            return nullptr;
        }
        Start(ending, Task());
        return ending;
    }
    void Restart() {
        m_root.Exit();
        m_lpSeq = nullptr;
        m_root.Create(640, 480, 0);
    }
    int32_t Track() const { return m_audio->GetChannel(CAudioManager::CH_BGM).track; }
    void RightClick() { MouseAt(300, 200, platform::ui::MsgKind::RButtonUp); }
};

TEST_P(PictureEndingTest, EveryEndingRunsToItsEnd) {
    for (const EndingCase& c : kEndings) {
        SCOPED_TRACE(c.name);
        m_loads.clear();
        m_root.events.clear();
        CPictureEnding* ending = StartEnding(c);
        ASSERT_NE(ending, nullptr);
        EXPECT_EQ(ending->m_nStepCount, c.steps);
        // Cued rows act in the order of their cues within each song.
        int32_t lastCue = 0;
        for (int32_t i = 0; i < ending->m_nStepCount; ++i) {
            const STEPROW* row = ending->m_pfnStep[size_t(i)];
            for (int32_t s : c.songSteps) lastCue = i == s ? 0 : lastCue;
            if (row->when != StepWhen::Cue) continue;
            EXPECT_GT(row->cue, lastCue) << "row " << i;
            lastCue = row->cue;
        }
        std::vector<int32_t> tracks;
        int32_t last = 0;
        for (int i = 0; i < 600000 && Results() == 0; ++i) {
            Frame();
            const int32_t track = Track();
            if (track != last && track != 0) tracks.push_back(track);
            last = track;
            if (Results() == 0) m_clock.Advance(kPassMs);
        }
        ASSERT_EQ(Results(), 1);
        EXPECT_EQ(tracks, c.tracks);
        std::set<std::string> names;
        for (const Loaded& l : m_loads) {
            EXPECT_EQ(l.result, 1) << l.name;
            names.insert(l.name);
        }
        EXPECT_EQ(int(names.size()), c.pictures);
        Restart();
    }
}

// Each part's click lands on its target; the song of the next part replaces the
// one playing; with no flag left a click does nothing.
TEST_P(PictureEndingTest, RightClicksSkipByPart) {
    for (const EndingCase& c : kEndings) {
        SCOPED_TRACE(c.name);
        CPictureEnding* ending = StartEnding(c);
        ASSERT_NE(ending, nullptr);
        RightClick();
        EXPECT_EQ(ending->m_nStep, 0) << "before the first song";
        ASSERT_TRUE(RunTo(c.songSteps[0] + 1));
        for (size_t part = 0; part < c.targets.size(); ++part) {
            SCOPED_TRACE(part);
            Pass();
            RightClick();
            EXPECT_EQ(ending->m_nStep, c.targets[part]);
            if (part + 1 < c.targets.size()) {
                ASSERT_TRUE(RunTo(c.songSteps[part + 1] + 1));
                EXPECT_EQ(Track(), c.tracks[part + 1]);
            }
        }
        RightClick();
        EXPECT_EQ(ending->m_nStep, c.targets.back()) << "no flag left";
        Restart();
    }
}

// mid3: the mail (800 wide in the sample) scrolls one column every 135 ms, 601 draws.
TEST_P(PictureEndingTest, MailScrollsOneColumnPerStep) {
    const EndingCase& c = kEndings[3];
    auto* mid3 = dynamic_cast<CEndingMid3*>(StartEnding(c));
    ASSERT_NE(mid3, nullptr);
    ASSERT_TRUE(RunTo(3));
    const int32_t width = mid3->m_Mail.m_nWidth;
    ASSERT_GT(width, 200);
    std::vector<uint32_t> times;
    int32_t left = mid3->m_rcMailSource.left;
    EXPECT_EQ(left, width - 200);
    while (mid3->m_nStep == 3) {
        Frame();
        if (mid3->m_rcMailSource.left != left) {
            times.push_back(Elapsed());
            left = mid3->m_rcMailSource.left;
        }
        m_clock.Advance(kPassMs);
    }
    ASSERT_EQ(int32_t(times.size()), width - 199);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i], 135u * uint32_t(i) - 2) << i;
    EXPECT_EQ(mid3->m_nStep, 4);
    Restart();
}

INSTANTIATE_TEST_SUITE_P(BothGames, PictureEndingTest, ::testing::Values(krs::Game::Extended, krs::Game::Main),
                         seqtest::GameName);

}  // namespace
