// The recall screen in both games: which scenes the read marks open, the preview
// shown at once and the background put back, a move from scene to scene, what a
// click replays, the title music going on, and previews that do not load.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/app/TaskManager.h"
#include "games/main/MainFlow.h"
#include "games/main/MainRecall.h"
#include "screens/RecallScreen.h"
#include "tests/gallery/gallery_fixture.h"

namespace {

using screentest::SolidPicture;

// Scene, closed and preview colours have different ranges: SceneColour(3, 0) is 0x600003,
// ClosedColour(0) is 0x6F0000 and PreviewColour(3) is 0x400003. The number sits below the state's
// bits, so n must stay below 0x1000.
uint32_t SceneColour(int n, int state) { return 0x600000u + 0x1000u * uint32_t(state) + uint32_t(n); }
uint32_t ClosedColour(int state) { return 0x6F0000u + 0x1000u * uint32_t(state); }
uint32_t PreviewColour(int n) { return 0x400000u + uint32_t(n); }
constexpr int kBackgroundTag = 7;

struct GameCase {
    krs::Game game;
    const KRRECALLLAYOUT& layout;
    int sceneW, sceneH, previewW, previewH;
};

const GameCase kExtended{krs::Game::Extended, CRecallScreen::ExtendedLayout(), 236, 36, 341, 76};
const GameCase kMain{krs::Game::Main, KRMainRecallLayout(), 220, 22, 225, 345};

// One screen class serves both games, so the fixture supplies pictures and music for both and each
// test picks the layout.
class RecallTest : public gallerytest::ExtraFixture {
protected:
    void SetUp() override {
        ExtraFixture::SetUp();
        m_oldScenarioCount = m_data->m_nScenarioCount;
        // 1100 lies above the highest scenario number listed in these tests, 785, and the highest
        // replay number they expect, 958.
        m_data->m_nScenarioCount = 1100;
        ClearRead();
        WriteTone("Music2/track_44.wav", 400);
        WriteTone("Music/track_35.wav", 350);
    }
    void TearDown() override {
        // The screen goes first, while the scenario count it was shown with is still in place; the
        // marks and the title track are then reset for whichever test follows.
        m_root.SetTask(nullptr, 0);
        m_data->m_nScenarioCount = m_oldScenarioCount;
        ClearRead();
        m_data->m_nTitleBgm = 0;
        ExtraFixture::TearDown();
    }
    // sizeof covers the whole field because it is an array; were it a pointer, this would clear
    // just a few bytes.
    void ClearRead() { std::memset(m_data->m_System.m_byScenarioSeen, 0, sizeof m_data->m_System.m_byScenarioSeen); }
    void Read(const std::vector<int>& scenarios) {
        ClearRead();
        for (int n : scenarios) m_data->GamSetScenarioSeen(n);
    }
    // The pictures of both games' layouts (their names differ); a preview number of the
    // extended edition in missingPreviews is left out.
    void AddRecall(std::set<int> missingPreviews = {}) {
        AddLayout(kExtended, missingPreviews);
        AddLayout(kMain, {});
        BindArchive();
    }
    void AddLayout(const GameCase& g, const std::set<int>& missingPreviews) {
        const KRRECALLLAYOUT& l = g.layout;
        AddPicture(l.lpszBackground, gallerytest::RowPicture(640, 480, kBackgroundTag));
        const std::string closed = l.lpszClosed;
        const std::string closedStem = closed.substr(0, closed.size() - 4);
        for (int state = 0; state < 3; ++state)
            AddPicture(closedStem + "@" + "nsp"[state] + ".cgf", SolidPicture(g.sceneW, g.sceneH, ClosedColour(state)));
        for (int n = 1; n <= int(l.scenes.size()); ++n) {
            const std::string stem = KRNumberedName(l.lpszScenePrefix, n, "").c_str();
            for (int state = 0; state < 3; ++state)
                AddPicture(stem + "@" + "nsp"[state] + ".cgf", SolidPicture(g.sceneW, g.sceneH, SceneColour(n, state)));
            if (!missingPreviews.count(n))
                AddPicture(KRNumberedName(l.lpszPreviewPrefix, n).c_str(),
                           SolidPicture(g.previewW, g.previewH, PreviewColour(n)));
        }
        const std::string ret = l.lpszReturn;
        for (int state = 0; state < 3; ++state)
            AddPicture(ret.substr(0, ret.size() - 4) + "@" + "nsp"[state] + ".cgf", SolidPicture(64, 40, 0x900000u));
    }
    CRecallScreen* ShowRecall(const KRRECALLLAYOUT& layout) {
        return Show(new CRecallScreen(layout), CRecallScreen::kTaskId);
    }
    // Whether the preview area shows preview n (0: the background's rows).
    bool PanelShows(const KRRECALLLAYOUT& l, int n, bool window) {
        // The sample lies three pixels in from the corner. For the background, both the tag and
        // the row must fit: a pixel at y must carry row y, so a background copied from the wrong
        // height fails.
        const int x = l.nPreviewX + 3, y = l.nPreviewY + 3;
        const uint32_t p = window ? (WindowPixel(x, y) & 0xFFFFFF) : BackPixel(x, y);
        if (n) return p == PreviewColour(n);
        return gallerytest::TagOf(p) == kBackgroundTag && gallerytest::RowOf(p) == y;
    }
    // The screen's pending events delivered, then what they started run to its end.
    void Pass() {
        // This frame has to come before the loop: an enter or leave is delivered here, and until
        // then its effect is not running, so the loop alone would end at once.
        Frame();
        while (m_screen->IsEffectRunning()) Frame();
    }
    const AUDIOCHANNEL& Bgm() const { return m_audio->GetChannel(CAudioManager::CH_BGM); }

    int32_t m_oldScenarioCount = 0;
};

// A scene opens once its full set of scenarios is read: 180 alone opens nothing, 180 and 183 open
// scene 1, and 290 by itself opens scene 3. In the long lists, adding 267 and 623 opens scenes 2
// and 7.
TEST_F(RecallTest, ReadMarksOpenScenes) {
    AddRecall();
    struct Case {
        const GameCase& g;
        std::vector<int> read;
        std::vector<int> open;  // the scenes that open
    } cases[] = {
        {kExtended, {}, {}},
        {kExtended, {180}, {}},
        {kExtended, {180, 183}, {1}},
        {kExtended, {290}, {3}},
        {kExtended, {620}, {}},
        {kExtended, {180, 183, 260, 290, 320, 323, 500, 503, 540, 620}, {1, 3, 4, 5, 6}},
        {kExtended, {180, 183, 260, 267, 290, 320, 323, 500, 503, 540, 620, 623}, {1, 2, 3, 4, 5, 6, 7}},
        {kMain, {207, 208, 209}, {}},
        {kMain, {207, 208, 209, 213}, {1}},
        {kMain, {207, 208, 209, 213, 227, 230, 231}, {1, 2}},
        {kMain, {585, 594, 591, 384}, {10, 15}},
        {kMain, {754, 757, 763, 769, 772, 777, 780, 783, 785}, {5, 7, 8}},
    };
    for (const Case& c : cases) {
        krs::ScopedGame game(c.g.game);
        std::string name = c.g.game == krs::Game::Main ? "main" : "ext";
        for (int n : c.read) name += " " + std::to_string(n);
        SCOPED_TRACE(name);
        Read(c.read);
        CRecallScreen* recall = ShowRecall(c.g.layout);
        const std::set<int> open(c.open.begin(), c.open.end());
        for (int n = 1; n <= int(c.g.layout.scenes.size()); ++n) {
            SCOPED_TRACE(n);
            const KRRECALLSCENE& s = c.g.layout.scenes[size_t(n - 1)];
            const bool want = open.count(n) != 0;
            EXPECT_EQ(recall->m_bOpen[n - 1], int32_t(want));
            EXPECT_EQ(recall->m_Scene[n - 1].m_bEnable, int32_t(want));
            EXPECT_EQ(BackPixel(s.x + 4, s.y + 4), want ? SceneColour(n, 0) : ClosedColour(0));
            // A closed scene neither previews nor replays.
            recall->m_Scene[n - 1].SendEvent(KRE_BUTTON_ENTER, 0, 0);
            recall->m_Scene[n - 1].SendEvent(KRE_BUTTON_CLICK, 0, 0);
            // Enter and click are delivered together in that order; a closed scene must drop both,
            // an open one takes the preview from the first and the result from the second.
            Pass();
            std::vector<KREVENT> events = TakeEvents();
            if (want) {
                EXPECT_EQ(recall->m_nShown, n);
                ASSERT_EQ(events.size(), 1u);
                EXPECT_EQ(events[0].nParam1, s.nReplay);
                EXPECT_EQ(events[0].nParam2, n);
                // The leave puts m_nShown back to 0. Without it the next closed scene would find
                // this one's number still shown and fail its check.
                recall->m_Scene[n - 1].SendEvent(KRE_BUTTON_LEAVE, 0, 0);
                Pass();
            } else {
                EXPECT_EQ(recall->m_nShown, 0);
                EXPECT_TRUE(events.empty());
            }
        }
        m_root.SetTask(nullptr, 0);
    }
}

TEST_F(RecallTest, PreviewAtOnceAndBackgroundBack) {
    AddRecall();
    for (const GameCase* g : {&kExtended, &kMain}) {
        krs::ScopedGame game(g->game);
        SCOPED_TRACE(g->game == krs::Game::Main ? "main" : "ext");
        const KRRECALLLAYOUT& l = g->layout;
        // The list opens scene 1 in either game: 180 and 183 for the extended one, 207, 208, 209
        // and 213 for the main one.
        Read({180, 183, 260, 267, 207, 208, 209, 213, 227});
        CRecallScreen* recall = ShowRecall(l);
        // A pixel right of the panel and one below it never change.
        const int outX = l.rcPanel.right + 2, outY = l.rcPanel.bottom + 2;
        const uint32_t outside = WindowPixel(outX, 60) & 0xFFFFFF, below = WindowPixel(40, outY) & 0xFFFFFF;

        recall->m_Scene[0].SendEvent(KRE_BUTTON_ENTER, 0, 0);
        Frame();  // the event: drawn, the immediate effect started
        EXPECT_EQ(m_screen->m_nEffect, CExtraScreen::kPresentEffect);
        // The dirty rectangle must be the panel and nothing more, which keeps the rest of the
        // window untouched.
        EXPECT_EQ(m_screen->m_rcDirty.left, l.rcPanel.left);
        EXPECT_EQ(m_screen->m_rcDirty.top, l.rcPanel.top);
        EXPECT_EQ(m_screen->m_rcDirty.right, l.rcPanel.right);
        EXPECT_EQ(m_screen->m_rcDirty.bottom, l.rcPanel.bottom);
        // Drawing and presenting are separate steps: after the first frame the preview is in the
        // back picture, and the window still has the old content.
        EXPECT_TRUE(PanelShows(l, 1, false));
        EXPECT_FALSE(PanelShows(l, 1, true)) << "not before the idle pass";
        Frame();  // one idle pass presents it, without fade steps
        EXPECT_FALSE(m_screen->IsEffectRunning());
        EXPECT_TRUE(PanelShows(l, 1, true));
        EXPECT_EQ(WindowPixel(outX, 60) & 0xFFFFFF, outside);
        EXPECT_EQ(WindowPixel(40, outY) & 0xFFFFFF, below);

        recall->m_Scene[0].SendEvent(KRE_BUTTON_LEAVE, 0, 0);
        Frame();
        Frame();
        EXPECT_EQ(recall->m_nShown, 0);
        EXPECT_TRUE(PanelShows(l, 0, true));
        // The whole restore rectangle is the background again (its far corner too).
        const uint32_t corner = WindowPixel(l.rcRestore.right, l.rcRestore.bottom) & 0xFFFFFF;
        EXPECT_EQ(gallerytest::RowOf(corner), l.rcRestore.bottom);
        EXPECT_EQ(gallerytest::TagOf(corner), kBackgroundTag);
        m_root.SetTask(nullptr, 0);
    }
}

TEST_F(RecallTest, MovingStraightToAnotherSceneKeepsItsPreview) {
    const KRRECALLLAYOUT& l = kExtended.layout;
    Read({180, 183, 260, 267});
    AddRecall();
    CRecallScreen* recall = ShowRecall(l);
    recall->m_Scene[0].SendEvent(KRE_BUTTON_ENTER, 0, 0);
    Frame();
    Frame();
    // Scene 2 has the higher id but the window tells its enter first: the leave of 1
    // comes after it and must restore nothing.
    recall->m_Scene[1].SendEvent(KRE_BUTTON_ENTER, 0, 0);
    recall->m_Scene[0].SendEvent(KRE_BUTTON_LEAVE, 0, 0);
    // By the time the leave of scene 1 arrives, m_nShown is 2. A leave that did not compare the
    // two numbers would put the background over the new preview.
    Pass();
    EXPECT_EQ(recall->m_nShown, 2);
    EXPECT_TRUE(PanelShows(l, 2, true));
    // And the real pointer from scene 2 onto scene 1 ends on scene 1's preview.
    MouseAt(l.scenes[1].x + 10, l.scenes[1].y + 10, platform::ui::MsgKind::MouseMove);
    // The pointer is first brought onto scene 2 so that the next move is a true crossing. Just the
    // end state is checked, so the order of the leave and the enter does not matter to the test.
    Pass();
    MouseAt(l.scenes[0].x + 10, l.scenes[0].y + 10, platform::ui::MsgKind::MouseMove);
    Pass();
    EXPECT_EQ(recall->m_nShown, 1);
    EXPECT_TRUE(PanelShows(l, 1, true));
}

TEST_F(RecallTest, ClickReplaysAfterTheMusicStops) {
    AddRecall();
    struct Case {
        const GameCase& g;
        int scene;
        // In the extended cases the replay number is 690 + 10 * scene, so 4 gives 730 and 7 gives
        // 760; the main ones, 900 for scene 1 and 958 for scene 15, do not step by 10.
        int32_t replay;
        int32_t next;  // the flow's next screen
    } cases[] = {
        {kExtended, 4, 730, KRT_RECALL_STORY},
        {kExtended, 7, 760, KRT_RECALL_STORY},
        {kMain, 15, 958, 14},
        {kMain, 1, 900, 14},
    };
    for (const Case& c : cases) {
        krs::ScopedGame game(c.g.game);
        SCOPED_TRACE(c.replay);
        const bool main = c.g.game == krs::Game::Main;
        ClearRead();
        // Marks what this scene needs and nothing else. Entries of 0 are unused slots and are
        // skipped.
        for (int16_t n : c.g.layout.scenes[size_t(c.scene - 1)].wScenarios)
            if (n) m_data->GamSetScenarioSeen(n);
        // The title track has to match the files written in SetUp, 35 for main and 44 for
        // extended, or nothing would play and the stop could not be seen.
        m_data->m_nTitleBgm = main ? 35 : 44;
        ShowRecall(c.g.layout);
        ASSERT_NE(Bgm().buffer, nullptr) << "the title music plays";
        const KRRECALLSCENE& s = c.g.layout.scenes[size_t(c.scene - 1)];
        ClickAt(s.x + 10, s.y + 5);
        std::vector<KREVENT> events = TakeEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].nCode, KRE_RESULT);
        EXPECT_EQ(events[0].nParam1, c.replay);
        EXPECT_EQ(events[0].nParam2, c.scene);
        EXPECT_EQ(Bgm().buffer, nullptr) << "the music stopped before the result";
        // The flow starts that scenario in the replaying player.
        if (main) KRInstallMainFlow();
        const KRFLOWTABLE* table = KRGetFlowTable(c.g.game);
        ASSERT_NE(table, nullptr);
        const KRFLOWROW* row = KRFindFlowRow(*table, CRecallScreen::kTaskId, c.replay, c.scene);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->nNext, c.next);
        EXPECT_TRUE(row->dwEffects & KRF_START_STORY);
        // The main flow was installed for this check; taking it out again keeps it from lasting
        // into later tests.
        if (main) KRSetFlowTable(krs::Game::Main, nullptr);
        // Return and the right click both go back with the return button's id.
        ShowRecall(c.g.layout);
        ClickAt(c.g.layout.nReturnX + 10, c.g.layout.nReturnY + 10);
        RightClick();
        events = TakeEvents();
        ASSERT_EQ(events.size(), 2u);
        for (const KREVENT& e : events) {
            EXPECT_EQ(e.nParam1, 0);
            EXPECT_EQ(e.nParam2, c.g.layout.nReturnId);
        }
        m_root.SetTask(nullptr, 0);
    }
}

TEST_F(RecallTest, TitleMusicGoesOnWithoutRestart) {
    AddRecall();
    m_data->m_nTitleBgm = 44;
    m_audio->PlayBGM(44);
    // The buffer is noted before the screen opens; finding the same pointer in the channel
    // afterwards is taken as the sign that playback was not restarted.
    const CSoundBuffer* playing = Bgm().buffer;
    ASSERT_NE(playing, nullptr);
    ShowRecall(kExtended.layout);
    EXPECT_EQ(Bgm().buffer, playing) << "the same track was started again";
    EXPECT_EQ(Bgm().track, 44);
}

TEST_F(RecallTest, MissingPreviewLeavesTheBackground) {
    const KRRECALLLAYOUT& l = kExtended.layout;
    Read({180, 183, 290});
    // Leaves out the preview of scene 1 while its button pictures stay, so it can be entered as
    // usual.
    AddRecall({1});
    CRecallScreen* recall = ShowRecall(l);
    recall->m_Scene[0].SendEvent(KRE_BUTTON_ENTER, 0, 0);
    Frame();
    Frame();
    // The number is kept even though no picture could be drawn: m_nShown follows the scene
    // entered, not the load.
    EXPECT_EQ(recall->m_nShown, 1);
    EXPECT_TRUE(PanelShows(l, 0, true));
    // The other scenes go on as before.
    recall->m_Scene[2].SendEvent(KRE_BUTTON_ENTER, 0, 0);
    // Scene 3 is entered with no leave of scene 1 in between; its preview must still come up.
    Frame();
    Frame();
    EXPECT_TRUE(PanelShows(l, 3, true));
}

}  // namespace
