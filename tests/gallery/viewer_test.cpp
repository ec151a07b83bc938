// The viewer: the pictures of the view list in turn, the automatic scroll of a tall
// picture, the pointer bands and the wheel at a paced speed, the end of the list
// (also a full list of ten), pictures that cannot be shown, and the two games'
// click rules.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "screens/GalleryViewer.h"
#include "tests/gallery/gallery_fixture.h"

namespace {

using gallerytest::RowOf;
using gallerytest::TagOf;
using platform::ui::MsgKind;

class ViewerTest : public gallerytest::ExtraFixture {
protected:
    // Puts the ids into the view list, makes the viewer and runs it until the first
    // picture has faded in.
    CCgViewer* ShowViewer(std::initializer_list<int> ids) {
        std::memset(m_data->m_wCgViewList, 0, sizeof m_data->m_wCgViewList);
        int i = 0;
        for (int id : ids) m_data->m_wCgViewList[i++] = int16_t(id);
        auto* viewer = new CCgViewer;
        m_root.SetTask(viewer, CCgViewer::kTaskId);
        Frame();  // OnStart
        Frame();  // the first picture
        Settle();
        return viewer;
    }
    void LeftClick() { MouseAt(320, 240, MsgKind::LButtonUp); }
    // Frames 1 ms apart until the automatic scroll has taken a step (at most `ms`).
    bool NextAutoStep(CCgViewer* viewer, int ms = 100) {
        const int32_t before = viewer->m_nRemaining;
        for (int t = 0; t < ms; ++t) {
            m_clock.Advance(1);
            Frame();
            if (viewer->m_nRemaining != before) return true;
        }
        return false;
    }
    // The window shows the band of the picture that starts at row `top`.
    void ExpectBand(int top, int tag) {
        EXPECT_EQ(RowOf(WindowPixel(0, 0)), top);
        EXPECT_EQ(RowOf(WindowPixel(639, 479)), top + 479);
        EXPECT_EQ(TagOf(WindowPixel(320, 240)), tag);
    }
    void Wheel(int delta) {
        m_root.DispatchMouse(MsgKind::MouseWheel, uintptr_t(uint16_t(int16_t(delta))) << 16,
                             platform::ui::MakePointParam(320, 240));
    }
    void Pointer(int y) { MouseAt(320, y, MsgKind::MouseMove); }
    // One paced step of hand scrolling (the clock moves on by the step interval).
    void HandStep() {
        m_clock.Advance(CCgViewer::kManualInterval);
        Frame();
    }
};

TEST_F(ViewerTest, TallPicturesScrollFromTheBottomToTheTopAndBack) {
    struct Case {
        int height;
        int largest;  // 0: does not scroll
        int steps;    // automatic steps until it stops
    } cases[] = {{480, 0, 0}, {481, 1, 1}, {720, 240, 160}};
    int id = 7095;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        ++id;
        AddCg(id, c.height, 95);
        BindArchive();
        CCgViewer* viewer = ShowViewer({id});
        EXPECT_EQ(viewer->m_bScrollable, c.largest > 0);
        EXPECT_EQ(viewer->m_nScrollMax, c.largest);
        ExpectBand(c.largest, 95);  // the bottom first
        EXPECT_EQ(BackPixel(0, 0), WindowPixel(0, 0));
        EXPECT_TRUE(m_data->GamIsCgSeen(id)) << "showing marks the picture seen";

        // Simulated: 3 px a step, up to the top, then down to the bottom.
        int pos = c.largest, dir = -1;
        uint32_t last = 0;
        for (int step = 1; step <= c.steps; ++step) {
            SCOPED_TRACE(step);
            ASSERT_TRUE(NextAutoStep(viewer));
            pos += 3 * dir;
            if (dir < 0 && pos <= 0) {
                pos = 0;
                dir = 1;
            } else if (dir > 0 && pos >= c.largest) {
                pos = c.largest;
                dir = -1;
            }
            ASSERT_EQ(viewer->m_nScroll, pos);
            if (step > 1) {
                EXPECT_EQ(m_clock.TickCount() - last, 22u) << "2 ms pause, then 20 ms to the next";
            }
            last = m_clock.TickCount();
            if (step % 40 == 1 || step == c.steps) ExpectBand(pos, 95);
        }
        EXPECT_EQ(viewer->m_bAutoScroll, 0);
        EXPECT_FALSE(NextAutoStep(viewer, 500)) << "it has stopped";
        EXPECT_EQ(viewer->m_nScroll, c.largest == 1 ? 0 : c.largest);
    }
}

TEST_F(ViewerTest, TheAutomaticScrollGoesOnAcrossTheClockWrap) {
    AddCg(7095, 720, 95);
    BindArchive();
    m_clock.SetTick(0xFFFFFFFFu - 1500);
    CCgViewer* viewer = ShowViewer({7095});
    int steps = 0, afterWrap = 0;
    for (int t = 0; t < 2000; ++t) {
        const int32_t before = viewer->m_nRemaining;
        m_clock.Advance(1);
        Frame();
        if (viewer->m_nRemaining != before) {
            ++steps;
            if (m_clock.TickCount() < 0x10000u) ++afterWrap;
        }
    }
    EXPECT_GE(steps, 85);
    EXPECT_GE(afterWrap, 20);
    EXPECT_EQ(viewer->m_nRemaining, 480 - 3 * steps);
}

TEST_F(ViewerTest, AClickStopsTheScrollAndTheNextOneMovesOn) {
    AddCg(7095, 720, 95);
    AddCg(7096, 480, 96);
    BindArchive();
    CCgViewer* viewer = ShowViewer({7095, 7096});
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(NextAutoStep(viewer));
    LeftClick();
    EXPECT_EQ(viewer->m_bAutoScroll, 0);
    EXPECT_EQ(viewer->m_nIndex, 0) << "the same picture";
    EXPECT_FALSE(NextAutoStep(viewer, 200));
    EXPECT_EQ(viewer->m_nScroll, 210);
    ExpectBand(210, 95);
    LeftClick();
    Frame();
    Settle();
    EXPECT_EQ(viewer->m_nIndex, 1);
    ExpectBand(0, 96);
}

TEST_F(ViewerTest, PointerBandsScrollByHandAtAPacedSpeed) {
    AddCg(7095, 720, 95);
    BindArchive();
    CCgViewer* viewer = ShowViewer({7095});

    // While the automatic scroll runs the bands and the wheel do nothing.
    Pointer(10);
    Wheel(120);
    EXPECT_EQ(viewer->m_nCommand, CCgViewer::SCROLL_NONE);
    EXPECT_EQ(viewer->m_nRemaining, 480);
    LeftClick();
    ASSERT_EQ(viewer->m_bAutoScroll, 0);

    struct Band {
        int y, command;
    } bands[] = {{0, 1},   {49, 1},  {50, 2},  {99, 2},  {100, 0},
                 {380, 0}, {381, 3}, {430, 3}, {431, 4}, {479, 4}};
    for (const Band& b : bands) {
        Pointer(b.y);
        EXPECT_EQ(viewer->m_nCommand, b.command) << "y " << b.y;
    }

    struct Step {
        int y, delta;
    } steps[] = {{10, -3}, {60, -1}, {400, +1}, {450, +3}, {240, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.y);
        Pointer(s.y);
        const int before = viewer->m_nScroll;
        HandStep();
        EXPECT_EQ(viewer->m_nScroll, before + s.delta);
        ExpectBand(viewer->m_nScroll, 95);
    }
    EXPECT_EQ(viewer->m_nScroll, 240);

    // However fast frames come, one step per interval.
    Pointer(10);
    HandStep();
    const int start = viewer->m_nScroll;
    for (int i = 0; i < 50; ++i) Frame();
    m_clock.Advance(CCgViewer::kManualInterval - 1);
    Frame();
    EXPECT_EQ(viewer->m_nScroll, start);
    m_clock.Advance(1);
    Frame();
    EXPECT_EQ(viewer->m_nScroll, start - 3);

    // The pointer left in a band scrolls to the end and stops there.
    for (int i = 0; i < 100; ++i) HandStep();
    EXPECT_EQ(viewer->m_nScroll, 0);
    Pointer(470);
    for (int i = 0; i < 100; ++i) HandStep();
    EXPECT_EQ(viewer->m_nScroll, 240);
}

TEST_F(ViewerTest, TheWheelScrollsFifteenStepsANotch) {
    AddCg(7095, 720, 95);
    BindArchive();
    CCgViewer* viewer = ShowViewer({7095});
    LeftClick();
    Pointer(240);
    ASSERT_EQ(viewer->m_nScroll, 240);
    for (int expect : {195, 150, 105, 60, 15, 0}) {
        Wheel(120);
        for (int i = 0; i < 30; ++i) HandStep();
        EXPECT_EQ(viewer->m_nScroll, expect);
        EXPECT_EQ(viewer->m_nCommand, CCgViewer::SCROLL_NONE) << "stops after its steps";
    }
    ExpectBand(0, 95);
    Wheel(-120);
    for (int i = 0; i < 30; ++i) HandStep();
    EXPECT_EQ(viewer->m_nScroll, 45);
    Wheel(0);
    for (int i = 0; i < 30; ++i) HandStep();
    EXPECT_EQ(viewer->m_nScroll, 90) << "no delta counts as down";
}

// A picture that is not in the table, or whose file is missing, is passed over by
// the next click; the screen keeps showing the one before.
TEST_F(ViewerTest, APictureThatCannotBeShownIsPassedOver) {
    AddCg(7090, 480, 90);
    AddCg(7091, 480, 91);
    SetRecord(7778, "ev7778.cgf");  // a record without its file
    BindArchive();
    CCgViewer* viewer = ShowViewer({7090, 7777, 7778, 7091});
    ExpectBand(0, 90);
    for (int index = 1; index <= 2; ++index) {
        SCOPED_TRACE(index);
        LeftClick();
        Frame();
        EXPECT_FALSE(m_screen->IsEffectRunning());
        EXPECT_EQ(viewer->m_nIndex, index);
        EXPECT_EQ(TagOf(WindowPixel(320, 240)), 90);
        EXPECT_EQ(viewer->m_bScrollable, 0);
    }
    EXPECT_FALSE(m_data->GamIsCgSeen(7777));
    LeftClick();
    Frame();
    Settle();
    ExpectBand(0, 91);
    EXPECT_TRUE(TakeEvents().empty());
}

// Ten seen pictures fill the list with no 0 after them: the viewer ends after the
// tenth, once, and never reads what lies behind the list.
TEST_F(ViewerTest, AFullListEndsAfterItsTenthPictureInBothGames) {
    for (krs::Game game : {krs::Game::Extended, krs::Game::Main}) {
        krs::ScopedGame scoped(game);
        SCOPED_TRACE(game == krs::Game::Main ? "main game" : "extended edition");
        const int first = game == krs::Game::Main ? 2430 : 7090;
        const int behind = game == krs::Game::Main ? 2400 : 7000;
        for (int i = 0; i < 10; ++i) AddCg(first + i, 480, 10 + i);
        AddCg(behind, 480, 99);
        BindArchive();
        ClearSeen();
        m_data->m_nCostumeHeroine = behind;  // what follows the view list in the game data
        CCgViewer* viewer = ShowViewer({first, first + 1, first + 2, first + 3, first + 4, first + 5, first + 6,
                                        first + 7, first + 8, first + 9});
        TakeEvents();
        std::vector<int> shown{TagOf(WindowPixel(320, 240))};
        for (int i = 1; i < 10; ++i) {
            LeftClick();
            Frame();
            Settle();
            shown.push_back(TagOf(WindowPixel(320, 240)));
        }
        EXPECT_EQ(shown, (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
        EXPECT_TRUE(TakeEvents().empty());
        for (int i = 0; i < 3; ++i) {
            LeftClick();
            Frame();
        }
        const std::vector<KREVENT> events = TakeEvents();
        ASSERT_EQ(events.size(), 1u) << "the end is posted once";
        EXPECT_EQ(events[0].nSender, CCgViewer::kTaskId);
        EXPECT_EQ(events[0].nCode, KRE_RESULT);
        EXPECT_EQ(events[0].nParam1, 0);
        EXPECT_EQ(events[0].nParam2, 0);
        EXPECT_EQ(viewer->m_nIndex, 10);
        EXPECT_FALSE(m_data->GamIsCgSeen(behind));
        m_root.SetTask(nullptr, 0);
    }
}

// While the next picture waits to be shown, the extended edition's click does
// nothing and the main game's moves on, but never past the list.
TEST_F(ViewerTest, ClicksWhileAPictureIsPendingFollowTheGamesRule) {
    for (krs::Game game : {krs::Game::Extended, krs::Game::Main}) {
        krs::ScopedGame scoped(game);
        const bool main = game == krs::Game::Main;
        SCOPED_TRACE(main ? "main game" : "extended edition");
        const int first = main ? 2430 : 7090;
        for (int i = 0; i < 3; ++i) AddCg(first + i, 480, 10 + i);
        BindArchive();
        CCgViewer* viewer = ShowViewer({first, first + 1, first + 2});
        TakeEvents();
        LeftClick();
        LeftClick();
        EXPECT_EQ(viewer->m_nIndex, main ? 2 : 1);
        Frame();
        Settle();
        EXPECT_EQ(TagOf(WindowPixel(320, 240)), main ? 12 : 11);
        EXPECT_EQ(m_data->GamIsCgSeen(first + 1) != 0, !main) << "a picture passed over is not shown";
        for (int i = 0; i < 12; ++i) {
            LeftClick();
            LeftClick();
            Frame();
            Settle();
        }
        EXPECT_EQ(TakeEvents().size(), 1u);
        EXPECT_EQ(viewer->m_nIndex, 3) << "the first 0 ends the list";
        m_root.SetTask(nullptr, 0);
    }
}

TEST_F(ViewerTest, ARightClickLeavesAtOnce) {
    AddCg(7095, 720, 95);
    BindArchive();
    ShowViewer({7095});
    TakeEvents();
    RightClick();
    const std::vector<KREVENT> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].nCode, KRE_RESULT);
    EXPECT_EQ(events[0].nParam1, 0);
    EXPECT_EQ(events[0].nParam2, 0);
}

}  // namespace
