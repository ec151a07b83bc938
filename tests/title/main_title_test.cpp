// The main game's title: heroine layers and track for sets of endings seen, the two
// button layouts by the items held, and what each button does.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "games/main/MainTitle.h"
#include "tests/title/title_fixture.h"

namespace {

// Runs CMainTitle on the headless screen and reads the outcome back as back-buffer pixels, audio
// channel state and posted events. The archive is filled with flat-coloured pictures, so one pixel
// tells which picture was drawn at a place. ShowTitle writes the endings and flags first, then
// makes the title current, steps its fade-in and gives it one more frame to start; the tests look
// at the title only after that. The case loops remove the title and stop the audio before the next
// case.
constexpr uint32_t kBg = 0x303030, kTitleMark = 0x00C000;

// Each heroine's layer marks a block of its own column; the colour tells the form.
struct Layer {
    const char* name;
    // Forms of one heroine share a column, so a single probe there tells which form was drawn, or
    // that none was.
    int column;
    uint32_t colour;
};
constexpr Layer kLayers[] = {
    {"menu_fut01.cgf", 0, 0xA00000}, {"menu_fut02.cgf", 0, 0xA00010}, {"menu_hag01.cgf", 1, 0xA00020},
    {"menu_hag02.cgf", 1, 0xA00030}, {"menu_suz01.cgf", 2, 0xA00040}, {"menu_suz02.cgf", 2, 0xA00050},
    {"menu_mid01.cgf", 3, 0xA00060}, {"menu_mid02.cgf", 3, 0xA00070}, {"menu_mid03.cgf", 3, 0xA00080},
    {"menu_yuz01.cgf", 4, 0xA00090}, {"menu_yuz02.cgf", 4, 0xA000A0}, {"menu_yuz03.cgf", 4, 0xA000B0},
};
// Columns are 100 apart and blocks 20 wide, so they cannot overlap; column 4 starts at x = 440.
int ColumnX(int column) { return 40 + 100 * column; }
// Rows 150 to 169 lie below the title mark (60 to 79) and above the highest button at y = 340.
constexpr int kLayerY = 150;

// Indexed by button id less one: id 3 is menu_end.
const char* const kStems[7] = {"menu_start", "menu_continue", "menu_end", "menu_item",
                               "menu_cg",    "menu_music",    "menu_recall"};
struct Place {
    int x, y;
};
// Only ids 1 to 3 have a place here, so a case that expects the row must not list a higher id.
constexpr Place kRow[3] = {{190, 428}, {294, 428}, {406, 428}};
// Also by id less one, which is not top to bottom: id 3 sits at y = 428, below id 4 at 388.
constexpr Place kColumn[7] = {{148, 340}, {148, 364}, {148, 428}, {148, 388}, {404, 384}, {404, 408}, {404, 432}};
// The state changes only the low byte and the id the upper two: id 7 in state 2 is 0x70E040.
uint32_t ButtonColour(int id, int state) { return 0x102000 * uint32_t(id) + uint32_t(state) * 0x20; }

// Builds a transparent picture just large enough to end at the block's lower right corner. Drawn
// at the origin, it puts an opaque 20 x 20 block at (x, y) and leaves the rest of the screen as it
// was.
krw::Picture Marked(int x, int y, uint32_t colour) {
    const int w = x + 20, h = y + 20;
    krw::Picture pic = screentest::SolidPicture(w, h, 0, 0);
    for (int yy = y; yy < h; ++yy)
        for (int xx = x; xx < w; ++xx) {
            pic.pixels[size_t(yy) * size_t(w) + size_t(xx)] = colour;
            pic.alpha[size_t(yy) * size_t(w) + size_t(xx)] = 255;
        }
    return pic;
}

class MainTitleTest : public titletest::SequenceFixture {
protected:
    void SetUp() override {
        // The game is chosen before the base set-up, so that what the base creates is already made
        // for the main game.
        m_game = std::make_unique<krs::ScopedGame>(krs::Game::Main);
        SequenceFixture::SetUp();
        AddPicture("menu_bg.cgf", screentest::SolidPicture(640, 480, kBg));
        for (const Layer& l : kLayers) AddPicture(l.name, Marked(ColumnX(l.column), kLayerY, l.colour));
        AddPicture("menu_title.cgf", Marked(300, 60, kTitleMark));
        for (int id = 1; id <= 7; ++id)
            for (int state = 0; state < 3; ++state)
                AddPicture(std::string(kStems[id - 1]) + "@" + "nsp"[state] + ".cgf",
                           screentest::SolidPicture(100, 22, ButtonColour(id, state)));
        BindArchive();
        for (int t : {19, 35, 36, 37, 38}) WriteTone("Music/track_" + std::to_string(t) + ".wav", int16_t(100 + t));
        m_oldCgCount = m_data->m_nCgCount;
        m_data->m_nCgCount = 3000;  // room for the seen mark of picture 2770
    }
    // The data is restored while the fixture is still up, and the game choice is released last,
    // the reverse of SetUp.
    void TearDown() override {
        m_data->m_nCgCount = m_oldCgCount;
        std::memset(m_data->m_System.m_byCgSeen, 0, sizeof m_data->m_System.m_byCgSeen);
        std::memset(m_data->m_System.m_byPersistentFlag, 0, sizeof m_data->m_System.m_byPersistentFlag);
        SequenceFixture::TearDown();
        m_game.reset();
    }
    // Both lists replace what an earlier call left, so cases do not add up. The saved state must
    // be written before SetTask, which already builds the title and starts its fade.
    CMainTitle* ShowTitle(std::initializer_list<int> endings, std::initializer_list<int> flags) {
        m_data->m_System.m_dwEndingBits = 0;
        for (int n : endings) m_data->GamSetEndingSeen(n);
        std::memset(m_data->m_System.m_byPersistentFlag, 0, sizeof m_data->m_System.m_byPersistentFlag);
        for (int n : flags) m_data->m_System.m_byPersistentFlag[n] = 1;
        auto* title = new CMainTitle;
        m_root.SetTask(title, CMainTitle::kTaskId);
        EXPECT_EQ(m_screen->m_nEffect, 3) << "the title fades in";
        // While a transition runs, Frame only steps it and the title gets no frame of its own. The
        // limit of 100 steps, 4000 ms on the fake clock, keeps a fade that never ends from hanging
        // the test.
        for (int i = 0; i < 100 && m_screen->IsEffectRunning(); ++i) {
            m_clock.Advance(40);
            Frame();
        }
        Frame();  // OnStart
        return title;
    }
    const AUDIOCHANNEL& Bgm() const { return m_audio->GetChannel(CAudioManager::CH_BGM); }

    std::unique_ptr<krs::ScopedGame> m_game;
    int32_t m_oldCgCount = 0;
};

// The endings count as a set, so their order in a case does not matter. In column 3, ending 6
// alone gives menu_mid01, 6 and 7 give menu_mid02, and 6, 7 and 8 give menu_mid03.
TEST_F(MainTitleTest, LayersAndTrackFollowTheEndingsSeen) {
    struct Case {
        std::initializer_list<int> endings;
        // Entries left out at the end are null, which means the bare background is expected in
        // those columns.
        const char* layers[5];  // per column: the layer shown, or nullptr
        int track;
    } cases[] = {
        {{}, {}, 19},
        {{12}, {"menu_fut02.cgf"}, 36},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {"menu_fut01.cgf", "menu_hag02.cgf", "menu_suz02.cgf", "menu_mid03.cgf", "menu_yuz03.cgf"},
         37},
        {{7, 8, 6}, {nullptr, nullptr, nullptr, "menu_mid03.cgf"}, 35},
        {{7, 6}, {nullptr, nullptr, nullptr, "menu_mid02.cgf"}, 35},
        {{6}, {nullptr, nullptr, nullptr, "menu_mid01.cgf"}, 35},
        {{2, 3, 4}, {nullptr, nullptr, nullptr, nullptr, "menu_yuz03.cgf"}, 35},
        {{3, 4}, {nullptr, nullptr, nullptr, nullptr, "menu_yuz02.cgf"}, 35},
        {{4}, {nullptr, nullptr, nullptr, nullptr, "menu_yuz01.cgf"}, 35},
        {{11, 5}, {nullptr, "menu_hag02.cgf"}, 36},
        {{9, 1}, {nullptr, nullptr, "menu_suz02.cgf"}, 36},
        {{1}, {nullptr, nullptr, "menu_suz01.cgf"}, 36},
        {{1, 5, 12}, {"menu_fut02.cgf", "menu_hag01.cgf", "menu_suz01.cgf"}, 38},
        {{3}, {nullptr, nullptr, nullptr, nullptr, "menu_yuz02.cgf"}, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "track " << c.track);
        // A mark left by an earlier case with ending 12 would make the seen check below fail for a
        // case without it.
        std::memset(m_data->m_System.m_byCgSeen, 0, sizeof m_data->m_System.m_byCgSeen);
        ShowTitle(c.endings, {});
        for (int column = 0; column < 5; ++column) {
            uint32_t want = kBg;
            for (const Layer& l : kLayers)
                if (c.layers[column] && l.column == column && std::string(l.name) == c.layers[column]) want = l.colour;
            EXPECT_EQ(BackPixel(ColumnX(column) + 5, kLayerY + 5), want) << "column " << column;
        }
        EXPECT_EQ(BackPixel(305, 65), kTitleMark) << "the title layer on top";
        // Ending 12 is the one that must also mark its picture as seen when the title is shown.
        const bool last = std::set<int>(c.endings).count(12) != 0;
        EXPECT_EQ(m_data->GamIsCgSeen(CMainTitle::kLastEndingCg), last ? 1 : 0);
        EXPECT_EQ(m_data->m_nTitleBgm, c.track);
        EXPECT_EQ(Bgm().track, c.track);
        EXPECT_EQ(Bgm().playing, 1);
        m_root.SetTask(nullptr, 0);
        m_audio->StopAll();
    }
}

TEST_F(MainTitleTest, LayoutFollowsTheItemsHeld) {
    struct Case {
        // Flag 2 alone brings button 4 and the column layout; flag 6 brings buttons 4 and 5.
        std::initializer_list<int> flags;
        std::set<int> buttons;
        bool column;
    } cases[] = {
        {{}, {1, 2, 3}, false},
        {{11}, {1, 2, 3}, false},  // flag 11 is not an item
        {{6}, {1, 2, 3, 4, 5}, true},
        {{2}, {1, 2, 3, 4}, true},
        {{5, 6, 8}, {1, 2, 3, 4, 5, 6, 7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "buttons " << c.buttons.size());
        CMainTitle* title = ShowTitle({}, c.flags);
        for (int id = 1; id <= 7; ++id) {
            const bool shown = c.buttons.count(id) != 0;
            // Children are indexed by id and m_Button by id less one; a null child means the
            // button was not added.
            EXPECT_EQ(title->m_lpChild[id] != nullptr, shown) << "button " << id;
            if (!shown) continue;
            EXPECT_EQ(title->m_Button[id - 1].m_bEnable, 1) << "button " << id;
            const Place at = c.column ? kColumn[id - 1] : kRow[id - 1];
            EXPECT_EQ(BackPixel(at.x + 50, at.y + 11), ButtonColour(id, 0)) << "button " << id;
        }
        // Probes (198, 351), where the start button would be in the column layout; the row begins
        // at y = 428.
        if (!c.column) {
            EXPECT_EQ(BackPixel(kColumn[0].x + 50, kColumn[0].y + 11), kBg) << "no column";
        }
        m_root.SetTask(nullptr, 0);
        m_audio->StopAll();
    }
}

TEST_F(MainTitleTest, EachButtonPostsItsResultAfterItsMusicCall) {
    struct Case {
        int id;
        int32_t code, r;
        // A fade also ends with the music stopped; buttons 3 and 6 stop it without a fade.
        bool fades, stops;
    } cases[] = {
        {1, KRE_RESULT, 13, true, true},  {2, KRE_RESULT, 11, false, false}, {3, KRE_QUIT, 0, false, true},
        {4, KRE_RESULT, 5, false, false}, {5, KRE_RESULT, 6, false, false},  {6, KRE_RESULT, 9, false, true},
        {7, KRE_RESULT, 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // These flags bring all seven buttons, so each id can be clicked, and these endings select
        // track 38.
        CMainTitle* title = ShowTitle({1, 5, 12}, {5, 6, 8});
        ASSERT_EQ(Bgm().track, 38);
        m_root.events.clear();
        const uint32_t before = m_clock.TickCount();
        title->m_Button[c.id - 1].SendEvent(KRE_BUTTON_CLICK, 0, 0);
        Frame();
        ASSERT_EQ(m_root.events.size(), 1u);
        EXPECT_EQ(m_root.events[0].nSender, CMainTitle::kTaskId);
        EXPECT_EQ(m_root.events[0].nCode, c.code);
        EXPECT_EQ(m_root.events[0].nParam1, c.r);
        EXPECT_EQ(m_root.events[0].nParam2, 0);
        // Time is read from the fake clock, which a fade moves on while the click is handled.
        const uint32_t spent = m_clock.TickCount() - before;
        if (c.fades) {
            EXPECT_GE(spent, 1900u) << "the music fades out first";
        } else {
            EXPECT_LT(spent, 100u);
        }
        EXPECT_EQ(Bgm().buffer == nullptr, c.stops);
        m_root.SetTask(nullptr, 0);
        m_audio->StopAll();
    }
    // No right-click action.
    ShowTitle({}, {});
    m_root.events.clear();
    MouseAt(300, 300, platform::ui::MsgKind::RButtonUp);
    Frame();
    EXPECT_TRUE(m_root.events.empty());
}

}  // namespace
