// The scene: composition order and placement, slides and scrolls step by step, the
// shaded message box, and the rebuild of a saved scene and page.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/audio/AudioManager.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIScreenManager.h"
#include "platform/ui/events.h"
#include "tests/scenario_player/adv_fixture.h"

namespace {

using namespace advtest;
namespace ui = platform::ui;

// Plays short command lists and reads back pixels, slot positions and scene data to check what the
// player draws. Play puts the list into the book and runs a known number of frames; Settle lets a
// transition finish before the window itself is read, and slides and scrolls are driven by moving
// the clock. The restore tests release the player, which leaves the scene behind, may alter or
// save that scene, and start again with the resume flag to compare the rebuilt picture, page or
// sound.
constexpr int32_t kStory = 100;

// Halves the three colour bytes in one shift. The mask clears the bit that each byte receives from
// the one above: 0xFF0000 shifted gives 0x7F8000, and masked 0x7F0000.
uint32_t Half(uint32_t p) { return (p >> 1) & 0x7F7F7F; }

class SceneTest : public AdvFixture {
protected:
    // n is the number of commands to run after the start frame, one in each frame. With n = 0 only
    // the start has happened and the caller goes on with RunUntil.
    void Play(std::vector<ADVRECORD> records, int n) {
        m_book.scenarios[kStory] = std::move(records);
        Start(kStory);
        Step();
        for (int i = 0; i < n; ++i) Step();
    }
    void Step() {
        Settle();
        m_clock.Advance(1);
        Frame();
    }
    std::vector<uint32_t> Back() const {
        const uint32_t* p = m_screen->m_BackBuffer.m_lpBits;
        std::vector<uint32_t> v(p, p + 640 * 480);
        // The top byte carries no colour, so it is cleared to keep it out of comparisons.
        for (uint32_t& x : v) x &= 0xFFFFFF;
        return v;
    }
};

TEST_F(SceneTest, SlotsInOrderBottomAlignedCentreOnTop) {
    Play({Op(44, kBgRed), Op(25, kCharaA), Op(27, kCharaB), Op(26, kCharaC), Op(24, 1), Op(0)}, 5);
    EXPECT_EQ(ScenePixel(100, 400), kGreen);
    // x 240 and x 400 lie where the centre figure overlaps its neighbours. The left one is 200
    // wide around x 160 and so reaches x 259.
    EXPECT_EQ(ScenePixel(240, 400), kCyan) << "centre over left";
    EXPECT_EQ(ScenePixel(400, 400), kCyan) << "centre over right";
    EXPECT_EQ(ScenePixel(560, 400), kYellow);
    EXPECT_EQ(ScenePixel(100, 180), kGreen);
    EXPECT_EQ(ScenePixel(100, 179), kRed) << "300 high, bottom at the screen's bottom";
    // The composed scene is complete before the window shows it; the window pixel is valid only
    // once the transition has run out.
    Settle();
    EXPECT_EQ(WindowPixel(240, 400), kCyan);
}

TEST_F(SceneTest, TallFigureIsCutAtTheTopAndNoBackgroundIsBlack) {
    Play({Op(26, kCharaTall), Op(24, 1), Op(0)}, 2);
    EXPECT_EQ(ScenePixel(320, 0), kMagenta);
    EXPECT_EQ(ScenePixel(320, 479), kMagenta);
    // No background command ran, so a point beside the figure must be plain black.
    EXPECT_EQ(ScenePixel(100, 100), 0u);
}

TEST_F(SceneTest, SmallBackgroundLeavesTheEarlierCompositionAround) {
    Play({Op(44, kBgRed), Op(24, 1), Op(44, kBgSmall), Op(24, 1), Op(0)}, 4);
    EXPECT_EQ(ScenePixel(10, 10), kBlue);
    // The small picture covers 320 by 240 from the top left. Composing does not clear first, so
    // this point keeps the red of the previous picture.
    EXPECT_EQ(ScenePixel(400, 300), kRed);
}

TEST_F(SceneTest, SlotOrderFromASaveIsBounded) {
    // 9 is no slot and 1 appears twice. The centre figure must be drawn all the same.
    Scene().m_bySlotOrder[0] = 9;
    Scene().m_bySlotOrder[1] = 1;
    Scene().m_bySlotOrder[2] = 1;
    Play({Op(26, kCharaC), Op(24, 1), Op(0)}, 2);
    EXPECT_EQ(ScenePixel(320, 400), kCyan);
}

TEST_F(SceneTest, DayPictureOnlyInTheMainGame) {
    for (krs::Game game : {krs::Game::Main, krs::Game::Extended}) {
        // The edition is chosen before Restart, so that both the restart and the script run under
        // it; it lasts for this pass of the loop.
        krs::ScopedGame scoped(game);
        Restart();
        if (game == krs::Game::Extended) {
            // The extended edition has no day table.
            delete[] m_data->m_lpDayTable;
            // The array has just been deleted, so the pointer and the count are emptied together;
            // otherwise m_data would still refer to freed memory.
            m_data->m_lpDayTable = nullptr;
            m_data->m_nDayCount = 0;
        }
        Play({Op(44, kBgRed), Op(46, 1), Op(24, 1), Op(0)}, 3);
        // The day number is stored in both editions; only the drawing differs, blue over the red
        // background in the main game.
        EXPECT_EQ(int{Scene().m_wDayId}, 1);
        EXPECT_EQ(ScenePixel(10, 10), game == krs::Game::Main ? kBlue : kRed);
    }
}

TEST_F(SceneTest, MainGameMarksAnEmptyRecordSeen) {
    krs::ScopedGame scoped(krs::Game::Main);
    Play({Op(25, kEmptyCg), Op(0)}, 1);
    EXPECT_TRUE(m_data->GamIsCgSeen(kEmptyCg));
}

TEST(SlideIndex, FirstIndexThatStillReachesTheScreen) {
    // The tested offsets are squares, (n + 2) * (n + 2): 4 at index 0, 256 at 14 and 961 at 29. At
    // 14 the right edge of a figure 200 wide is 160 - 256 + 100 = 4, still visible; at 15 it would
    // be 160 - 289 + 100 = -29.
    EXPECT_EQ(CAdv::SlideStartIndex(true, 160, 200, 640), 14);
    EXPECT_EQ(160 - CAdv::SlideOffset(14) + 100, 4);
    EXPECT_EQ(CAdv::SlideStartIndex(false, 480, 200, 640), 14);
    // Even the smallest offset of 4 leaves the right edge at -499, so no index reaches the screen
    // and the result is -1.
    EXPECT_EQ(CAdv::SlideStartIndex(true, -500, 10, 640), -1);
    EXPECT_EQ(CAdv::SlideOffset(0), 4);
    EXPECT_EQ(CAdv::SlideOffset(29), 961);
}

TEST_F(SceneTest, SlideInStepsInwardFortyMillisecondsApart) {
    Play({Op(44, kBgRed), Op(24, 1), Op(32, kCharaA), Op(10, 3), Op(0)}, 3);
    ASSERT_EQ(Adv()->m_nRunState, CAdv::RS_SLIDE_IN_LEFT);
    EXPECT_EQ(Adv()->m_nSlotX[0], 160 - 256);
    std::vector<int32_t> xs;
    for (int i = 0; i < 40 && Adv()->m_nRunState == CAdv::RS_SLIDE_IN_LEFT; ++i) {
        // The frame at 39 ms must not move the figure. If it did, the frame one millisecond later
        // would find nothing due and the position would equal before.
        m_clock.Advance(39);
        Frame();
        const int32_t before = Adv()->m_nSlotX[0];
        m_clock.Advance(1);
        Frame();
        // The tick that completes the slide changes the state, so its position is not collected
        // and is checked after the loop.
        if (Adv()->m_nRunState == CAdv::RS_SLIDE_IN_LEFT) {
            EXPECT_NE(Adv()->m_nSlotX[0], before);
            xs.push_back(Adv()->m_nSlotX[0]);
        }
    }
    // The slide starts at index 14, x -96. Indices 13 down to 0 give fourteen more positions, from
    // 160 - 225 = -65 to 156, and the last tick lands on 160.
    ASSERT_EQ(xs.size(), 14u);
    EXPECT_EQ(xs.front(), 160 - 225);
    EXPECT_EQ(xs.back(), 160 - 4);
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_SCRIPT);
    EXPECT_EQ(Adv()->m_nSlotX[0], 160);
    EXPECT_EQ(BackPixel(160, 400), kGreen);
}

TEST_F(SceneTest, SlideOutClearsTheSlotAndSkipFinishesAtOnce) {
    // Commands 41 and up pick the slot by their distance from 41, so this one moves slot 2, the
    // right figure.
    Play({Op(44, kBgRed), Op(27, kCharaB), Op(24, 1), Op(41 + 2), Op(38), Op(10, 3), Op(0)}, 4);
    ASSERT_EQ(Adv()->m_nRunState, CAdv::RS_SLIDE_OUT_RIGHT);
    // The first position is already one offset of 4 away from home.
    EXPECT_EQ(Adv()->m_nSlotX[2], 480 + 4);
    Adv()->m_bSkip = 1;
    m_clock.Advance(40);
    Frame();
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_SCRIPT);
    EXPECT_EQ(int{Scene().m_wCharaId[2]}, 0);
    // The slot returns to its home position once it is empty, so the next figure placed there does
    // not start displaced.
    EXPECT_EQ(Adv()->m_nSlotX[2], 480);
    EXPECT_EQ(ScenePixel(480, 400), kRed);
    Step();  // slide-out of the empty left slot: nothing, the next command follows
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_SCRIPT);
    Step();
    EXPECT_TRUE(m_data->GamIsGameFlag(3));
}

// The views are left, top, right and bottom with the last pixel included: {0, 0, 639, 479} is one
// full screen.
struct ScrollCase {
    int direction;  // 0 right, 1 left, 2 down, 3 up
    uint16_t bg;
    int32_t start[4];
    int32_t end[4];
};

class ScrollTable : public SceneTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollTable, StartAndFinalViews) {
    const ScrollCase& c = GetParam();
    // Commands 48 to 51 and the four scroll states run in the same order, so one direction number
    // selects both. Changing the order of either breaks the table.
    Play({Op(52, 40, 0, 40), Op(uint16_t(48 + c.direction), c.bg), Op(10, 3), Op(0)}, 2);
    ASSERT_EQ(Adv()->m_nRunState, CAdv::RS_SCROLL_RIGHT + c.direction);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(int32_t{Scene().m_rcBgView[i]}, c.start[i]) << i;
    ASSERT_TRUE(RunUntil(CAdv::RS_SCRIPT, 200));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(int32_t{Scene().m_rcBgView[i]}, c.end[i]) << i;
}

// Along the scroll one end of the view is 0 and the other is the picture size minus the screen
// size: 1280 - 640 = 640, 640 - 640 = 0, and 320 - 640 = -320 for the small picture. Across it,
// the view is cut to the picture, hence 239 and 319 for the small one.
INSTANTIATE_TEST_SUITE_P(
    Scroll, ScrollTable,
    ::testing::Values(ScrollCase{0, kBgWide, {0, 0, 639, 479}, {640, 0, 1279, 479}},
                      ScrollCase{0, kBgRed, {0, 0, 639, 479}, {0, 0, 639, 479}},
                      ScrollCase{0, kBgSmall, {0, 0, 639, 239}, {-320, 0, 319, 239}},
                      ScrollCase{1, kBgWide, {640, 0, 1279, 479}, {0, 0, 639, 479}},
                      ScrollCase{1, kBgSmall, {-320, 0, 319, 239}, {0, 0, 639, 239}},
                      ScrollCase{2, kBgTall, {0, 0, 639, 479}, {0, 480, 639, 959}},
                      ScrollCase{2, kBgRed, {0, 0, 639, 479}, {0, 0, 639, 479}},
                      ScrollCase{3, kBgTall, {0, 480, 639, 959}, {0, 0, 639, 479}},
                      ScrollCase{3, kBgSmall, {0, -240, 319, 239}, {0, 0, 319, 479}}));

TEST_F(SceneTest, ScrollMovesByItsStepAndAnAdvanceEndsIt) {
    Play({Op(52, 40, 0, 40), Op(48, kBgWide), Op(10, 3), Op(0)}, 2);
    ASSERT_EQ(Adv()->m_nRunState, CAdv::RS_SCROLL_RIGHT);
    // The limit counts movements: the picture width divided by the step, 32 here.
    EXPECT_EQ(Adv()->m_nScrollLimit, 1280 / 40);
    Settle();
    m_clock.Advance(40);
    Frame();
    EXPECT_EQ(Adv()->m_rcScroll[0], 40);
    EXPECT_EQ(Adv()->m_nScrollCount, 1);
    // The wide picture holds its column number in this colour byte, so the value 40 shows that
    // column 40 now sits at the left edge of the window.
    EXPECT_EQ(WindowPixel(0, 0), uint32_t(40) << 8) << "drawn straight to the window";
    // The key only marks the end; the next movement jumps to the final view at 640 instead of
    // going on to 80.
    Key(false, ui::kVkReturn);
    m_clock.Advance(40);
    Frame();
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_SCRIPT);
    EXPECT_EQ(int32_t{Scene().m_rcBgView[0]}, 640);
}

TEST_F(SceneTest, ScrollStepZeroCompletesAtItsFirstMovement) {
    // A width or height divided by a step of zero gives no count of movements. The scroll must
    // still end, on the final view, at the first interval.
    Play({Op(52, 0, 0, 40), Op(50, kBgTall), Op(0)}, 2);
    ASSERT_EQ(Adv()->m_nRunState, CAdv::RS_SCROLL_DOWN);
    Settle();
    m_clock.Advance(40);
    Frame();
    EXPECT_EQ(Adv()->m_nRunState, CAdv::RS_SCRIPT);
    EXPECT_EQ(int32_t{Scene().m_rcBgView[1]}, 480);
}

TEST_F(SceneTest, ShadedBoxAroundTheStartFrameAndClippedAtAnEdge) {
    for (int dim : {1, 0}) {
        SCOPED_TRACE(dim);
        Restart();
        m_data->m_System.m_byDimWindow = uint8_t(dim);
        Play({Op(44, kBgRed), Op(24, 1), Msg("A"), Op(0)}, 3);
        // With dimming off the expected inner colour is the same red as outside, so the same
        // points show that nothing was shaded.
        const uint32_t in = dim ? Half(kRed) : kRed;
        // The box covers x 14 to 627 and y 364 to 465. The first three points lie on its edges,
        // the next four one pixel beyond them.
        EXPECT_EQ(MessagePixel(14, 364), in);
        EXPECT_EQ(MessagePixel(627, 400), in);
        EXPECT_EQ(MessagePixel(300, 465), in);
        EXPECT_EQ(MessagePixel(13, 364), kRed);
        EXPECT_EQ(MessagePixel(14, 363), kRed);
        EXPECT_EQ(MessagePixel(628, 400), kRed);
        EXPECT_EQ(MessagePixel(300, 466), kRed);
    }
    Restart();
    m_data->m_System.m_byDimWindow = 1;
    // The last argument packs the frame's x in the upper half and y in the lower. At 0, 0 the box
    // begins 8 pixels off the screen on both sides and has to be clipped.
    Play({Op(44, kBgRed), Op(24, 1), Op(22, (20 << 8) | 2, (26 << 8) | 30, 0), Msg("A"), Op(0)}, 4);
    EXPECT_EQ(MessagePixel(200, 0), Half(kRed));
}

TEST_F(SceneTest, RestoreShadesEveryFrameOfThePageAndRestartsTheSound) {
    WriteTone("Music/track_01.wav", 2000);
    WriteTone("Sound/se_loop.wav", 3000);
    Play({Op(44, kBgRed), Op(24, 1), Op(58, 1), Op(70, 0, 0, 0, {"se_loop"}), Msg("A", true),
          Op(22, (20 << 8) | 2, (26 << 8) | 30, (40u << 16) | 100), Msg("B"), Op(10, 3), Op(0)},
         0);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    Key(false, ui::kVkReturn);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    // The true passed with message A keeps the page open, so B joins it and the page holds two
    // lines with different frames.
    ASSERT_EQ(Scene().m_byPageLines, 2);
    m_root.SetTask(nullptr, 0);
    // Silences whatever the release left running, so that sound found after the resume was started
    // by the restore.
    m_audio->StopAll();
    Start(kStory, true);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    EXPECT_EQ(MessagePixel(14, 364), Half(kRed));
    // The second frame stands at x 40, y 100 and its box begins 8 pixels before that, at 32, 92.
    // The two points lie just inside and just outside that corner.
    EXPECT_EQ(MessagePixel(33, 93), Half(kRed));
    EXPECT_EQ(MessagePixel(31, 91), kRed);
    EXPECT_EQ(m_audio->GetChannel(CAudioManager::CH_BGM).track, 1);
    EXPECT_TRUE(m_audio->GetChannel(CAudioManager::CH_SE).playing);
    Key(false, ui::kVkReturn);
    Step();
    EXPECT_TRUE(m_data->GamIsGameFlag(3));
}

TEST_F(SceneTest, RestoreAtAChoiceShowsThePageAndTheChoiceAgain) {
    Play({Msg("A"), Op(8, 2, 150, 0, {"one", "two"}), Op(0)}, 0);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    Key(false, ui::kVkReturn);
    ASSERT_TRUE(RunUntil(CAdv::RS_SELECT_TEXT));
    m_root.SetTask(nullptr, 0);
    Start(kStory, true);
    ASSERT_TRUE(RunUntil(CAdv::RS_SELECT_TEXT));
    EXPECT_STREQ(Adv()->m_MessageText.m_szLine[0], "A");
    // Child 2 is the second choice button, so the complete choice was built again, not just its
    // first entry.
    EXPECT_NE(Adv()->m_lpChild[2], nullptr);
}

TEST_F(SceneTest, RebuiltPageKeepsTheIndentOfAContinuedQuote) {
    // 「 then 30 two-byte characters: the quote runs over two lines; its continuation
    // on the next page line is indented as it was live.
    std::string quote = "\xA1\xB8";
    for (int i = 0; i < 30; ++i) quote += "\xB0\xA1";
    Play({Msg(quote, true), Msg("\xB0\xA1\xB0\xA1\xA1\xB9"), Op(0)}, 0);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    Key(false, ui::kVkReturn);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    std::vector<std::string> live;
    for (int i = 0; i < Adv()->m_MessageText.m_nLines; ++i) live.push_back(Adv()->m_MessageText.m_szLine[i]);
    // Two lines of the first message and one of the second. A count of 3 confirms that the quote
    // did wrap, without which the comparison below would not test the indent.
    ASSERT_EQ(live.size(), 3u);
    m_root.SetTask(nullptr, 0);
    Start(kStory, true);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    std::vector<std::string> rebuilt;
    for (int i = 0; i < Adv()->m_MessageText.m_nLines; ++i) rebuilt.push_back(Adv()->m_MessageText.m_szLine[i]);
    EXPECT_EQ(rebuilt, live);
}

TEST_F(SceneTest, DamagedSceneFromASaveIsShownWithoutHarm) {
    Play({Msg("A"), Op(0)}, 0);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    m_root.SetTask(nullptr, 0);
    // The damage goes in after the release, because the release itself writes to the scene.
    SCENEBLOCK& s = Scene();
    s.m_bySlotOrder[0] = 200;
    s.m_PageLine[0].nColumns = 0;
    s.m_PageLine[0].nRows = 1000;
    // Far more than the 25 lines a page can keep, so the restore must not trust the count.
    s.m_byPageLines = 200;
    s.m_nScrollStep = 0xFFFFFFFF;
    Start(kStory, true);
    EXPECT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
}

TEST_F(SceneTest, AtMostTwentyFivePageLinesAreKept) {
    std::vector<ADVRECORD> records;
    for (int i = 0; i < 27; ++i) records.push_back(Msg("L" + std::to_string(i), true));
    records.push_back(Op(0));
    Play(records, 0);
    // With Ctrl held the messages pass without a key wait, so 80 frames are ample for 28 commands.
    Key(true, ui::kVkControl);
    for (int i = 0; i < 80; ++i) Step();
    EXPECT_EQ(Scene().m_byPageLines, 25);
    // The first 25 lines stay and later ones are dropped: the last entry is L24, while L25 and L26
    // are not kept.
    EXPECT_STREQ(Scene().m_PageLine[24].szText, "L24");
}

TEST_F(SceneTest, SaveLoadRestoreGivesTheSameBackBuffer) {
    Play({Op(44, kBgRed), Op(25, kCharaA), Op(27, kCharaAlpha), Op(24, 3), Op(21, 0, 0, 0, {"N"}),
          Msg("ABC DEF", true), Msg("GHI"), Op(0)},
         0);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    Key(false, ui::kVkReturn);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    Step();
    const std::vector<uint32_t> before = Back();
    // The release comes before the save, so that the slot receives the scene as the player left
    // it.
    m_root.SetTask(nullptr, 0);
    ASSERT_EQ(m_data->SaveSaveSlot(1), 1);
    // Clears the play state, so what the restore shows can only come from the loaded slot.
    m_data->GamNewPlayState();
    ASSERT_EQ(m_data->LoadSaveSlot(1), 1);
    // Fills the buffer with another colour, so that a pixel the restore fails to draw counts as
    // different.
    m_screen->m_BackBuffer.Fill(0, 0, 255);
    Start(kStory, true);
    ASSERT_TRUE(RunUntil(CAdv::RS_KEYWAIT));
    Step();
    const std::vector<uint32_t> after = Back();
    // Counting the differences lets a failure report one number instead of two buffers of 307200
    // pixels.
    size_t differ = 0;
    for (size_t i = 0; i < before.size(); ++i) differ += before[i] != after[i];
    EXPECT_EQ(differ, 0u);
}

}  // namespace
