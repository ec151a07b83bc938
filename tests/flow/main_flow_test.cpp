// The main game's flow between stand-in screens: every row, the route a new play
// takes, the story after the opening, and the endings with their completion flags.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/data/GameData.h"
#include "games/main/MainFlow.h"
#include "platform/files.h"
#include "tests/flow/flow_fixture.h"

namespace {

using flowtest::kUnchangedResume;
using flowtest::kUnchangedScenario;

class MainFlowTest : public flowtest::FlowTest {
protected:
    void SetUp() override {
        m_game = std::make_unique<krs::ScopedGame>(krs::Game::Main);
        FlowTest::SetUp();
        flowtest::fs::create_directories(m_dir / "Save");
        m_data->Init();
        GetTaskFactory().Clear();
        RegisterAll(krs::Game::Main, 15);
        KRInstallMainFlow();
        m_manager.m_Hooks.drawRandom = [this] { return m_draw; };
    }
    void TearDown() override {
        FlowTest::TearDown();
        KRSetFlowTable(krs::Game::Main, nullptr);
        m_game.reset();
    }
    void SetPersistent(std::initializer_list<int> flags) {
        for (int n = 0; n < 200; ++n) m_data->m_System.m_byPersistentFlag[n] = 0;
        for (int n : flags) m_data->m_System.m_byPersistentFlag[n] = 1;
    }
    void SetEndings(std::initializer_list<int> endings) {
        m_data->m_System.m_dwEndingBits = 0;
        for (int n : endings) m_data->GamSetEndingSeen(n);
    }

    std::unique_ptr<krs::ScopedGame> m_game;
    double m_draw = 0.0;
};

// Every row: what is made, and what was done to the game data and the sound first.
TEST_F(MainFlowTest, Table) {
    constexpr int U = -1;  // unchanged / not made
    struct Case {
        int32_t sender, r, p;
        int32_t next, variant;  // next 0: nothing happens
        int32_t scenario;       // the scene's scenario number after (U: untouched)
        bool newPlay;
        int32_t resume;
        const char* audio;
        int logClears;
    };
    const Case cases[] = {
        {1, 0, 0, 4, 0, U, false, U, "", 0},
        {1, 7, 3, 4, 0, U, false, U, "", 0},
        {3, 0, 0, 1, 0, U, false, U, "", 0},
        {4, 5, 0, 5, 0, U, false, U, "", 0},
        {4, 6, 0, 6, 0, U, false, U, "", 0},
        {4, 9, 0, 9, 0, U, false, U, "", 0},
        {4, 10, 0, 10, 0, U, false, U, "", 0},
        {4, 11, 0, 11, 0, U, false, U, "", 0},
        {4, 13, 0, 13, 0, 37, true, 0, "", 1},  // a first play: route 37, no opening
        {4, 7, 0, 0, 0, U, false, U, "", 0},
        {4, 12, 0, 0, 0, U, false, U, "", 0},
        {5, 0, 0, 4, 0, U, false, U, "", 0},
        {6, 1, 0, 7, 0, U, false, U, "", 0},
        {6, 0, 0, 4, 0, U, false, U, "", 0},
        {6, 2, 0, 4, 0, U, false, U, "", 0},
        {7, 1, 0, 8, 0, U, false, U, "", 0},
        {7, 0, 0, 6, 0, U, false, U, "", 0},
        {8, 3, 0, 7, 0, U, false, U, "", 0},
        {9, 0, 0, 4, 0, U, false, U, "", 0},
        {10, 903, 0, 14, 0, 903, true, 0, "", 1},
        {10, 0, 0, 4, 0, U, false, U, "", 0},
        {11, 4, 1, 13, 0, U, false, 1, "", 1},   // a loaded slot: the log starts afresh
        {11, 13, 1, 13, 0, U, false, 1, "", 1},
        {11, 4, 0, 4, 0, U, false, U, "", 0},
        {11, 13, 0, 13, 0, U, false, 1, "", 0},  // back to the story: its log kept
        {11, 7, 0, 0, 0, U, false, U, "", 0},
        {12, 13, 0, 13, 0, U, false, 1, "", 0},
        {12, 4, 0, 0, 0, U, false, U, "", 0},
        {13, 1, 37, 2, 0, U, false, U, "", 0},
        {13, 1, 56, 2, 0, U, false, U, "", 0},
        {13, 1, 68, 2, 0, U, false, U, "", 0},
        {13, 1, 40, 4, 0, U, false, U, "", 0},
        {13, 1, 38, 4, 0, U, false, U, "", 0},
        {13, 3, 1, 3, KREND_YUZ1, U, false, U, "", 0},
        {13, 3, 5, 3, KREND_MID1, U, false, U, "", 0},
        {13, 3, 12, 3, KREND_FUT1, U, false, U, "", 0},
        {13, 3, 0, 0, 0, U, false, U, "", 0},
        {13, 3, 13, 0, 0, U, false, U, "", 0},
        {13, 4, 0, 15, 0, U, false, U, "", 0},
        {13, 5, 0, 11, 0, U, false, U, "", 0},
        {13, 11, 0, 11, 0, U, false, U, "", 0},
        {13, 6, 0, 12, 0, U, false, U, "", 0},
        {13, 12, 0, 12, 0, U, false, U, "", 0},
        {13, 7, 0, 0, 0, U, false, U, "", 0},
        {14, 0, 0, 10, 0, U, false, U, "fade stop ", 0},
        {14, 1, 44, 10, 0, U, false, U, "fade stop ", 0},
        {15, 0, 0, 13, 0, U, false, 1, "", 0},
        {16, 0, 0, 0, 0, U, false, U, "", 0},  // not a screen of this game
        {20, 1, 1, 0, 0, U, false, U, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sender " << c.sender << " r " << c.r << " p " << c.p);
        SetPersistent({});
        StartAt(c.sender);
        Report(c.sender, c.r, c.p);
        EXPECT_EQ(m_data->m_nLastSender, c.sender);
        if (c.next == 0) {
            EXPECT_TRUE(m_made.empty());
            EXPECT_EQ(m_manager.m_nIndex, c.sender) << "the screen keeps running";
        } else {
            ASSERT_EQ(m_made.size(), 1u);
            EXPECT_EQ(m_made[0].id, c.next);
            EXPECT_EQ(m_made[0].variant, c.variant);
            EXPECT_EQ(m_manager.m_nIndex, c.next);
            EXPECT_EQ(m_made[0].scenario, c.scenario == U ? kUnchangedScenario : c.scenario);
            EXPECT_EQ(m_made[0].resume, c.resume == U ? kUnchangedResume : c.resume);
        }
        EXPECT_EQ(NewPlayStarted(), c.newPlay);
        EXPECT_EQ(m_audio, c.audio);
        EXPECT_EQ(m_logClears, c.logClears);
        m_manager.Exit();
    }
}

// The persistent flags pick the route in order; the draw decides when none does.
TEST_F(MainFlowTest, RouteChooser) {
    struct Case {
        std::initializer_list<int> flags;
        double draw;
        int32_t route;
    } cases[] = {
        {{}, 0.0, 37},
        {{21}, 0.0, 50},
        {{21, 3}, 0.0, 44},
        {{21, 22, 3}, 0.0, 50},  // rule 2 off once flag 22 is set
        {{21, 1}, 0.0, 53},
        {{21, 22, 25, 41}, 0.0, 62},
        {{21, 22, 25, 44}, 0.0, 62},
        {{21, 22, 25, 41, 7}, 0.3, 59},
        {{21, 22, 25, 4}, 0.0, 56},
        {{21, 22, 25, 4, 52}, 0.0, 39},
        {{21, 22, 25, 4, 52, 43}, 0.0, 62},  // rule 4 before rule 5
        // The draw times five, truncated: 4 maps to 47, and exactly 1 to 68.
        {{21, 22, 25}, 0.1, 50},
        {{21, 22, 25}, 0.2, 59},
        {{21, 22, 25}, 0.3, 59},
        {{21, 22, 25}, 0.5, 65},
        {{21, 22, 25}, 0.7, 68},
        {{21, 22, 25}, 0.8, 47},
        {{21, 22, 25}, 0.9, 47},
        {{21, 22, 25}, 0.9999, 47},
        {{21, 22, 25}, 1.0, 68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "draw " << c.draw);
        SetPersistent(c.flags);
        EXPECT_EQ(KRMainSelectRoute(*m_data, c.draw), c.route);
    }
}

// A new play on route 39 hears the opening first; the story then goes on by the
// scenario the play state held, from its first command, with a fresh log.
TEST_F(MainFlowTest, OpeningBeforeAndAfter) {
    SetPersistent({21, 22, 25, 4, 52});
    StartAt(KRM_TITLE);
    Report(KRM_TITLE, 13, 0);
    ASSERT_EQ(m_manager.m_nIndex, KRM_OPENING);
    EXPECT_EQ(uint16_t{m_data->m_Play.m_Scene.m_wScenarioNo}, 39);
    EXPECT_EQ(m_data->m_bResume, 0);
    EXPECT_TRUE(NewPlayStarted());

    struct Case {
        int32_t held, next;
        bool reported;
    } cases[] = {
        {37, 38, false}, {44, 38, false}, {47, 38, false}, {50, 38, false}, {53, 38, false},
        {59, 38, false}, {62, 38, false}, {65, 38, false}, {68, 38, false}, {39, 39, false},
        {56, 39, false}, {0, 39, true},   {38, 39, true},  {100, 39, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        StartAt(KRM_OPENING);
        m_data->m_Play.m_Scene.m_wScenarioNo = uint16_t(c.held);
        m_data->m_Play.m_Scene.m_dwCommandIndex = 77;
        Report(KRM_OPENING, 0, 0);
        ASSERT_EQ(m_made.size(), 1u);
        EXPECT_EQ(m_made[0].id, KRM_STORY);
        EXPECT_EQ(m_made[0].scenario, c.next);
        EXPECT_EQ(m_made[0].resume, 0);
        EXPECT_EQ(uint32_t{m_data->m_Play.m_Scene.m_dwCommandIndex}, 0u);
        EXPECT_EQ(m_logClears, 1);
        EXPECT_FALSE(NewPlayStarted()) << "the same play goes on";
        EXPECT_EQ(m_reports.size(), c.reported ? 1u : 0u);
        m_manager.Exit();
    }
}

// The completion flags are set before the ending is made, and stay for a bad number.
TEST_F(MainFlowTest, EndingsSetTheCompletionFlagsFirst) {
    struct Case {
        std::initializer_list<int> endings;
        std::initializer_list<int> persistent;
        int32_t p;
        bool flag4, flag10, made;
    } cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, 11, true, true, true},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {4, 10}, 11, false, false, true},
        {{1, 5}, {}, 5, false, true, true},
        {{1, 2, 3, 4, 6, 7, 8, 9, 10}, {}, 10, false, false, true},
        {{1, 5}, {}, 0, false, true, false},
        {{1, 5}, {}, 13, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        SetEndings(c.endings);
        SetPersistent(c.persistent);
        StartAt(KRM_STORY);
        m_data->GamNewPlayState();
        m_reports.clear();
        Report(KRM_STORY, 3, c.p);
        EXPECT_EQ(m_data->GamIsGameFlag(4) != 0, c.flag4 || std::set<int>(c.persistent).count(4));
        EXPECT_EQ(m_data->GamIsGameFlag(10) != 0, c.flag10 || std::set<int>(c.persistent).count(10));
        if (c.made) {
            ASSERT_EQ(m_made.size(), 1u);
            EXPECT_EQ(m_made[0].id, KRM_ENDING);
            EXPECT_EQ(m_made[0].variant, KREND_YUZ1 + c.p - 1);
            EXPECT_TRUE(m_reports.empty());
        } else {
            EXPECT_TRUE(m_made.empty());
            EXPECT_EQ(m_manager.m_nIndex, KRM_STORY);
            EXPECT_EQ(m_reports.size(), 1u);
        }
        m_manager.Exit();
    }
}

// The ending's end is when the play's flags persist: written to the system file, and
// the title is reached through the logo.
TEST_F(MainFlowTest, EndingDoneMergesAndWritesTheFlags) {
    SetPersistent({});
    StartAt(KRM_STORY);
    m_data->GamNewPlayState();
    m_data->GamSetGameFlag(33);
    Report(KRM_STORY, 3, 2);
    ASSERT_EQ(m_manager.m_nIndex, KRM_ENDING);
    EXPECT_EQ(m_data->GamIsPersistentFlag(33), 0) << "not before the ending has played";
    Report(KRM_ENDING, 0, 0);
    EXPECT_EQ(m_manager.m_nIndex, KRM_LOGO);
    EXPECT_EQ(m_data->GamIsPersistentFlag(33), 1);

    CGameData fresh;
    fresh.Init();
    EXPECT_EQ(fresh.GamIsPersistentFlag(33), 1) << "the written system file holds it";
    Report(KRM_LOGO, 0, 0);
    EXPECT_EQ(m_manager.m_nIndex, KRM_TITLE);
}

// Story results the flow does not know are reported and change nothing; a screen not
// built leaves the play state alone.
TEST_F(MainFlowTest, ReportsAndMissingScreens) {
    StartAt(KRM_STORY);
    Report(KRM_STORY, 7, 0);
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find("[Param1 = 00000007 [7]]"), std::string::npos) << m_reports[0];
    EXPECT_EQ(m_manager.m_nIndex, KRM_STORY);

    GetTaskFactory().Unregister(krs::Game::Main, KRM_STORY);
    StartAt(KRM_TITLE);
    Report(KRM_TITLE, 13, 0);
    EXPECT_EQ(m_manager.m_nIndex, KRM_TITLE);
    EXPECT_FALSE(NewPlayStarted());
    EXPECT_EQ(uint16_t{m_data->m_Play.m_Scene.m_wScenarioNo}, kUnchangedScenario);
    EXPECT_EQ(m_logClears, 0);
}

}  // namespace
