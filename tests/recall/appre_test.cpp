// The appreciation screen: the heroine buttons by the endings seen, what each button
// posts and where the flow takes that (the opening, a replay and then an ending or
// back), the music stopped first, and the way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/TaskManager.h"
#include "screens/Appre.h"
#include "tests/gallery/gallery_fixture.h"

namespace {

using screentest::SolidPicture;

// The stem's hash is masked to 0x3F per channel and each state adds 0x10 per channel, so state 2
// reaches at most 0x5F. Nothing carries into the next channel, and the three states of one stem
// differ.
uint32_t ButtonColour(const std::string& stem, int state) {
    uint32_t h = 0;
    for (char c : stem) h = h * 31 + uint8_t(c);
    return (h & 0x3F3F3Fu) + 0x101010u * uint32_t(state);
}

// Puts plain one-colour pictures in place of the screen's artwork, each button in a colour
// computed from its stem and state, so that a single pixel tells which picture a button drew.
class AppreTest : public gallerytest::ExtraFixture {
protected:
    void SetUp() override {
        ExtraFixture::SetUp();
        AddPicture("f_appre_bg.cgf", SolidPicture(640, 480, 0x102030));
        auto buttons = [this](const std::string& stem, int w) {
            for (int state = 0; state < 3; ++state)
                AddPicture(stem + "@" + "nsp"[state] + ".cgf", SolidPicture(w, 20, ButtonColour(stem, state)));
        };
        for (int n = 1; n <= 11; ++n) buttons(KRNumberedName("f_appre_scene_a", n, "").c_str(), 240);
        for (int n = 1; n <= 12; ++n) buttons(KRNumberedName("f_appre_scene_b", n, "").c_str(), 100);
        for (int n = 1; n <= 5; ++n) buttons(KRNumberedName("f_appre_scene_c", n, "").c_str(), 148);
        buttons("f_appre_scene_d01", 76);
        buttons("f_appre_return", 64);
        BindArchive();
        WriteTone("Music2/track_45.wav", 450);
    }
    // TearDown runs after a failed ASSERT too, so a title track set by a test does not stay in
    // m_data.
    void TearDown() override {
        m_data->m_nTitleBgm = 0;
        ExtraFixture::TearDown();
    }
    CAppre* ShowAppre() { return Show(new CAppre, CAppre::kTaskId); }
    // The bits are cleared first, so the list is the full set of endings seen and not an addition
    // to the previous case's.
    void SeeEndings(const std::vector<int>& endings) {
        m_data->m_System.m_dwEndingBits = 0;
        for (int n : endings) m_data->GamSetEndingSeen(n);
    }
};

TEST_F(AppreTest, HeroineButtonsByEndingsSeen) {
    struct Case {
        // Ending numbers do not follow the button order: ending 3 alone opens id 24, while 1 and 5
        // open ids 26 and 28.
        std::vector<int> endings;
        const char* open;  // ids 24 to 28: 'c' open with its own picture, 'd' the closed one
    } cases[] = {
        {{}, "ddddd"},
        {{3}, "cdddd"},
        {{1, 5}, "ddcdc"},
        {{1, 2, 3, 4, 5}, "ccccc"},
    };
    constexpr int kOpenX[5] = {482, 492, 436, 442, 460};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        SeeEndings(c.endings);
        CAppre* appre = ShowAppre();
        for (int id = 1; id <= 23; ++id) EXPECT_EQ(appre->m_Replay[id - 1].m_bEnable, 1) << id;
        for (int id = 24; id <= 28; ++id) {
            SCOPED_TRACE(id);
            const CButtonGraphic& b = appre->m_Replay[id - 1];
            const bool open = c.open[id - 24] == 'c';
            const int y = 346 + 22 * (id - 24);
            EXPECT_EQ(b.m_bEnable, int32_t(open));
            EXPECT_EQ(b.m_nX, open ? kOpenX[id - 24] : 402);
            EXPECT_EQ(b.m_nY, y);
            const std::string stem = open ? KRNumberedName("f_appre_scene_c", id - 23, "").c_str() : "f_appre_scene_d01";
            EXPECT_EQ(BackPixel(b.m_nX + 3, y + 3), ButtonColour(stem, 0));
            // A closed one posts nothing even when told it was clicked.
            appre->m_Replay[id - 1].SendEvent(KRE_BUTTON_CLICK, 0, 0);
            // The frame delivers the click; TakeEvents then empties the list, so each id is
            // counted from zero.
            Frame();
            EXPECT_EQ(TakeEvents().size(), open ? 1u : 0u);
        }
        // Every button lies on the screen.
        for (const CButtonGraphic& b : appre->m_Replay) {
            // Id 25 is the tight case: open at x 492 with a 148 wide picture, it ends exactly at
            // 640.
            EXPECT_LE(b.m_nX + b.m_Graphic[0].m_nWidth, 640);
            EXPECT_LE(b.m_nY + b.m_Graphic[0].m_nHeight, 480);
        }
        m_root.SetTask(nullptr, 0);
    }
}

TEST_F(AppreTest, WhatEachButtonStarts) {
    SeeEndings({1, 2, 3, 4, 5});
    const KRFLOWTABLE* flow = KRGetFlowTable(krs::Game::Extended);
    ASSERT_NE(flow, nullptr);
    // In these cases the code is 760 + 10 * id up to id 10 and 750 + 10 * id from id 12, so 10
    // gives 860 and 12 gives 870; id 11 stands apart with 1100.
    struct Case {
        int id;
        int32_t code;
        int32_t first;      // the screen the appreciation's result opens
        int32_t afterwards;  // the screen the replay's end opens (0: none to check)
        int32_t ending;
    } cases[] = {
        {1, 770, KRT_APPRE_STORY, KRT_APPRE, KREND_NONE},
        {10, 860, KRT_APPRE_STORY, KRT_APPRE, KREND_NONE},
        {11, 1100, KRT_OPENING, 0, KREND_NONE},
        {12, 870, KRT_APPRE_STORY, KRT_REPLAY_ENDING, KREND_YUZ1},
        {23, 980, KRT_APPRE_STORY, KRT_REPLAY_ENDING, KREND_FUT1},
        {24, 990, KRT_APPRE_STORY, KRT_REPLAY_ENDING, KREND_SZ_TRUE},
        {25, 1000, KRT_APPRE_STORY, KRT_REPLAY_ENDING, KREND_SZ_GOOD},
        {26, 1010, KRT_APPRE_STORY, KRT_APPRE, KREND_NONE},
        {27, 1020, KRT_APPRE_STORY, KRT_APPRE, KREND_NONE},
        {28, 1030, KRT_APPRE_STORY, KRT_REPLAY_ENDING, KREND_FT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CAppre::ReplayCode(c.id), c.code);
        m_data->m_nTitleBgm = 45;
        CAppre* appre = ShowAppre();
        // Music has to be playing before the click, or finding no buffer afterwards would prove
        // nothing.
        ASSERT_NE(m_audio->GetChannel(CAudioManager::CH_BGM).buffer, nullptr);
        const CButtonGraphic& b = appre->m_Replay[c.id - 1];
        ClickAt(b.m_nX + 5, b.m_nY + 5);
        std::vector<KREVENT> events = TakeEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].nCode, KRE_RESULT);
        EXPECT_EQ(events[0].nParam1, c.code);
        EXPECT_EQ(events[0].nParam2, CAppre::BTN_RETURN);
        EXPECT_EQ(m_audio->GetChannel(CAudioManager::CH_BGM).buffer, nullptr) << "the music stopped first";
        const KRFLOWROW* row = KRFindFlowRow(*flow, CAppre::kTaskId, c.code, CAppre::BTN_RETURN);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->nNext, c.first);
        // The replay code links both lookups: it is nParam1 when leaving this screen and nParam2
        // when the player ends. For id 12, 870 leads to the player and then to the ending screen
        // with variant KREND_YUZ1.
        if (c.afterwards) {
            // The replaying player reports its own number when it ends.
            const KRFLOWROW* end = KRFindFlowRow(*flow, KRT_APPRE_STORY, 1, c.code);
            ASSERT_NE(end, nullptr);
            EXPECT_EQ(end->nNext, c.afterwards);
            EXPECT_EQ(end->nVariant, c.ending);
        }
        m_root.SetTask(nullptr, 0);
    }
    // 0 and 29 lie just outside ids 1 to 28 and yield 0, the value that return posts as nParam1.
    EXPECT_EQ(CAppre::ReplayCode(0), 0);
    EXPECT_EQ(CAppre::ReplayCode(29), 0);
}

TEST_F(AppreTest, ReturnAndRightClickGoBack) {
    ShowAppre();
    ClickAt(300, 430);
    RightClick();
    std::vector<KREVENT> events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    for (const KREVENT& e : events) {
        EXPECT_EQ(e.nParam1, 0);
        EXPECT_EQ(e.nParam2, CAppre::BTN_RETURN);
    }
    const KRFLOWROW* row = KRFindFlowRow(*KRGetFlowTable(krs::Game::Extended), CAppre::kTaskId, 0, 29);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->nNext, KRT_TITLE);
}

}  // namespace
