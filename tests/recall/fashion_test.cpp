// The costume screens: the heroine chosen and forgotten again, costumes and
// variations cycled with wrap-around, the figure centred on the bottom edge and
// marked seen, the short cross-fade, a heroine outside the five and a figure that
// does not load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/Fashion.h"
#include "tests/gallery/gallery_fixture.h"

namespace {

using screentest::SolidPicture;

constexpr uint32_t kBackground = 0x203040;
// Figures carry their id in the colour (ids up to 5354 fit in red and green).
uint32_t FigureColour(int id) { return 0x800000u + uint32_t(id); }

// Gives each id in the costume table except kMissing a figure in its own colour, so that one
// window pixel identifies what is shown.
class FashionTest : public gallerytest::ExtraFixture {
protected:
    void SetUp() override {
        ExtraFixture::SetUp();
        auto buttons = [this](const std::string& stem, int w, int h) {
            for (int state = 0; state < 3; ++state)
                AddPicture(stem + "@" + "nsp"[state] + ".cgf", SolidPicture(w, h, 0x101010u * uint32_t(state + 1)));
        };
        AddPicture("f_fashion_bg.cgf", SolidPicture(640, 480, 0x112233));
        for (const char* h : {"yuz", "mid", "suz", "hag", "fut"}) {
            buttons(std::string("f_fashion_") + h, 300, 100);
            AddPicture(std::string("f_fashion_bg_") + h + ".cgf", SolidPicture(640, 480, kBackground));
        }
        buttons("f_fashion_return", 64, 40);
        for (const char* b : {"f_fashion_up", "f_fashion_down", "f_fashion_left", "f_fashion_right"}) buttons(b, 28, 22);
        buttons("f_fashion_return2", 64, 24);
        // Walking the screen's own table gives a picture and a record to whatever costume and
        // variation a test reaches; the three indices count from 0.
        const CFashion::CostumeTable& t = CFashion::Costumes();
        for (int h = 0; h < 5; ++h)
            for (int c = 0; c < t.byCostumes[h]; ++c)
                for (int v = 0; v < t.byVariations[h][c]; ++v) {
                    const int id = t.wIds[h][c][v];
                    if (id == kMissing) continue;
                    const std::string name = "fig" + std::to_string(id) + ".cgf";
                    // 301 wide: an odd width is centred rounding down.
                    AddPicture(name, SolidPicture(id == 55 ? 301 : 300, id == 55 ? 400 : 440, FigureColour(id)));
                    SetRecord(id, name);
                }
        // This id gets a record that names a picture the archive does not hold, so the failure
        // comes from loading the figure and not from the table.
        SetRecord(kMissing, "nothing_here.cgf");
        BindArchive();
    }
    // The heroine is passed through m_data, not the constructor, so it has to be set before the
    // screen is created.
    CFashion* ShowFashion(int heroine) {
        m_data->m_nCostumeHeroine = heroine;
        return Show(new CFashion, CFashion::kTaskId);
    }
    // The id whose figure the window shows at the bottom middle, 0 for the background.
    int FigureShown() const {
        // Column 320 is the middle of the window and row 470 is near its bottom, inside both the
        // 400 and the 440 high figures. The low 16 bits give the id back: 0x8000FB is 251. Any
        // other colour gives -1, which matches no id.
        const uint32_t p = WindowPixel(320, 470) & 0xFFFFFF;
        if (p == kBackground) return 0;
        return (p & 0xFF0000u) == 0x800000u ? int(p & 0xFFFF) : -1;
    }

    static constexpr int kMissing = 5049;  // heroine 1, costume 5, variation 9
};

// Changing the costume also returns to the first variation: heroine 2 at costume 2, variation 6
// goes to costume 1, variation 1. Variation steps stay within the costume and wrap there, so
// heroine 1 goes back from variation 1 of costume 1 to variation 22.
TEST_F(FashionTest, CyclingWrapsAround) {
    struct Case {
        int heroine, costume, variation;  // 1-based
        int32_t button;
        int wantCostume, wantVariation, wantId;
    } cases[] = {
        {4, 2, 3, CFashion::BTN_NEXT_COSTUME, 1, 1, 251},
        {1, 1, 1, CFashion::BTN_PREV_VARIATION, 1, 22, 55},
        {1, 1, 22, CFashion::BTN_NEXT_VARIATION, 1, 1, 11},
        {2, 2, 6, CFashion::BTN_PREV_COSTUME, 1, 1, 111},
        {5, 1, 4, CFashion::BTN_PREV_COSTUME, 2, 1, 351},
        {3, 3, 12, CFashion::BTN_NEXT_COSTUME, 1, 1, 211},
        {1, 1, 9, CFashion::BTN_NEXT_VARIATION, 1, 10, 21},
        {2, 2, 9, CFashion::BTN_PREV_VARIATION, 2, 8, 5119},
        {5, 2, 7, CFashion::BTN_NEXT_VARIATION, 2, 1, 351},
        {1, 5, 1, CFashion::BTN_NEXT_COSTUME, 1, 1, 11},
        {4, 1, 1, CFashion::BTN_PREV_VARIATION, 1, 11, 263},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.heroine) + " " + std::to_string(c.costume) + " " + std::to_string(c.variation) +
                     " button " + std::to_string(c.button));
        // Seen marks from an earlier case would satisfy the check below, as id 351 is wanted
        // twice.
        ClearSeen();
        CFashion* fashion = ShowFashion(c.heroine);
        // The case counts from 1 and the fields from 0. Writing them directly sets the starting
        // point without the clicks to get there.
        fashion->m_nCostume = c.costume - 1;
        fashion->m_nVariation = c.variation - 1;
        fashion->m_Button[c.button - 1].SendEvent(KRE_BUTTON_CLICK, 0, 0);
        Frame();
        EXPECT_EQ(fashion->m_nCostume + 1, c.wantCostume);
        EXPECT_EQ(fashion->m_nVariation + 1, c.wantVariation);
        EXPECT_EQ(fashion->ShownId(), c.wantId);
        EXPECT_TRUE(m_data->GamIsCgSeen(c.wantId));
        // The new id and its seen mark are there after one frame, but the window is read after the
        // cross-fade has run out.
        Settle();
        Frame();
        EXPECT_EQ(FigureShown(), c.wantId);
        m_root.SetTask(nullptr, 0);
    }
}

TEST_F(FashionTest, EveryFigureShownIsMarkedSeenAndCentred) {
    CFashion* fashion = ShowFashion(1);
    EXPECT_TRUE(m_data->GamIsCgSeen(11));
    EXPECT_FALSE(m_data->GamIsCgSeen(12));
    // The real buttons: right, up (costume 2), left (wraps to its last, an id from 5000).
    struct Step {
        int x, y;
        int id;
    } steps[] = {{80, 410, 12}, {50, 390, 61}, {20, 410, 5012}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.id);
        ClickAt(s.x, s.y);
        EXPECT_EQ(m_screen->m_nEffect, CFashion::kChangeEffect);
        EXPECT_STREQ(m_screen->EffectEntry(m_screen->m_nEffect).lpszName, "_FECrossFade8");
        Settle();
        Frame();
        EXPECT_EQ(fashion->ShownId(), s.id);
        EXPECT_EQ(FigureShown(), s.id);
        EXPECT_TRUE(m_data->GamIsCgSeen(s.id));
        // Buttons usable again after the change.
        for (const CButtonGraphic& b : fashion->m_Button) EXPECT_EQ(b.m_bEnable, 1);
    }
    EXPECT_EQ(fashion->m_Figure.m_nWidth, 300);
    // A 300 wide figure is centred at (640 - 300) / 2 = 170, and 440 high it starts at row 40. The
    // pixels one column left and one row above must still be background, which pins the corner.
    EXPECT_EQ(WindowPixel(170, 480 - 440) & 0xFFFFFF, FigureColour(5012));
    EXPECT_EQ(WindowPixel(169, 480 - 440) & 0xFFFFFF, kBackground);
    EXPECT_EQ(WindowPixel(170, 480 - 441) & 0xFFFFFF, kBackground);
    // An odd width rounds down: 301 wide lands at x 169.
    fashion->m_nVariation = 20;
    // Index 20 is the 21st variation, so the next step reaches the 22nd, id 55, whose picture is
    // 301 by 400.
    fashion->m_nCostume = 0;
    fashion->m_Button[CFashion::BTN_NEXT_VARIATION - 1].SendEvent(KRE_BUTTON_CLICK, 0, 0);
    Frame();
    Settle();
    Frame();
    EXPECT_EQ(fashion->ShownId(), 55);
    EXPECT_EQ(WindowPixel(169, 480 - 400) & 0xFFFFFF, FigureColour(55));
    EXPECT_EQ(WindowPixel(168, 480 - 400) & 0xFFFFFF, kBackground);
    // 301 columns from 169 end at 469, and row 479 is the last of the window, so this pins the
    // right and bottom edges.
    EXPECT_EQ(WindowPixel(469, 479) & 0xFFFFFF, FigureColour(55));
    EXPECT_EQ(WindowPixel(470, 479) & 0xFFFFFF, kBackground);
}

TEST_F(FashionTest, FigureThatDoesNotLoadIsLeftOut) {
    CFashion* fashion = ShowFashion(1);
    fashion->m_nCostume = 4;
    fashion->m_nVariation = 7;
    fashion->m_Button[CFashion::BTN_NEXT_VARIATION - 1].SendEvent(KRE_BUTTON_CLICK, 0, 0);
    Frame();
    Settle();
    Frame();
    // The position moves on even though nothing could be drawn, so the screen does not get stuck
    // on the previous figure.
    EXPECT_EQ(fashion->ShownId(), kMissing);
    EXPECT_EQ(FigureShown(), 0) << "the background where the figure would be";
    for (const CButtonGraphic& b : fashion->m_Button) EXPECT_EQ(b.m_bEnable, 1);
    // The screen goes on: the next variation wraps to the first one.
    ClickAt(80, 410);
    Settle();
    Frame();
    EXPECT_EQ(fashion->ShownId(), 5041);
    EXPECT_EQ(FigureShown(), 5041);
}

TEST_F(FashionTest, SelectionStoresTheHeroineAndLeavingClearsIt) {
    CFashionSelect* select = Show(new CFashionSelect, CFashionSelect::kTaskId);
    EXPECT_EQ(m_data->m_nCostumeHeroine, 0);
    ClickAt(400, 240);  // hag at (338, 222)
    std::vector<KREVENT> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    // On this screen nParam1 tells a choice from a return (1 or 0), and for a choice nParam2
    // carries the heroine's number.
    EXPECT_EQ(events[0].nParam1, 1);
    EXPECT_EQ(events[0].nParam2, 4);
    EXPECT_EQ(m_data->m_nCostumeHeroine, 4);
    select->m_Button[CFashionSelect::BTN_RETURN - 1].SendEvent(KRE_BUTTON_CLICK, 0, 0);
    Frame();
    RightClick();
    events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    for (const KREVENT& e : events) {
        EXPECT_EQ(e.nParam1, 0);
        EXPECT_EQ(e.nParam2, CFashionSelect::BTN_RETURN);
    }

    CFashion* fashion = ShowFashion(4);
    EXPECT_EQ(fashion->ShownId(), 251);
    ClickAt(50, 460);  // return2
    RightClick();
    events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    for (const KREVENT& e : events) EXPECT_EQ(e.nParam2, CFashion::BTN_RETURN);
    // The screen has to be removed before the check, as the clearing is tested on leaving the task
    // and not on the return event.
    m_root.SetTask(nullptr, 0);
    EXPECT_EQ(m_data->m_nCostumeHeroine, 0) << "leaving forgets the heroine";
}

TEST_F(FashionTest, HeroineOutsideTheFiveLeavesAnEmptyScreen) {
    for (int heroine : {0, 6, -3}) {
        SCOPED_TRACE(heroine);
        m_data->m_nCostumeHeroine = heroine;
        CFashion* fashion = new CFashion;
        m_root.SetTask(fashion, CFashion::kTaskId);
        EXPECT_FALSE(m_screen->IsEffectRunning());
        Frame();
        Frame();
        for (int id = 1; id <= 5; ++id) EXPECT_EQ(fashion->m_lpChild[id], nullptr);
        EXPECT_EQ(fashion->ShownId(), 0);
        // With no buttons to click, the event is posted straight to the screen as if from the next
        // costume button. It has to be dropped, since there is no costume row to step through for
        // this heroine.
        fashion->PostEvent(KREVENT{CFashion::BTN_NEXT_COSTUME, KRE_BUTTON_CLICK, 0, 0});
        Frame();
        EXPECT_TRUE(TakeEvents().empty());
        EXPECT_EQ(fashion->ShownId(), 0);
        RightClick();
        std::vector<KREVENT> events = TakeEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].nParam1, 0);
        EXPECT_EQ(events[0].nParam2, CFashion::BTN_RETURN);
        m_root.SetTask(nullptr, 0);
    }
}

}  // namespace
