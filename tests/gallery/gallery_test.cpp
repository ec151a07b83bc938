// The extended edition's gallery: which thumbnails a set of seen marks opens, what a
// thumbnail hands the viewer, paging, and the way to the viewer and back through the
// task manager with the page kept.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/TaskManager.h"
#include "engine/core/TaskFactory.h"
#include "screens/Gallery.h"
#include "screens/GalleryViewer.h"
#include "tests/gallery/gallery_fixture.h"

namespace {

using platform::ui::MsgKind;
using screentest::SolidPicture;

constexpr uint32_t kBackground[3] = {0x203040, 0x304020, 0x402030};
constexpr int kSlotsOnPage[3] = {23, 8, 18};

// Packs state, page and slot into the colour: page 1, slot 2, normal is 0x800102. A single pixel
// thus identifies the thumbnail and the state it is drawn in.
uint32_t ThumbColour(int page, int slot, int state) {
    return 0x800000u + 0x1000u * uint32_t(state) + 0x100u * uint32_t(page) + uint32_t(slot);
}
// Uses a range of its own, so a page button cannot be mistaken for a thumbnail or a background.
uint32_t PageButtonColour(int id, int state) { return 0xA00000u + 0x1000u * uint32_t(state) + uint32_t(id); }

struct Point {
    int x, y;
};
// Slots count from 1. Pages 1 and 2 are looked up, and the rest is a grid of six columns: slot 8
// is column 1, row 1, which gives (160, 252).
Point SlotAt(int page, int slot) {
    static constexpr Point kPage1[23] = {
        {48, 384},  {48, 324},  {128, 324}, {48, 264},  {128, 264}, {208, 264}, {48, 204},  {128, 204},
        {208, 204}, {288, 204}, {48, 144},  {128, 144}, {208, 144}, {288, 144}, {352, 348}, {432, 348},
        {512, 348}, {352, 288}, {432, 288}, {512, 288}, {432, 228}, {512, 228}, {512, 168},
    };
    static constexpr Point kPage2[8] = {{68, 144}, {332, 144}, {68, 212}, {332, 212},
                                        {68, 280}, {332, 280}, {68, 348}, {332, 348}};
    if (page == 1) return kPage1[slot - 1];
    if (page == 2) return kPage2[slot - 1];
    return {80 + 80 * ((slot - 1) % 6), 160 + 92 * ((slot - 1) / 6)};
}
std::string ThumbStem(int page, int slot) {
    char name[32];
    // Page 1 draws on two series of names, and the second starts its own count: slot 14 is
    // f_cg_suz_14 and slot 15 is f_cg_fut_01.
    if (page == 1 && slot <= 14) std::snprintf(name, sizeof name, "f_cg_suz_%02d", slot);
    else if (page == 1) std::snprintf(name, sizeof name, "f_cg_fut_%02d", slot - 14);
    else if (page == 2) std::snprintf(name, sizeof name, "f_cg_bonus_%02d", slot);
    else std::snprintf(name, sizeof name, "f_cg_cut_%02d", slot);
    return name;
}
constexpr Point kNext{390, 424}, kReturn{288, 424}, kPrev{174, 424};

// Every picture id a page lists, slot by slot (as the gallery's own table).
std::vector<int> ListedOnPage(int page) {
    std::vector<int> ids;
    if (page == 1) {
        // Number of pictures for slots 1 to 13, with ids from 7000 in steps of ten per slot. Slot
        // 2 has three: 7010, 7011 and 7012.
        const int first[13] = {1, 3, 2, 2, 3, 4, 2, 3, 5, 10, 5, 2, 1};
        // The same for slots 15 to 23, with ids from 7130. Slot 20 has ten: 7180 to 7189. Slot 14
        // stands between the two runs with the single id 7220.
        const int last[9] = {2, 6, 3, 5, 5, 10, 6, 5, 1};
        for (int s = 0; s < 13; ++s)
            for (int k = 0; k < first[s]; ++k) ids.push_back(7000 + 10 * s + k);
        ids.push_back(7220);
        for (int s = 0; s < 9; ++s)
            for (int k = 0; k < last[s]; ++k) ids.push_back(7130 + 10 * s + k);
    } else if (page == 2) {
        for (int s = 1; s <= 8; ++s) ids.push_back(7229 + s);
    } else {
        // These are the ids whose marks count on page 3. The picture handed to the viewer can have
        // another id, as 7304 does for 7904.
        for (int s = 1; s <= 18; ++s) ids.push_back(7899 + s);
    }
    return ids;
}

class GalleryTest : public gallerytest::ExtraFixture {
protected:
    void SetUp() override {
        ExtraFixture::SetUp();
        for (int p = 1; p <= 3; ++p) {
            char bg[32];
            std::snprintf(bg, sizeof bg, "f_cg_bg%02d.cgf", p);
            AddPicture(bg, SolidPicture(640, 480, kBackground[p - 1]));
            // The thumbnail sizes differ by page: 76x56, 240x60 and 72x80. Each is larger than the
            // 5 pixels by which the tests click and sample inside a corner.
            const int w = p == 2 ? 240 : p == 1 ? 76 : 72, h = p == 2 ? 60 : p == 1 ? 56 : 80;
            for (int s = 1; s <= kSlotsOnPage[p - 1]; ++s)
                for (int state = 0; state < 3; ++state)
                    AddPicture(ThumbStem(p, s) + "@" + "nsp"[state] + ".cgf",
                               SolidPicture(w, h, ThumbColour(p, s, state)));
        }
        const char* pageButtons[3] = {"f_cg_next", "f_cg_return", "f_cg_prev"};
        for (int i = 0; i < 3; ++i)
            for (int state = 0; state < 3; ++state)
                AddPicture(std::string(pageButtons[i]) + "@" + "nsp"[state] + ".cgf",
                           SolidPicture(64, 40, PageButtonColour(24 + i, state)));
        BindArchive();
    }

    CCgChara* ShowGallery(int page, int category = 0) {
        m_root.SetTask(nullptr, 0);  // a gallery before stores its page when released
        m_data->m_nCgPage = page;
        m_data->m_nCgCategory = category;
        return Show(new CCgChara, CCgChara::kTaskId);
    }
    void Click(Point p) { ClickAt(p.x + 5, p.y + 5); }
    // The thumbnails a page shows: by child and by what the back buffer holds.
    std::set<int> Shown(CCgChara* gallery, int page) {
        // Walks through the full range of slots and not just those of the page, so a child left
        // over from a page with more slots is noticed. The pointer must not rest on a thumbnail
        // meanwhile, because the pixel is compared with the normal state's colour.
        std::set<int> shown;
        for (int s = 1; s <= CCgChara::kSlots; ++s) {
            const bool child = gallery->m_lpChild[s] != nullptr;
            if (s > kSlotsOnPage[page - 1]) {
                EXPECT_FALSE(child) << "slot " << s << " is not on page " << page;
                continue;
            }
            const Point at = SlotAt(page, s);
            const uint32_t pixel = BackPixel(at.x + 5, at.y + 5);
            if (child) {
                shown.insert(s);
                EXPECT_EQ(gallery->m_Thumbnail[s - 1].m_bEnable, 1) << "slot " << s;
                EXPECT_EQ(pixel, ThumbColour(page, s, 0)) << "slot " << s;
            } else {
                EXPECT_EQ(pixel, kBackground[page - 1]) << "slot " << s;
            }
        }
        return shown;
    }
    std::vector<int16_t> ViewList() const {
        return std::vector<int16_t>(m_data->m_wCgViewList, m_data->m_wCgViewList + 10);
    }
};

// One seen picture is enough to open a thumbnail, whichever of its list it is: 7011 alone opens
// slot 2. The page buttons are there even when no thumbnail is.
TEST_F(GalleryTest, SeenMarksOpenTheirThumbnailsOnly) {
    struct Case {
        int page;
        std::initializer_list<int> seen;
        std::set<int> open;
    } cases[] = {
        {1, {}, {}},
        {1, {7011}, {2}},
        {1, {7010, 7012}, {2}},
        {1, {7099}, {10}},
        {1, {7215}, {}},        // not in any list (slot 23 lists 7210 only)
        {1, {7132}, {}},        // slot 15 lists two pictures, 7130 and 7131
        {1, {7220}, {14}},
        {1, {7000, 7120, 7210}, {1, 13, 23}},
        {2, {7230, 7237}, {1, 8}},
        {2, {7238}, {}},
        {3, {7904}, {5}},
        {3, {7304}, {}},        // the picture shown, not the one whose mark counts
        {3, {7917}, {18}},
    };
    for (const Case& c : cases) {
        // The first id is read just when the list has one, because begin() of an empty list must
        // not be dereferenced.
        SCOPED_TRACE(testing::Message() << "page " << c.page << ", first seen "
                                        << (c.seen.size() ? *c.seen.begin() : 0));
        // The marks live in the game data and would otherwise carry over from the case before.
        ClearSeen();
        for (int id : c.seen) See(id);
        CCgChara* gallery = ShowGallery(c.page);
        EXPECT_EQ(BackPixel(630, 10), kBackground[c.page - 1]);
        EXPECT_EQ(Shown(gallery, c.page), c.open);
        for (int id = CCgChara::BTN_NEXT; id <= CCgChara::BTN_PREV; ++id)
            EXPECT_NE(gallery->m_lpChild[id], nullptr) << "page button " << id;
        EXPECT_EQ(BackPixel(kNext.x + 5, kNext.y + 5), PageButtonColour(CCgChara::BTN_NEXT, 0));
    }
}

// The category and page come from the game data unchecked: anything outside the
// table opens nothing, and a page outside 1 to 3 is an empty page that still pages.
TEST_F(GalleryTest, CategoryOrPageOutsideTheTableOpensNothing) {
    // Marks what the three pages list, so an empty page below can be put down to the category or
    // page number and not to missing marks.
    for (int page = 1; page <= 3; ++page)
        for (int id : ListedOnPage(page)) See(id);
    EXPECT_EQ(CCgChara::ThumbnailList(2, 1, 1), nullptr);
    EXPECT_EQ(CCgChara::ThumbnailList(1, 4, 1), nullptr);
    EXPECT_EQ(CCgChara::ThumbnailList(1, 1, 24), nullptr);
    // Category 0 has no list when the table is asked directly, yet a gallery shown with category
    // 0, the default of ShowGallery, does open thumbnails. The gallery therefore does not look the
    // 0 up as it stands.
    EXPECT_EQ(CCgChara::ThumbnailList(0, 1, 1), nullptr);

    CCgChara* gallery = ShowGallery(1, 2);
    EXPECT_EQ(gallery->m_nCategory, 2);
    EXPECT_EQ(Shown(gallery, 1), std::set<int>{});

    // Clears the picture of the gallery shown before. Page 7 draws no background, so the old one
    // would otherwise remain and hide that.
    m_screen->m_BackBuffer.Fill(0, 0, 0);
    gallery = ShowGallery(7);
    EXPECT_EQ(gallery->m_nPage, 7);
    for (int s = 1; s <= CCgChara::kSlots; ++s) EXPECT_EQ(gallery->m_lpChild[s], nullptr) << s;
    EXPECT_EQ(BackPixel(630, 10), 0u) << "no background is loaded";
    // Next from page 7 leads to 1 and not to 8, which brings the gallery back to a page that has
    // content.
    Click(kNext);
    Settle();
    Frame();
    EXPECT_EQ(gallery->m_nPage, 1) << "after the last page comes the first";
    EXPECT_EQ(Shown(gallery, 1).size(), 23u);
}

TEST_F(GalleryTest, AThumbnailHandsItsSeenPicturesToTheViewer) {
    struct Case {
        int page, slot;
        std::initializer_list<int> seen;
        std::vector<int16_t> list;
    } cases[] = {
        {1, 2, {7010, 7012}, {7010, 7012, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, 2, {7011}, {7011, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, 10, {7090, 7091, 7092, 7093, 7094, 7095, 7096, 7097, 7098, 7099},
         {7090, 7091, 7092, 7093, 7094, 7095, 7096, 7097, 7098, 7099}},
        {1, 20, {7186, 7180, 7183}, {7180, 7183, 7186, 0, 0, 0, 0, 0, 0, 0}},  // in list order
        {2, 3, {7232}, {7232, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {3, 5, {7904}, {7304, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " slot " << c.slot);
        ClearSeen();
        for (int id : c.seen) See(id);
        // Fills the ten entries with non-zero values, so the zeros expected behind a short list
        // show that the old entries were overwritten. A list of ten leaves no zero at its end.
        for (int i = 0; i < 10; ++i) m_data->m_wCgViewList[i] = int16_t(1111 + i);  // an earlier list
        ShowGallery(c.page);
        // Drops what was posted while the gallery was being shown, so the single event counted
        // below belongs to the click.
        TakeEvents();
        Click(SlotAt(c.page, c.slot));
        const std::vector<KREVENT> events = TakeEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].nSender, CCgChara::kTaskId);
        EXPECT_EQ(events[0].nCode, KRE_RESULT);
        // The first parameter 1 asks for the viewer and the second names the slot. Leaving the
        // gallery sends 0 there instead.
        EXPECT_EQ(events[0].nParam1, 1);
        EXPECT_EQ(events[0].nParam2, c.slot);
        EXPECT_EQ(ViewList(), c.list);
    }
}

TEST_F(GalleryTest, PagingWrapsAndRebuildsFromTheMarksOfThatMoment) {
    for (int page = 1; page <= 3; ++page)
        for (int id : ListedOnPage(page)) See(id);
    struct Case {
        int from;
        Point button;
        int to;
    } cases[] = {
        {1, kNext, 2}, {2, kNext, 3}, {3, kNext, 1}, {1, kPrev, 3}, {3, kPrev, 2}, {2, kPrev, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        CCgChara* gallery = ShowGallery(c.from);
        Click(c.button);
        EXPECT_EQ(gallery->m_nPage, c.to);
        // Checked straight after the click, while the fade is still the current effect. The page
        // number has changed by then, but the buttons wait for the first frame after the fade.
        EXPECT_EQ(m_screen->m_nEffect, CScreenPattern::kFadeInEffect) << "the new page fades in";
        Settle();
        Frame();  // the buttons of the new page are enabled
        EXPECT_EQ(BackPixel(630, 10), kBackground[c.to - 1]);
        EXPECT_EQ(Shown(gallery, c.to).size(), size_t(kSlotsOnPage[c.to - 1]));
        EXPECT_EQ(gallery->m_Next.m_bEnable, 1);
    }

    ClearSeen();
    See(7011);
    CCgChara* gallery = ShowGallery(1);
    EXPECT_EQ(Shown(gallery, 1), std::set<int>{2});
    Click(kNext);
    Settle();
    Frame();
    // Set while page 2 is on the screen. Slot 1 lists just 7000, so it can appear on return only
    // if page 1 is built anew from the marks.
    See(7000);
    Click(kPrev);
    Settle();
    Frame();
    EXPECT_EQ(Shown(gallery, 1), (std::set<int>{1, 2})) << "the mark set meanwhile shows";
}

TEST_F(GalleryTest, ReturnAndRightClickLeave) {
    ShowGallery(2);
    TakeEvents();
    Click(kReturn);
    // The gallery is still current after the click on the return button, because the fixture's
    // root collects events and does not act on them. Both ways of leaving can so be tried on one
    // screen.
    RightClick();
    const std::vector<KREVENT> events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].nParam1, 0);
    EXPECT_EQ(events[0].nParam2, CCgChara::BTN_RETURN);
    EXPECT_EQ(events[1].nParam1, 0);
    // The right click is told apart from the return button by its second parameter, 4 in place of
    // BTN_RETURN.
    EXPECT_EQ(events[1].nParam2, 4);
}

// Through the task manager with the real makers: the viewer's end reopens the gallery
// on the page it was left on; the title always opens it on page 1.
TEST_F(GalleryTest, TheViewerReturnsToThePageTheGalleryWasLeftOn) {
    GetTaskFactory().Clear();
    CCgChara::Register();
    CCgViewer::Register();
    // Screen 5 is replaced by an empty group. The test needs it just as the place the gallery is
    // opened from and returns to.
    GetTaskFactory().Register(krs::Game::Extended, 5, [](int32_t) { return new CKRTaskGroup; });
    See(7904);
    See(7011);
    AddCg(7304, 480, 34);
    AddCg(7011, 480, 11);
    // The archive is bound a second time because two pictures were added after SetUp had bound it.
    BindArchive();

    CKRTaskManager manager;
    manager.Create(640, 480, 0);
    // Advances either the running effect or the tasks, not both: during a fade the clock moves 40
    // on and the manager does not run.
    auto frame = [&] {
        if (m_screen->IsEffectRunning()) {
            m_clock.Advance(40);
            m_screen->RunEffect();
            return;
        }
        manager.Run();
        m_screen->Present();
    };
    // Runs a result through, the next screen's fade-in and its first frame.
    auto settle = [&] {
        for (int k = 0; k < 4; ++k) {
            frame();
            for (int i = 0; i < 200 && m_screen->IsEffectRunning(); ++i) frame();
        }
    };
    // Moves to a far corner first so that the pointer enters the target anew. A right click is
    // sent as a release without a press.
    auto click = [&](Point p, MsgKind up) {
        manager.DispatchMouse(MsgKind::MouseMove, 0, platform::ui::MakePointParam(630, 470));
        manager.DispatchMouse(MsgKind::MouseMove, 0, platform::ui::MakePointParam(p.x + 5, p.y + 5));
        if (up == MsgKind::LButtonUp)
            manager.DispatchMouse(MsgKind::LButtonDown, 0, platform::ui::MakePointParam(p.x + 5, p.y + 5));
        manager.DispatchMouse(up, 0, platform::ui::MakePointParam(p.x + 5, p.y + 5));
        settle();
    };
    auto current = [&] { return manager.m_lpTask ? manager.m_lpTask->m_nIndex : 0; };

    manager.SetTask(new CKRTaskGroup, 5);
    m_data->m_nCgPage = 2;  // left over from before: the title clears it
    // Posted directly with sender 5, as screen 5 would send it. The same event is used again at
    // the end, when the stored page is 3, and opens page 1 there too.
    manager.PostEvent(KREVENT{5, KRE_RESULT, 6, 0});
    settle();
    ASSERT_EQ(current(), CCgChara::kTaskId);
    EXPECT_EQ(static_cast<CCgChara*>(manager.m_lpTask)->m_nPage, 1);

    // Back from page 1 wraps to page 3, a page that differs from both the stale 2 and the default
    // 1, so a page kept by accident would show.
    click(kPrev, MsgKind::LButtonUp);
    ASSERT_EQ(static_cast<CCgChara*>(manager.m_lpTask)->m_nPage, 3);
    click(SlotAt(3, 5), MsgKind::LButtonUp);
    ASSERT_EQ(current(), CCgViewer::kTaskId);
    EXPECT_EQ(m_data->m_nCgPage, 3) << "stored when the gallery was released";
    // The tag in the blue byte is the 34 given to picture 7304, so the viewer shows the listed
    // picture and not one named after the mark 7904.
    EXPECT_EQ(gallerytest::TagOf(WindowPixel(10, 10)), 34) << "picture 7304";
    click(Point{300, 200}, MsgKind::RButtonUp);
    ASSERT_EQ(current(), CCgChara::kTaskId);
    EXPECT_EQ(static_cast<CCgChara*>(manager.m_lpTask)->m_nPage, 3);
    EXPECT_EQ(WindowPixel(10, 10), kBackground[2]);

    click(Point{300, 200}, MsgKind::RButtonUp);
    ASSERT_EQ(current(), 5);
    manager.PostEvent(KREVENT{5, KRE_RESULT, 6, 0});
    settle();
    ASSERT_EQ(current(), CCgChara::kTaskId);
    EXPECT_EQ(static_cast<CCgChara*>(manager.m_lpTask)->m_nPage, 1);
    // Shuts the tree down while the fixture's game data is still in place. The factory is shared,
    // so the makers registered here are removed for the tests that follow.
    manager.Exit();
    GetTaskFactory().Clear();
}

}  // namespace
