// The staff-roll endings over the sample folders on the fake clock: whole runs in
// both games (pictures, songs, lengths), skipping by part, the main game's
// background numbers and new items, the scrolls over staff pictures of several
// heights, and the item wait across the tick count's wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioManager.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "sequences/StaffRoll.h"
#include "tests/sequences/sample_fixture.h"
#include "tests/title/title_fixture.h"

namespace {

struct RollCase {
    const char* name;
    int32_t variant;
    bool moon;
    int32_t steps, targetOne, targetTwo;
    const char* background;  // in the extended edition
    std::vector<std::string> closing;
};
const RollCase kRolls[] = {
    {"hag1", KREND_HAG1, true, 12, 4, 8, "ed_moon03.cgf", {"ed_hag1_p01.cgf", "ed_hag1_p02.cgf"}},
    {"hag2", KREND_HAG2, true, 12, 4, 8, "ed_moon04.cgf", {"ed_hag2_p01.cgf", "ed_hag2_p02.cgf"}},
    {"mid2", KREND_MID2, true, 14, 4, 10, "ed_moon01.cgf",
     {"ed_mid2_p01.cgf", "ed_mid2_p02.cgf", "ed_mid2_p03.cgf"}},
    {"mid4", KREND_MID4, true, 12, 4, 8, "ed_moon02.cgf", {"ed_mid4_p01.cgf", "ed_mid4_p02.cgf"}},
    {"suz1", KREND_SUZ1, false, 14, 5, 10, "ed_redleaves03.cgf",
     {"ed_suz1_p01.cgf", "ed_suz1_p02.cgf", "ed_suz1_p03.cgf"}},
    {"yuz3", KREND_YUZ3, false, 13, 5, 9, "ed_redleaves01.cgf", {"ed_yuz3_p01.cgf", "ed_yuz3_p02.cgf"}},
    {"yuz4", KREND_YUZ4, false, 13, 5, 9, "ed_redleaves02.cgf", {"ed_yuz4_p01.cgf", "ed_yuz4_p02.cgf"}},
};

class StaffRollTest : public seqtest::SampleSequenceTest {
protected:
    void SetUp() override {
        SampleSequenceTest::SetUp();
        if (HasFatalFailure()) return;
        GetTaskFactory().Clear();
        CStaffRoll::Register();
        m_data->GamNewPlayState();
        for (int n = 0; n < 200; ++n) m_data->m_System.m_byPersistentFlag[n] = 0;
    }
    void TearDown() override {
        GetTaskFactory().Clear();
        SampleSequenceTest::TearDown();
    }
    int32_t Task() const {
        return GetParam() == krs::Game::Main ? CEnding::kStoryEndingTask : CEnding::kReplayEndingTask;
    }
    CStaffRoll* StartRoll(const RollCase& c) {
        CKRTaskGroup* made = GetTaskFactory().Make(GetParam(), Task(), c.variant);
        auto* roll = dynamic_cast<CStaffRoll*>(made);
        EXPECT_NE(roll, nullptr) << c.name;
        if (!roll) {
            delete made;
            return nullptr;
        }
        Start(roll, Task());
        return roll;
    }
    int32_t Track() const { return m_audio->GetChannel(CAudioManager::CH_BGM).track; }
    void RightClick() { MouseAt(300, 200, platform::ui::MsgKind::RButtonUp); }
};

// Each ending once, unskipped: every picture it asks for is in the sample data, the
// songs in order, part two as long as its cues and the fades make it.
TEST_P(StaffRollTest, EveryEndingRunsToItsEnd) {
    for (const RollCase& c : kRolls) {
        SCOPED_TRACE(c.name);
        m_loads.clear();
        m_root.events.clear();
        CStaffRoll* roll = StartRoll(c);
        ASSERT_NE(roll, nullptr);
        EXPECT_EQ(roll->m_nStepCount, c.steps);
        EXPECT_EQ(roll->StepCapacity(), c.steps);
        std::vector<int32_t> tracks;
        int32_t last = 0;
        uint32_t partTwoStart = 0, partTwoEnd = 0;
        for (int i = 0; i < 400000 && Results() == 0; ++i) {
            Frame();
            const int32_t track = Track();
            if (track != last && track != 0) {
                tracks.push_back(track);
                if (track == 34) partTwoStart = m_clock.TickCount();
            }
            last = track;
            if (Results() == 0) m_clock.Advance(kPassMs);
        }
        partTwoEnd = m_clock.TickCount();
        ASSERT_EQ(Results(), 1);
        EXPECT_EQ(tracks, std::vector<int32_t>({c.moon ? 33 : 32, 34}));
        std::set<std::string> names;
        for (const Loaded& l : m_loads) {
            EXPECT_EQ(l.result, 1) << l.name;
            names.insert(l.name);
        }
        std::set<std::string> want(c.closing.begin(), c.closing.end());
        want.insert(c.moon ? "ed_midhag_staff.cgf" : "ed_yuzsuz_staff.cgf");
        if (GetParam() == krs::Game::Extended) {
            want.insert(c.background);
        } else {
            want.insert(c.moon ? "ed_moon01.cgf" : "ed_redleaves01.cgf");  // no persistent flag set
        }
        EXPECT_EQ(names, want);
        // Part two: the last closing cue, 5 s of (no) items, the fade-out, the close.
        const uint32_t lastCue = c.closing.size() == 3 ? (c.moon ? 16000 : 18300) : 12000;
        EXPECT_GT(partTwoEnd - partTwoStart, lastCue + 5000);
        EXPECT_LT(partTwoEnd - partTwoStart, lastCue + 5000 + 8000);
        m_root.Exit();
        m_lpSeq = nullptr;
        m_root.Create(640, 480, 0);
    }
}

// Before the song nothing; in part one to the row that starts track 34; in part two
// to the last picture step; then nothing. A part two that was not skipped jumps back
// from the item display to the last picture step once.
TEST_P(StaffRollTest, RightClicksSkipByPart) {
    for (const RollCase& c : {kRolls[0], kRolls[5]}) {
        SCOPED_TRACE(c.name);
        CStaffRoll* roll = StartRoll(c);
        ASSERT_NE(roll, nullptr);
        RightClick();
        EXPECT_EQ(roll->m_nStep, 0) << "no song yet";
        ASSERT_TRUE(RunTo(c.moon ? 2 : 3));
        Pass();
        RightClick();
        EXPECT_EQ(roll->m_nStep, c.targetOne);
        TreeFrame();
        EXPECT_EQ(Track(), 34) << "track 34 replaces the song at once";
        EXPECT_EQ(roll->m_bPartTwo, 1);
        Pass();
        RightClick();
        EXPECT_EQ(roll->m_nStep, c.targetTwo);
        RightClick();
        EXPECT_EQ(roll->m_nStep, c.targetTwo) << "no flag left";
        m_root.Exit();
        m_root.Create(640, 480, 0);

        roll = StartRoll(c);
        ASSERT_TRUE(RunTo(c.targetTwo + 1));  // the item display, part two not skipped
        RightClick();
        EXPECT_EQ(roll->m_nStep, c.targetTwo);
        RightClick();
        EXPECT_EQ(roll->m_nStep, c.targetTwo);
        ASSERT_TRUE(RunTo(c.targetTwo + 1));
        m_root.Exit();
        m_lpSeq = nullptr;
        m_root.Create(640, 480, 0);
    }
}

// The main game counts the persistent flags for the background; the extended
// edition keeps each ending's own number.
TEST_P(StaffRollTest, BackgroundNumberByGame) {
    struct Case {
        std::vector<int> flags;
        const char* moon;  // hag1
        const char* red;   // yuz3
    } cases[] = {
        {{}, "ed_moon01.cgf", "ed_redleaves01.cgf"},
        {{46}, "ed_moon02.cgf", "ed_redleaves01.cgf"},
        {{47}, "ed_moon01.cgf", "ed_redleaves01.cgf"},
        {{46, 48, 50, 51}, "ed_moon04.cgf", "ed_redleaves01.cgf"},
        {{43}, "ed_moon01.cgf", "ed_redleaves02.cgf"},
        {{43, 44, 49, 45}, "ed_moon01.cgf", "ed_redleaves03.cgf"},
    };
    for (const Case& k : cases) {
        for (int n = 0; n < 200; ++n) m_data->m_System.m_byPersistentFlag[n] = 0;
        for (int f : k.flags) m_data->m_System.m_byPersistentFlag[f] = 1;
        for (const RollCase& c : {kRolls[0], kRolls[5]}) {
            SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(k.flags.size()) + " flags");
            m_loads.clear();
            StartRoll(c);
            ASSERT_TRUE(RunTo(c.moon ? 2 : 2));
            const char* want = GetParam() == krs::Game::Extended ? c.background : c.moon ? k.moon : k.red;
            ASSERT_FALSE(m_loads.empty());
            EXPECT_EQ(m_loads[0].name, want);
            m_root.Exit();
            m_lpSeq = nullptr;
            m_root.Create(640, 480, 0);
        }
    }
}

// New items (main game): items 1 to 10 whose game flag is set and persistent flag
// is not, each wiped in for 2000 ms and out again, 500 ms apart; none: 5000 ms.
TEST_P(StaffRollTest, NewItemsAreShownInTheMainGameOnly) {
    struct Case {
        std::vector<int> game, persistent;
        std::vector<std::string> items;  // main game
    } cases[] = {
        {{3, 10}, {}, {"ed_item03.cgf", "ed_item10.cgf"}},
        {{3, 10}, {3}, {"ed_item10.cgf"}},
        {{}, {}, {}},
    };
    const RollCase& c = kRolls[0];
    for (const Case& k : cases) {
        SCOPED_TRACE(k.items.size());
        for (int n = 0; n < 200; ++n) m_data->m_System.m_byPersistentFlag[n] = 0;
        m_data->GamNewPlayState();
        for (int f : k.persistent) m_data->m_System.m_byPersistentFlag[f] = 1;
        for (int f : k.game) m_data->GamSetGameFlag(f);
        CStaffRoll* roll = StartRoll(c);
        ASSERT_TRUE(RunTo(c.targetTwo));
        Frame();  // the item set-up acts
        const uint32_t setup = m_clock.TickCount();
        m_loads.clear();
        // When each wipe started and ended, after the set-up.
        std::vector<uint32_t> wipes, ends;
        while (roll->m_nStep == c.targetTwo + 1) {
            const bool before = m_screen->IsEffectRunning();
            Pass();
            const bool after = m_screen->IsEffectRunning();
            if (!before && after && m_screen->m_nEffect == 11) wipes.push_back(m_clock.TickCount() - kPassMs - setup);
            if (before && !after) ends.push_back(m_clock.TickCount() - kPassMs - setup);
        }
        const std::vector<std::string> want =
            GetParam() == krs::Game::Main ? k.items : std::vector<std::string>{};
        std::vector<std::string> loaded;
        for (const Loaded& l : m_loads) loaded.push_back(l.name);
        EXPECT_EQ(loaded, want);
        ASSERT_EQ(wipes.size(), 2 * want.size());
        // Each wipe on the first frame strictly after its wake time (taken when the
        // one before started, so it includes that wipe) once that wipe has ended.
        for (size_t i = 0; i < wipes.size(); ++i) {
            const uint32_t due = i == 0 ? 2000 : wipes[i - 1] + (i % 2 ? 2000 : 500);
            const uint32_t free = i == 0 ? 0 : ends[ends.size() - wipes.size() + i - 1];
            EXPECT_GT(wipes[i], due) << i;
            EXPECT_LE(wipes[i], std::max(due, free) + 2 * kPassMs) << i;
        }
        if (want.empty()) {
            EXPECT_GT(m_clock.TickCount() - setup, 5000u);
            EXPECT_LE(m_clock.TickCount() - setup, 5000u + 2 * kPassMs);
        }
        m_root.Exit();
        m_lpSeq = nullptr;
        m_root.Create(640, 480, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(BothGames, StaffRollTest, ::testing::Values(krs::Game::Extended, krs::Game::Main),
                         seqtest::GameName);

// Scrolls over staff pictures of several heights, on a small archive of their own.
class ScrollTest : public titletest::SequenceFixture {
protected:
    void Build(int staffHeight) {
        AddPicture("ed_moon03.cgf", screentest::SolidPicture(640, 480, 0x102030));
        AddPicture("ed_redleaves01.cgf", screentest::SolidPicture(640, 480, 0x304050));
        if (staffHeight > 0) {
            AddPicture("ed_midhag_staff.cgf", screentest::SolidPicture(220, staffHeight, 0xFFFFFF));
            AddPicture("ed_yuzsuz_staff.cgf", screentest::SolidPicture(240, staffHeight, 0xFF0000, 128));
        }
        BindArchive();
    }
};

TEST_F(ScrollTest, OneRowPerStepUntilTheLastRowReachesTheBottom) {
    struct Case {
        int height;
        int32_t draws;
    } cases[] = {{1200, 721}, {480, 1}, {479, 0}, {0, 0}};
    for (const Case& k : cases) {
        for (bool moon : {true, false}) {
            SCOPED_TRACE(std::to_string(k.height) + (moon ? " moon" : " red leaves"));
            m_archive = krw::ArchiveWriter();
            Build(k.height);
            CStaffRoll* roll = moon ? static_cast<CStaffRoll*>(new CEndingHag1) : new CEndingYuz3;
            m_root.SetTask(roll, CEnding::kReplayEndingTask);
            const int32_t scrollRow = moon ? 2 : 3;
            for (int i = 0; i < 100000 && roll->m_nStep < scrollRow; ++i) {
                Frame();
                m_clock.Advance(10);
            }
            std::vector<uint32_t> times;
            int32_t top = roll->m_rcView.top;
            for (int i = 0; i < 1000000 && roll->m_nStep == scrollRow; ++i) {
                Frame();
                if (roll->m_rcView.top != top) {
                    times.push_back(m_clock.TickCount() - roll->m_dwMusicStart);
                    top = roll->m_rcView.top;
                    if (!moon && top == 1) {
                        // The strip under the roll: the background blended with the roll.
                        EXPECT_NE(BackPixel(20, 0), 0x304050u);
                        EXPECT_EQ(BackPixel(20 + 240, 0), 0x304050u);
                    }
                }
                m_clock.Advance(10);
            }
            ASSERT_EQ(int32_t(times.size()), k.draws);
            const uint32_t first = moon ? 2598 : 498, period = moon ? 25 : 43;
            for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i], first + period * uint32_t(i)) << i;
            m_root.Exit();
            m_root.Create(640, 480, 0);
        }
    }
}

// A wake time just short of the tick count's wrap: the first item still comes after
// its 2000 ms, not at once and not 49 days later.
TEST_F(ScrollTest, ItemWaitAcrossTheTickWrap) {
    Build(480);
    AddPicture("ed_hag1_p02.cgf", screentest::SolidPicture(640, 480, 0x222222));
    krs::SetCurrentGame(krs::Game::Main);
    m_data->GamNewPlayState();
    for (int n = 0; n < 200; ++n) m_data->m_System.m_byPersistentFlag[n] = 0;
    m_data->GamSetGameFlag(3);
    auto* roll = new CEndingHag1;
    m_root.SetTask(roll, CEnding::kStoryEndingTask);
    Frame();
    roll->m_nStep = 8;  // the last picture step
    m_clock.SetTick(0xFFFFFFFFu - 1500);
    Frame();
    ASSERT_EQ(roll->m_nStep, 9);
    const uint32_t setup = m_clock.TickCount();
    while (m_screen->IsEffectRunning()) {
        m_screen->RunEffect();
        m_clock.Advance(10);
    }
    uint32_t shownAt = 0;
    for (int i = 0; i < 2000 && !shownAt; ++i) {
        Frame();
        if (roll->m_bItemShown) shownAt = m_clock.TickCount();
        m_clock.Advance(10);
    }
    krs::SetCurrentGame(krs::Game::Extended);
    ASSERT_NE(shownAt, 0u) << "the item never came";
    EXPECT_GT(shownAt - setup, 2000u);
    EXPECT_LE(shownAt - setup, 2020u);
}

}  // namespace
