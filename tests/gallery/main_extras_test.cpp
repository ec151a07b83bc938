// The main game's extra screens: the gallery's category and page screens (pages,
// places, seen marks, the stored page bounded), the item viewer (held items, the
// panel at once) and the music room (what plays, which button is lit).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "games/main/ItemViewer.h"
#include "games/main/MainGallery.h"
#include "games/main/MainMusicRoom.h"
#include "tests/gallery/gallery_fixture.h"

namespace {

using platform::ui::MsgKind;
using screentest::SolidPicture;

// Category and page are readable from the colour itself: category 3, page 2 gives 0x203002.
// Backgrounds start at 0x2, thumbnails at 0x8 and buttons at 0xA, so one pixel tells which kind of
// picture was drawn.
uint32_t BackgroundColour(int category, int page) { return 0x200000u + 0x1000u * uint32_t(category) + uint32_t(page); }
// Each argument has its own hex digit, so a wrong picture shows what was mixed up: category 1,
// page 2, slot 6 in state 0 is 0x801206, and its state 1 picture is 0x811206.
uint32_t ThumbColour(int category, int page, int slot, int state) {
    return 0x800000u + 0x10000u * uint32_t(state) + 0x1000u * uint32_t(category) + 0x100u * uint32_t(page) +
           uint32_t(slot);
}
// The state step of 0x10000 is the same one Buttons() adds to its base colour, so ButtonColour(id,
// 0) is the right base to pass there.
uint32_t ButtonColour(int id, int state) { return 0xA00000u + 0x10000u * uint32_t(state) + uint32_t(id); }


// Shared base for the three main game screens. It saves or zeroes the game data the tests write
// to, so that marks, flags and the scenario count set by one test do not reach the next.
class MainExtrasTest : public gallerytest::ExtraFixture {
protected:
    void SetUp() override {
        ExtraFixture::SetUp();
        m_oldScenarioCount = m_data->m_nScenarioCount;
        m_data->m_nScenarioCount = 100;  // room for the read mark of scenario 37
        std::memset(m_data->m_System.m_byScenarioSeen, 0, sizeof m_data->m_System.m_byScenarioSeen);
        std::memset(m_data->m_System.m_byPersistentFlag, 0, sizeof m_data->m_System.m_byPersistentFlag);
    }
    void TearDown() override {
        // The screen goes first: releasing a page screen writes its page back into the game data,
        // so the data is put in order only once no screen is left to change it.
        m_root.SetTask(nullptr, 0);
        m_data->m_nScenarioCount = m_oldScenarioCount;
        std::memset(m_data->m_System.m_byScenarioSeen, 0, sizeof m_data->m_System.m_byScenarioSeen);
        std::memset(m_data->m_System.m_byPersistentFlag, 0, sizeof m_data->m_System.m_byPersistentFlag);
        // Cleared here although SetUp() does not touch it, because an item test sets a flag of the
        // current play.
        std::memset(m_data->m_Play.m_byFlag, 0, sizeof m_data->m_Play.m_byFlag);
        ExtraFixture::TearDown();
    }
    void Buttons(const std::string& stem, int w, int h, uint32_t base) {
        for (int state = 0; state < 3; ++state)
            AddPicture(stem + "@" + "nsp"[state] + ".cgf", SolidPicture(w, h, base + 0x10000u * uint32_t(state)));
    }
    // Builds the pictures for the category screen and for every page of the three categories, and
    // binds the archive after the last one has been added.
    void AddGallery() {
        AddPicture("cg_bg.cgf", SolidPicture(640, 480, 0x303030));
        // The array order gives the button ids 1 to 4: three categories, then return. That is the
        // number the category screen reports in nParam2.
        const char* names[4] = {"cg_mid", "cg_yuz", "cg_etc", "cg_return"};
        for (int i = 0; i < 4; ++i) Buttons(names[i], 64, 40, ButtonColour(i + 1, 0));
        Buttons("cg_next", 64, 40, ButtonColour(10, 0));
        Buttons("cg_prev", 64, 40, ButtonColour(12, 0));
        const char* prefix[3] = {"cg_mid_", "cg_yuz_", "cg_etc_"};
        // Category 3 has one page fewer than the others; the wrap tests and the stored page tests
        // both depend on this.
        const int pages[3] = {3, 3, 2};
        char name[40];
        for (int c = 1; c <= 3; ++c)
            for (int p = 1; p <= pages[c - 1]; ++p) {
                // Category 1, page 1 becomes cg_mid_bg01.cgf.
                std::snprintf(name, sizeof name, "%sbg%02d.cgf", prefix[c - 1], p);
                AddPicture(name, SolidPicture(640, 480, BackgroundColour(c, p)));
                // All nine slots get pictures, even on pages that use eight or six. A thumbnail
                // that stays closed is therefore closed by the page's lists or the seen marks, not
                // by an absent picture.
                for (int s = 1; s <= 9; ++s)
                    for (int state = 0; state < 3; ++state) {
                        std::snprintf(name, sizeof name, "%s%02d%02d@%c.cgf", prefix[c - 1], p, s, "nsp"[state]);
                        AddPicture(name, SolidPicture(112, 80, ThumbColour(c, p, s, state)));
                    }
            }
        BindArchive();
    }
    // Shows a page as if the game data had asked for it.
    CMainCgPage* ShowPage(int category, int page) {
        // The old page must be released before the new values are stored. On release it writes its
        // own page to m_nCgPage, which would overwrite the page wanted here.
        m_root.SetTask(nullptr, 0);
        m_data->m_nCgCategory = category;
        m_data->m_nCgPage = page;
        return Show(new CMainCgPage, CMainCgPage::kTaskId);
    }
    // The open thumbnails of the page shown, checked against what the back buffer holds.
    std::set<int> Shown(CMainCgPage* page) {
        std::set<int> shown;
        for (int s = 1; s <= 9; ++s) {
            // Children are indexed by button id, 1 to 9, and a null child is a thumbnail that is
            // not open. The button array counts from 0, hence s - 1 below.
            if (!page->m_lpChild[s]) continue;
            shown.insert(s);
            const CButtonGraphic& b = page->m_Thumbnail[s - 1];
            EXPECT_EQ(b.m_bEnable, 1) << s;
            // The expected colour uses the page object's own category and page, so this also fails
            // when the page number has moved on but the old pictures are still drawn. State 0
            // means that the pointer must not rest on a thumbnail.
            EXPECT_EQ(BackPixel(b.m_nX + 5, b.m_nY + 5), ThumbColour(page->m_nCategory, page->m_nPage, s, 0)) << s;
        }
        return shown;
    }
    // Collects the picture ids behind all thumbnails of a page. A list ends at its first 0 or
    // after ten entries, and a slot with a null list adds nothing. Marking every id returned as
    // seen opens each thumbnail the page has.
    std::vector<int> Runs(int category, int page) const {
        std::vector<int> ids;
        for (int s = 1; s <= 9; ++s)
            if (const uint16_t* list = CMainCgPage::ThumbnailList(category, page, s))
                for (int k = 0; k < 10 && list[k]; ++k) ids.push_back(list[k]);
        return ids;
    }

    // As a member it is in force before SetUp() runs and until after TearDown(), so the screens
    // are created and released under the same game.
    krs::ScopedGame m_game{krs::Game::Main};
    int32_t m_oldScenarioCount = 0;
};

// Goes through the four buttons of the category screen, with a right click after each. The screen
// only reports the choice and stays up, so the right click still reaches it.
TEST_F(MainExtrasTest, CategoryScreenChoosesACategoryAndClearsTheLastChoice) {
    AddGallery();
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        m_root.SetTask(nullptr, 0);
        // Leftovers of an earlier visit, planted after the old screen is gone. They are nonzero so
        // that the zeros expected below can only come from the new screen.
        m_data->m_nCgCategory = 2;
        m_data->m_nCgPage = 3;
        m_data->m_wCgViewList[0] = 2431;
        auto* screen = Show(new CMainCgCategory, CMainCgCategory::kTaskId);
        EXPECT_EQ(m_data->m_nCgCategory, 0);
        EXPECT_EQ(m_data->m_nCgPage, 0);
        EXPECT_EQ(m_data->m_wCgViewList[0], 0);
        EXPECT_EQ(BackPixel(5, 5), 0x303030u);
        // Drops whatever was reported up to now, so that the count of one below belongs to the
        // click alone.
        TakeEvents();
        CButtonGraphic& b = n <= 3 ? screen->m_Category[n - 1] : screen->m_Return;
        ClickAt(b.m_nX + 5, b.m_nY + 5);
        std::vector<KREVENT> events = TakeEvents();
        ASSERT_EQ(events.size(), 1u);
        // nParam1 tells a choice from leaving: category 2 gives 1 and 2, the return button gives 0
        // and 4.
        EXPECT_EQ(events[0].nParam1, n <= 3 ? 1 : 0);
        EXPECT_EQ(events[0].nParam2, n);
        // Return leaves the category at the 0 set when the screen was made.
        EXPECT_EQ(m_data->m_nCgCategory, n <= 3 ? n : 0);
        RightClick();
        events = TakeEvents();
        ASSERT_EQ(events.size(), 1u);
        // A right click reports the same pair as the return button, even straight after a category
        // was clicked.
        EXPECT_EQ(events[0].nParam1, 0);
        EXPECT_EQ(events[0].nParam2, 4);
    }
}

// With every picture seen, clicks through each category in both directions, then checks the exact
// places of some thumbnails.
TEST_F(MainExtrasTest, PagesOfEachCategoryWrapAndPlaceTheirThumbnails) {
    AddGallery();
    // Page 3 is asked for in category 3 as well, where Runs() has nothing to add.
    for (int c = 1; c <= 3; ++c)
        for (int p = 1; p <= 3; ++p)
            for (int id : Runs(c, p)) See(id);
    // Each run goes once round. In category 1, next leads from 3 back to 1 and previous from 1 to
    // 3; category 3 turns over between 1 and 2 in either direction.
    struct Case {
        int category;
        std::vector<int> pages;  // the start page, then after each click
        bool next;
    } cases[] = {
        {1, {1, 2, 3, 1}, true}, {1, {1, 3, 2, 1}, false}, {2, {1, 2, 3, 1}, true},
        {2, {1, 3, 2, 1}, false}, {3, {1, 2, 1}, true},    {3, {1, 2, 1}, false},
    };
    // Indexed by category - 1 and page - 1. The 0 stands for page 3 of category 3, which no case
    // reaches.
    const int slotsShown[3][3] = {{8, 8, 6}, {8, 8, 6}, {9, 9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << (c.next ? " next" : " previous"));
        CMainCgPage* page = ShowPage(c.category, c.pages[0]);
        for (size_t i = 0; i < c.pages.size(); ++i) {
            // The first round checks the start page before any click.
            if (i > 0) {
                CButtonGraphic& b = c.next ? page->m_Next : page->m_Prev;
                ClickAt(b.m_nX + 5, b.m_nY + 5);
                Settle();
                Frame();
            }
            // An assertion, since the remaining clicks of the run would start from the wrong page
            // if this one failed.
            ASSERT_EQ(page->m_nPage, c.pages[i]);
            EXPECT_EQ(BackPixel(5, 5), BackgroundColour(c.category, c.pages[i]));
            EXPECT_EQ(Shown(page).size(), size_t(slotsShown[c.category - 1][c.pages[i] - 1]));
        }
    }
    // The places in categories 1 and 2 fit two columns 120 apart with rows 87 apart: slot 8 of
    // category 2 is in the second column and fourth row, so x = 96 + 120 = 216 and y = 66 + 3 * 87
    // = 327.
    struct PlaceCase {
        int category, slot, x, y;
    } places[] = {{1, 1, 324, 66}, {1, 4, 444, 153}, {1, 7, 324, 327}, {2, 1, 96, 66},
                  {2, 8, 216, 327}, {3, 5, 270, 208}, {3, 9, 388, 296}};
    for (const PlaceCase& p : places) {
        SCOPED_TRACE(testing::Message() << "category " << p.category << " slot " << p.slot);
        CMainCgPage* page = ShowPage(p.category, 1);
        EXPECT_EQ(page->m_Thumbnail[p.slot - 1].m_nX, p.x);
        EXPECT_EQ(page->m_Thumbnail[p.slot - 1].m_nY, p.y);
        // The top left pixel belongs to the thumbnail and the one to its left to the background,
        // so a shift by a single pixel to either side is caught.
        EXPECT_EQ(BackPixel(p.x, p.y), ThumbColour(p.category, 1, p.slot, 0));
        EXPECT_EQ(BackPixel(p.x - 1, p.y), BackgroundColour(p.category, 1));
    }
}

// Follows seen marks from the game data to the open thumbnails and on to the view list that a
// click fills.
TEST_F(MainExtrasTest, SeenMarksOpenThumbnailsAndFillTheViewList) {
    AddGallery();
    // Scenario 37 read opens its picture whenever the page screen is made.
    m_data->GamSetScenarioSeen(37);
    CMainCgPage* page = ShowPage(3, 2);
    EXPECT_TRUE(m_data->GamIsCgSeen(2740));
    EXPECT_EQ(Shown(page), std::set<int>{6});

    // The scenario mark has to go as well as the picture marks, because the next page made would
    // open picture 2740 again from it.
    ClearSeen();
    std::memset(m_data->m_System.m_byScenarioSeen, 0, sizeof m_data->m_System.m_byScenarioSeen);
    // The first two belong to slot 6 of page 2; 2300 opens nothing on that page, which is why only
    // slot 6 is expected.
    See(2431);
    See(2433);
    See(2300);
    page = ShowPage(1, 2);
    EXPECT_EQ(Shown(page), std::set<int>{6});
    TakeEvents();
    // Index 5 is slot 6, the number reported in nParam2.
    ClickAt(page->m_Thumbnail[5].m_nX + 5, page->m_Thumbnail[5].m_nY + 5);
    std::vector<KREVENT> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].nParam1, 1);
    EXPECT_EQ(events[0].nParam2, 6);
    // The list receives the seen pictures of the thumbnail from index 0 on, and its other entries
    // are 0.
    EXPECT_EQ(std::vector<int16_t>(m_data->m_wCgViewList, m_data->m_wCgViewList + 10),
              (std::vector<int16_t>{2431, 2433, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A mark set while away shows when the page is made again.
    See(2090);
    page = ShowPage(1, 2);
    EXPECT_EQ(Shown(page), (std::set<int>{1, 6}));
    // The marks are the same as before; only the page differs, so another set of thumbnails opens.
    page = ShowPage(1, 1);
    EXPECT_EQ(Shown(page), std::set<int>{1});
    TakeEvents();
    // Both ways of leaving are used on the same page before the events are taken: the return
    // button does not stop the page from reporting the right click.
    ClickAt(page->m_Return.m_nX + 5, page->m_Return.m_nY + 5);
    RightClick();
    events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].nParam2, CMainCgPage::BTN_RETURN);
    EXPECT_EQ(events[1].nParam2, 4);
}

// The category and page come from the game data unchecked: a page the category does
// not have shows its first page; a category that does not exist shows nothing but the
// page buttons, which keep working.
TEST_F(MainExtrasTest, AStoredPageOrCategoryOutsideTheTableIsSurvived) {
    AddGallery();
    for (int c = 1; c <= 3; ++c)
        for (int p = 1; p <= 3; ++p)
            for (int id : Runs(c, p)) See(id);
    // Category 3 has no page 3, so the case {3, 3} shows page 1 with its nine thumbnails, and next
    // leads to 2. Category 5 has no pages at all: the stored 7 is kept, nothing opens, and next
    // leaves it at 7.
    struct Case {
        int category, page;
        int shownPage;
        size_t thumbnails;
        int afterNext;
    } cases[] = {
        {3, 3, 1, 9, 2}, {1, 4, 1, 8, 2}, {2, 0, 1, 8, 2}, {1, -5, 1, 8, 2}, {5, 7, 7, 0, 7}, {0, 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " page " << c.page);
        // Blackens the buffer so that no picture of the previous case is left in it.
        m_screen->m_BackBuffer.Fill(0, 0, 0);
        CMainCgPage* page = ShowPage(c.category, c.page);
        EXPECT_EQ(page->m_nPage, c.shownPage);
        EXPECT_EQ(Shown(page).size(), c.thumbnails);
        ClickAt(page->m_Next.m_nX + 5, page->m_Next.m_nY + 5);
        Settle();
        Frame();
        EXPECT_EQ(page->m_nPage, c.afterNext);
        EXPECT_EQ(page->m_Next.m_bEnable, 1);
        // The release is the step under test here: it is what puts the page reached into the game
        // data.
        m_root.SetTask(nullptr, 0);
        EXPECT_EQ(m_data->m_nCgPage, c.afterNext) << "stored when released";
    }
}

// Tests for the item viewer, on pictures whose colours tell thumbnails, item pictures, comments
// and background apart in the panel.
class ItemViewerTest : public MainExtrasTest {
protected:
    // Items carry 0xA0 in green and their number in blue, comments the other way round: item 1 is
    // 0x00A001 and its comment 0x0001A0.
    static uint32_t ItemColour(int n) { return 0x00A000u + uint32_t(n); }
    static uint32_t CommentColour(int n) { return 0x0000A0u + 0x100u * uint32_t(n); }
    void AddItems() {
        // Each pixel of this background holds its own row and the tag 7, so a patch restored from
        // the wrong height is noticed, which a plain colour would hide.
        AddPicture("item_bg.cgf", gallerytest::RowPicture(640, 480, 7));
        for (int n = 1; n <= 10; ++n) {
            char name[40];
            std::snprintf(name, sizeof name, "item_thumbnail%02d", n);
            Buttons(name, 112, 80, 0x400000u + uint32_t(n));
            // Half transparent on its left half.
            krw::Picture item = SolidPicture(145, 113, ItemColour(n), 255);
            // The alpha plane is stored row by row, 145 bytes to a row. Columns 0 to 71 get 128,
            // and columns 72 to 144 keep the 255 given above.
            for (int y = 0; y < 113; ++y)
                for (int x = 0; x < 72; ++x) item.alpha[size_t(y) * 145 + size_t(x)] = 128;
            std::snprintf(name, sizeof name, "item_item%02d.cgf", n);
            AddPicture(name, item);
            std::snprintf(name, sizeof name, "item_comment%02d.cgf", n);
            AddPicture(name, SolidPicture(385, 113, CommentColour(n)));
        }
        Buttons("item_return", 64, 40, ButtonColour(11, 0));
        BindArchive();
    }
    // Shows the viewer with exactly these items held. The flags are wiped for each call and set
    // before the viewer is created, since it makes its thumbnails for the held items at that
    // point. Item n uses flag n, so flag 0 stays unused.
    CItemViewer* ShowItems(std::initializer_list<int> held) {
        m_root.SetTask(nullptr, 0);
        std::memset(m_data->m_System.m_byPersistentFlag, 0, sizeof m_data->m_System.m_byPersistentFlag);
        for (int n : held) m_data->m_System.m_byPersistentFlag[n] = 1;
        return Show(new CItemViewer, CItemViewer::kTaskId);
    }
    // Reads the window rather than the back buffer, so it holds only once the restored background
    // has been presented. Tag and row must both fit.
    bool BackgroundAt(int x, int y) const {
        const uint32_t p = WindowPixel(x, y);
        return gallerytest::TagOf(p) == 7 && gallerytest::RowOf(p) == y;
    }
};

TEST_F(ItemViewerTest, HeldItemsOnly) {
    AddItems();
    // ShowItems() does not touch the flags of the play, so this one stays set through all cases,
    // including the two that expect item 3 to be absent.
    m_data->m_Play.m_byFlag[3] = 1;  // held in this play only: not shown
    struct Case {
        std::initializer_list<int> held;
        std::set<int> shown;
    } cases[] = {{{}, {}}, {{1, 6, 10}, {1, 6, 10}}, {{3}, {3}}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
    // Entry 0 is a filler so that the index is the item number. The items stand in two rows of
    // five, 119 apart across and 88 down: item 7 is at 32 + 119 = 151 and 96 + 88 = 184.
    struct Place {
        int x, y;
    } places[11] = {{0, 0},    {32, 96},  {151, 96},  {270, 96},  {389, 96}, {508, 96},
                    {32, 184}, {151, 184}, {270, 184}, {389, 184}, {508, 184}};
    for (const Case& c : cases) {
        CItemViewer* viewer = ShowItems(c.held);
        std::set<int> shown;
        for (int n = 1; n <= 10; ++n) {
            SCOPED_TRACE(n);
            const bool child = viewer->m_lpChild[n] != nullptr;
            if (child) shown.insert(n);
            EXPECT_EQ(viewer->m_bHeld[n - 1], child ? 1 : 0);
            const uint32_t p = BackPixel(places[n].x + 5, places[n].y + 5);
            if (child)
                EXPECT_EQ(p, 0x400000u + uint32_t(n));
            else
                EXPECT_EQ(gallerytest::TagOf(p), 7);
        }
        EXPECT_EQ(shown, c.shown);
        // The return button exists even when nothing is held.
        EXPECT_NE(viewer->m_lpChild[CItemViewer::BTN_RETURN], nullptr);
    }
}

// Moves the pointer onto one item, straight to another and then off, and reads the panel from the
// window after each move. Every move needs two frames: one to handle the event, one to present the
// result.
TEST_F(ItemViewerTest, PointingAtAnItemShowsItInThePanelAtOnce) {
    AddItems();
    CItemViewer* viewer = ShowItems({1, 6});
    const CButtonGraphic& one = viewer->m_Thumbnail[0];
    const CButtonGraphic& six = viewer->m_Thumbnail[5];
    MouseAt(one.m_nX + 5, one.m_nY + 5, MsgKind::MouseMove);
    Frame();  // the enter event: drawn and the panel presented
    EXPECT_EQ(m_screen->m_nEffect, CExtraScreen::kPresentEffect);
    Frame();  // the next idle pass shows it, in one step
    EXPECT_FALSE(m_screen->IsEffectRunning());
    EXPECT_EQ(viewer->m_nShown, 1);
    // The item picture starts at (32, 296) and the comment at (184, 296). Column 100 lies in the
    // opaque half of the item, so its colour arrives unmixed.
    EXPECT_EQ(WindowPixel(32 + 100, 296 + 50), ItemColour(1));
    EXPECT_EQ(WindowPixel(184 + 10, 296 + 10), CommentColour(1));
    // The item's half-transparent part shows the background behind it.
    const uint32_t half = WindowPixel(32 + 10, 296 + 20);
    // Row 316 of the background has red 316 % 256 = 60 and green 316 / 256 = 1. Mixed at alpha
    // 128, red becomes 60 * 127 / 255 = 29 and green (160 * 128 + 127) / 255 = 80. The tolerance
    // of 1 allows for rounding.
    const int row = 296 + 20;
    EXPECT_NEAR(screentest::Red(half), (0x00 * 128 + (row % 256) * 127) / 255, 1);
    EXPECT_NEAR(screentest::Green(half), (0xA0 * 128 + (row / 256) * 127) / 255, 1);
    EXPECT_EQ(viewer->m_Item[0].m_lpAlpha, nullptr) << "made opaque when created";

    // Straight onto item 6: it shows; item 1's leave then restores nothing.
    MouseAt(six.m_nX + 5, six.m_nY + 5, MsgKind::MouseMove);
    Frame();
    Frame();
    EXPECT_EQ(viewer->m_nShown, 6);
    EXPECT_EQ(WindowPixel(32 + 100, 296 + 50), ItemColour(6));
    // Off every item: the background again.
    MouseAt(600, 20, MsgKind::MouseMove);
    // The point (600, 20) lies above the first row of thumbnails, which begins at y 96.
    Frame();
    Frame();
    // m_nShown counts items from 1, and 0 means an empty panel.
    EXPECT_EQ(viewer->m_nShown, 0);
    EXPECT_TRUE(BackgroundAt(32 + 100, 296 + 50));
    EXPECT_TRUE(BackgroundAt(184 + 10, 296 + 10));

    TakeEvents();
    ClickAt(viewer->m_Return.m_nX + 5, viewer->m_Return.m_nY + 5);
    RightClick();
    const std::vector<KREVENT> events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    for (const KREVENT& e : events) {
        EXPECT_EQ(e.nParam1, 0);
        EXPECT_EQ(e.nParam2, CItemViewer::BTN_RETURN);
    }
}

// Tests for the music room with 34 tracks. Pictures and sounds are ready after SetUp(), so a test
// can show the room right away.
class MainMusicRoomTest : public MainExtrasTest {
protected:
    void SetUp() override {
        MainExtrasTest::SetUp();
        AddPicture("music_bg.cgf", SolidPicture(640, 480, 0x102030));
        char name[40];
        for (int n = 1; n <= 34; ++n) {
            std::snprintf(name, sizeof name, "music_track%02d", n);
            Buttons(name, 170, 24, 0x600000u + uint32_t(n));
            // Names are padded to two digits by hand: track_07.wav, but track_12.wav.
            WriteTone("Music/track_" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".wav", int16_t(50 * n));
        }
        Buttons("music_return", 100, 36, ButtonColour(35, 0));
        Buttons("music_stop", 100, 36, ButtonColour(36, 0));
        BindArchive();
    }
    const AUDIOCHANNEL& Bgm() const { return m_audio->GetChannel(CAudioManager::CH_BGM); }
    // The channel's track number counts only while it holds a buffer; without one the answer is 0,
    // whatever the number says.
    int Playing() const { return Bgm().buffer ? Bgm().track : 0; }
    // 'n' usable and normal, 'L' disabled and showing its hover picture, '?' else.
    char Look(CMainMusicRoom* room, int n) const {
        // Enabled state and drawn picture are judged together, so a button that is disabled but
        // still drawn as normal gives '?'. So does a usable button the pointer rests on, as its
        // state is not BUTTON_NORMAL.
        const CButtonGraphic& b = room->m_Track[n - 1];
        const uint32_t p = BackPixel(b.m_nX + 5, b.m_nY + 5);
        if (b.m_bEnable && b.m_nState == BUTTON_NORMAL && p == 0x600000u + uint32_t(n)) return 'n';
        if (!b.m_bEnable && p == 0x610000u + uint32_t(n)) return 'L';
        return '?';
    }
    void ClickTrack(CMainMusicRoom* room, int n) {
        const CButtonGraphic& b = room->m_Track[n - 1];
        ClickAt(b.m_nX + 5, b.m_nY + 5);
    }
};

// Columns are 180 apart and rows 26. The first two columns hold 11 tracks and the third 12: track
// 34 is the twelfth there, at y = 80 + 11 * 26 = 366.
TEST_F(MainMusicRoomTest, TrackPlaces) {
    struct Case {
        int n, x, y;
    } cases[] = {{1, 56, 80}, {11, 56, 340}, {12, 236, 80}, {22, 236, 340}, {23, 416, 80}, {34, 416, 366}};
    CMainMusicRoom* room = Show(new CMainMusicRoom, CMainMusicRoom::kTaskId);
    for (const Case& c : cases) {
        EXPECT_EQ(room->m_Track[c.n - 1].m_nX, c.x) << c.n;
        EXPECT_EQ(room->m_Track[c.n - 1].m_nY, c.y) << c.n;
        EXPECT_EQ(BackPixel(c.x + 1, c.y + 1), 0x600000u + uint32_t(c.n)) << c.n;
    }
    EXPECT_EQ(Playing(), 0) << "silent until a track is clicked";
}

// One room goes through a whole visit: play, switch, click the lit track, stop, play again, stop
// twice and leave in both ways.
TEST_F(MainMusicRoomTest, ClicksPlayAndLightTheirTrack) {
    CMainMusicRoom* room = Show(new CMainMusicRoom, CMainMusicRoom::kTaskId);
    ClickTrack(room, 3);
    EXPECT_EQ(Playing(), 3);
    EXPECT_EQ(Bgm().loop, 1);
    EXPECT_EQ(Look(room, 3), 'L');
    ClickTrack(room, 5);
    EXPECT_EQ(Playing(), 5);
    // Starting another track must also give the earlier button back; 'n' means it is enabled again
    // and drawn as normal.
    EXPECT_EQ(Look(room, 3), 'n');
    EXPECT_EQ(Look(room, 5), 'L');
    // Kept for comparison: the same buffer after the next click means that the music was not
    // started afresh.
    const CSoundBuffer* five = Bgm().buffer;
    ClickTrack(room, 5);
    EXPECT_EQ(Bgm().buffer, five) << "the lit track takes no click";
    ClickAt(room->m_Stop.m_nX + 5, room->m_Stop.m_nY + 5);
    EXPECT_EQ(Playing(), 0);
    EXPECT_EQ(room->m_nLit, 0);
    EXPECT_EQ(Look(room, 5), 'n');
    EXPECT_EQ(room->m_Track[4].m_nLastX, -1) << "its pointer position forgotten";
    // The track that was just stopped must accept a click again and light up as it did the first
    // time.
    ClickTrack(room, 5);
    EXPECT_EQ(Playing(), 5);
    EXPECT_NE(Bgm().buffer, nullptr);
    EXPECT_EQ(Look(room, 5), 'L');
    ClickAt(room->m_Stop.m_nX + 5, room->m_Stop.m_nY + 5);
    ClickAt(room->m_Stop.m_nX + 5, room->m_Stop.m_nY + 5);  // nothing lit: only the sound stops
    std::string looks;
    // One letter per track, so that a failure shows at its position which button is wrong.
    for (int n = 1; n <= 34; ++n) looks += Look(room, n);
    EXPECT_EQ(looks, std::string(34, 'n'));

    // The same room serves both rounds, as leaving only reports an event and stops the music; the
    // room itself stays.
    for (bool right : {false, true}) {
        SCOPED_TRACE(right ? "right click" : "return");
        ClickTrack(room, 7);
        ASSERT_EQ(Playing(), 7);
        TakeEvents();
        if (right)
            RightClick();
        else
            ClickAt(room->m_Return.m_nX + 5, room->m_Return.m_nY + 5);
        EXPECT_EQ(Bgm().buffer, nullptr);
        const std::vector<KREVENT> events = TakeEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].nSender, CMainMusicRoom::kTaskId);
        EXPECT_EQ(events[0].nParam1, 0);
        EXPECT_EQ(events[0].nParam2, CMainMusicRoom::BTN_RETURN);
        // Stop leaves no track lit, so the second round can click track 7 again. A lit track would
        // not take the click.
        ClickAt(room->m_Stop.m_nX + 5, room->m_Stop.m_nY + 5);
    }
}

}  // namespace
