// The title: picture layers, buttons and track for each set of endings seen; each
// button's result and what it does to the music; the pointer over a button; and
// the way from the logo to the title through the task manager.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "engine/config/title_layers.h"
#include "engine/core/TaskFactory.h"
#include "engine/app/TaskManager.h"
#include "platform/ui/window.h"
#include "screens/Logo.h"
#include "screens/Title.h"
#include "tests/title/title_fixture.h"

namespace {

using platform::ui::MsgKind;
namespace layers = krs::title_layers;

// Checks CTitle in two ways: alone under the recording root, where its posted events can be read,
// and under CKRTaskManager, where those events change the screen. Pictures are flat colours or
// single marked blocks, so a pixel names the picture that was drawn. ShowTitle sets the ending
// bits, makes the title current, steps the fade-in and runs the first real frame, which enables
// the buttons. Tests that use the manager fill the global task factory themselves and clear it
// again at the end.
constexpr uint32_t kBg01 = 0x404040, kBg02 = 0x205020, kTitleMark = 0x00C000;
constexpr int kTitleTrack = 43;

// Layer i's mark sits in a block of its own; its colour tells which form was used.
int LayerX(int i) { return 300 + 40 * i; }
// Rows 300 to 319 are clear of the buttons, which end above y = 213, and of the title mark at y =
// 400.
constexpr int kLayerY = 300;
// Unseen forms are blue and seen forms red. Layer 3 gives 0x0000F0, the last value that stays
// within the blue byte.
uint32_t UnseenColour(int i) { return 0x0000C0 + 0x10 * uint32_t(i); }
uint32_t SeenColour(int i) { return 0xC00000 + 0x10 * uint32_t(i); }
// The id sets the upper two bytes and the state the low one: id 10 in state 2 is 0xA0A040.
uint32_t ButtonColour(int id, int state) { return 0x101000 * uint32_t(id) + uint32_t(state) * 0x20; }

struct ButtonPlace {
    const char* stem;
    int x, y;
};
// Indexed by button id less one. Ids 1 to 5 run down the left side 39 pixels apart, and ids 6 to
// 10 fill two columns on the right.
constexpr ButtonPlace kPlaces[10] = {
    {"f_menu_s_start", 27, 27},  {"f_menu_f_start", 27, 66},  {"f_menu_continue", 27, 105},
    {"f_menu_o_start", 27, 144}, {"f_menu_end", 27, 183},     {"f_menu_cg", 361, 27},
    {"f_menu_music", 491, 27},   {"f_menu_recall", 361, 66},  {"f_menu_appre", 491, 66},
    {"f_menu_fashion", 361, 105},
};

// A transparent picture (blended at the origin) with one opaque 20 x 20 block at its
// lower right corner.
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

// Ending n is bit n itself and bit 0 stays clear, so endings 1 to 5 give 0x3E. An ending number
// must be below 32 for the shift to be valid.
uint32_t Bits(std::initializer_list<int> endings) {
    uint32_t bits = 0;
    for (int n : endings) bits |= 1u << n;
    return bits;
}

class TitleTest : public titletest::SequenceFixture {
protected:
    void SetUp() override {
        SequenceFixture::SetUp();
        AddPicture("f_menu_bg01.cgf", screentest::SolidPicture(640, 480, kBg01));
        AddPicture("f_menu_bg02.cgf", screentest::SolidPicture(640, 480, kBg02));
        // Keeps a file name that several table entries share from being added twice; the first
        // entry to use it decides the position and colour of its mark.
        std::set<std::string> written;
        for (size_t i = 0; i < layers::kLayerCount; ++i) {
            if (written.insert(layers::kLayers[i].unseen).second)
                AddPicture(layers::kLayers[i].unseen, Marked(LayerX(int(i)), kLayerY, UnseenColour(int(i))));
            if (written.insert(layers::kLayers[i].seen).second)
                AddPicture(layers::kLayers[i].seen, Marked(LayerX(int(i)), kLayerY, SeenColour(int(i))));
        }
        AddPicture("f_menu_title.cgf", Marked(300, 400, kTitleMark));
        for (int id = 1; id <= 10; ++id)
            for (int state = 0; state < 3; ++state)
                AddPicture(std::string(kPlaces[id - 1].stem) + "@" + "nsp"[state] + ".cgf",
                           screentest::SolidPicture(100, 30, ButtonColour(id, state)));
        BindArchive();
        // The tone values run from 4300 to 4700, within the 16-bit range, and differ from track to
        // track.
        for (int t = 43; t <= 47; ++t) WriteTone("Music2/track_" + std::to_string(t) + ".wav", int16_t(100 * t));
        m_oldCg2Count = m_data->m_nCg2Count;
        m_data->m_nCg2Count = 3000;  // room for the seen mark of picture 7220
    }
    // The data is put back before the base tear-down, while the fixture is still up.
    void TearDown() override {
        m_data->m_nCg2Count = m_oldCg2Count;
        std::memset(m_data->m_System.m_byCg2Seen, 0, sizeof m_data->m_System.m_byCg2Seen);
        SequenceFixture::TearDown();
    }
    // Makes the title current and runs it through its fade-in to its first frame.
    CTitle* ShowTitle(uint32_t endingBits) {
        // The bits must be in place before SetTask, because the title is built and its fade
        // started inside that call.
        m_data->m_System.m_dwEndingBits = endingBits;
        auto* title = new CTitle;
        m_root.SetTask(title, CTitle::kTaskId);
        EXPECT_EQ(m_screen->m_nEffect, 3) << "the title fades in";
        // Frame steps only the transition while it runs, so the title's own first frame comes
        // after the loop. The limit allows 4000 ms of fake time, and the check that follows tells
        // a finished fade from one that ran into the limit.
        for (int i = 0; i < 100 && m_screen->IsEffectRunning(); ++i) {
            m_clock.Advance(40);
            Frame();
        }
        EXPECT_FALSE(m_screen->IsEffectRunning());
        Frame();  // OnStart
        return title;
    }
    const AUDIOCHANNEL& Bgm() const { return m_audio->GetChannel(CAudioManager::CH_BGM); }

    int32_t m_oldCg2Count = 0;
};

// In these cases the track is 43 plus the number of layers in their seen form: endings 3, 4 and 5
// give "snss", three seen forms, so track 46. With all five endings one picture replaces the
// layers and the track is 47.
TEST_F(TitleTest, PictureButtonsAndTrackFollowTheEndingsSeen) {
    struct Case {
        std::initializer_list<int> endings;
        bool allPicture;
        const char* forms;  // per layer: n or s ("-" with the all-endings picture)
        // Buttons 1, 2, 3 and 5 are there in every case. Ending 1 adds button 6, 2 adds 7, 3 adds
        // 9, 4 adds 10, and 5 adds both 4 and 8.
        std::set<int> buttons;
        int track;
    } cases[] = {
        {{}, false, "nnnn", {1, 2, 3, 5}, 43},
        {{1}, false, "nnnn", {1, 2, 3, 5, 6}, 43},
        {{2}, false, "nnnn", {1, 2, 3, 5, 7}, 43},
        {{5}, false, "nnsn", {1, 2, 3, 4, 5, 8}, 44},
        {{4}, false, "snnn", {1, 2, 3, 5, 10}, 44},
        {{3, 4, 5}, false, "snss", {1, 2, 3, 4, 5, 8, 9, 10}, 46},
        {{1, 2, 3, 4}, false, "snns", {1, 2, 3, 5, 6, 7, 9, 10}, 45},
        {{1, 2, 3, 4, 5}, true, "----", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 47},
    };
    for (const Case& c : cases) {
        const uint32_t bits = Bits(c.endings);
        SCOPED_TRACE(testing::Message() << "ending bits " << std::hex << bits);
        std::memset(m_data->m_System.m_byCg2Seen, 0, sizeof m_data->m_System.m_byCg2Seen);
        CTitle* title = ShowTitle(bits);

        // The point (600, 470) lies outside all the marks and buttons, so it shows the background
        // picture alone.
        EXPECT_EQ(BackPixel(600, 470), c.allPicture ? kBg02 : kBg01);
        for (int i = 0; i < 4; ++i) {
            // A dash expects the all-endings background at the layer's place, which proves that no
            // layer was drawn over it.
            const uint32_t want = c.forms[i] == 's' ? SeenColour(i) : c.forms[i] == 'n' ? UnseenColour(i) : kBg02;
            EXPECT_EQ(BackPixel(LayerX(i) + 5, kLayerY + 5), want) << "layer " << i;
        }
        EXPECT_EQ(BackPixel(305, 405), kTitleMark);
        // The array starts at picture 5000, so picture 7220 is entry 2220, inside the count of
        // 3000 that SetUp allows.
        EXPECT_EQ(m_data->m_System.m_byCg2Seen[7220 - 5000], c.allPicture ? 1 : 0);

        for (int id = 1; id <= 10; ++id) {
            const bool shown = c.buttons.count(id) != 0;
            EXPECT_EQ(title->m_lpChild[id] != nullptr, shown) << "button " << id;
            const uint32_t under = BackPixel(kPlaces[id - 1].x + 50, kPlaces[id - 1].y + 15);
            if (shown) {
                EXPECT_EQ(title->m_Button[id - 1].m_bEnable, 1) << "button " << id;
                EXPECT_EQ(under, ButtonColour(id, 0)) << "button " << id;
            } else {
                // A closed button must leave the background untouched, not just be missing from
                // the children.
                EXPECT_EQ(under, c.allPicture ? kBg02 : kBg01) << "button " << id;
            }
        }
        // A set's count is 0 or 1, so it can be compared directly with the title's flag for that
        // button.
        EXPECT_EQ(title->m_bCgOpen, int32_t(c.buttons.count(6)));
        EXPECT_EQ(title->m_bMusicOpen, int32_t(c.buttons.count(7)));
        EXPECT_EQ(title->m_bMiniGameOpen, int32_t(c.buttons.count(4)));
        EXPECT_EQ(title->m_bAppreOpen, int32_t(c.buttons.count(9)));
        EXPECT_EQ(title->m_bFashionOpen, int32_t(c.buttons.count(10)));

        EXPECT_EQ(m_data->m_nTitleBgm, c.track);
        EXPECT_EQ(Bgm().track, c.track);
        EXPECT_EQ(Bgm().loop, 1);
        EXPECT_EQ(Bgm().playing, 1);
        // The audio is stopped apart from the title, so that the next case's track has to be
        // started by its own title.
        m_root.SetTask(nullptr, 0);
        m_audio->StopAll();
    }
}

TEST_F(TitleTest, EachButtonPostsItsResultAfterItsMusicCall) {
    struct Case {
        int id;
        // Buttons 1 and 2 post the same result, 16, and are told apart only by the second
        // parameter, 1 or 2.
        int32_t code, r, p;
        bool fades, stops;
    } cases[] = {
        {1, KRE_RESULT, 16, 1, true, true},    {2, KRE_RESULT, 16, 2, true, true},
        {3, KRE_RESULT, 14, 0, false, false},  {4, KRE_RESULT, 20, 4, true, true},
        {5, KRE_QUIT, 0, 0, false, true},      {6, KRE_RESULT, 6, 0, false, false},
        {7, KRE_RESULT, 9, 0, true, true},     {8, KRE_RESULT, 10, 0, false, false},
        {9, KRE_RESULT, 11, 0, false, false},  {10, KRE_RESULT, 12, 0, false, false},
    };
    WriteTone("Sound/click.wav", 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // All five endings open all ten buttons, so each id in the table can be clicked.
        CTitle* title = ShowTitle(Bits({1, 2, 3, 4, 5}));
        ASSERT_EQ(Bgm().track, 47);
        // A sound effect is set going so the test can see that a button which stops the music
        // empties the effect channel too, and that the others leave it alone.
        m_audio->PlaySE("click");
        m_root.events.clear();
        // Other button events change nothing.
        for (int32_t code : {int32_t(KRE_BUTTON_ENTER), int32_t(KRE_BUTTON_LEAVE), int32_t(KRE_BUTTON_DOWN)})
            title->m_Button[c.id - 1].SendEvent(code, 0, 0);
        Frame();
        ASSERT_TRUE(m_root.events.empty());

        const uint32_t before = m_clock.TickCount();
        // The click is only queued here; the title turns it into a result during the next frame.
        title->m_Button[c.id - 1].SendEvent(KRE_BUTTON_CLICK, 0, 0);
        Frame();
        ASSERT_EQ(m_root.events.size(), 1u);
        const KREVENT& e = m_root.events[0];
        EXPECT_EQ(e.nSender, CTitle::kTaskId);
        EXPECT_EQ(e.nCode, c.code);
        EXPECT_EQ(e.nParam1, c.r);
        EXPECT_EQ(e.nParam2, c.p);
        // The fade's wait shows on the fake clock. The upper bound of 2200 ms would catch a second
        // fade or another long wait.
        const uint32_t spent = m_clock.TickCount() - before;
        if (c.fades) {
            EXPECT_GE(spent, 1900u) << "the music fades out first";
            EXPECT_LE(spent, 2200u);
        } else {
            EXPECT_LT(spent, 100u);
        }
        EXPECT_EQ(Bgm().buffer == nullptr, c.stops);
        EXPECT_EQ(m_audio->GetChannel(CAudioManager::CH_SE).buffer == nullptr, c.stops);
        if (!c.stops) {
            EXPECT_EQ(Bgm().track, 47) << "the title music goes on";
        }
        m_root.SetTask(nullptr, 0);
        m_audio->StopAll();
    }
}

// Both titles are shown with no endings, so both want track 43. No StopAll comes between them, and
// an unchanged buffer pointer shows that the second title did not load the track again.
TEST_F(TitleTest, ReturningToTheTitleKeepsItsMusicPlaying) {
    ShowTitle(0);
    const CSoundBuffer* playing = Bgm().buffer;
    ASSERT_NE(playing, nullptr);
    m_root.events.clear();
    MouseAt(300, 300, MsgKind::RButtonUp);
    Frame();
    EXPECT_TRUE(m_root.events.empty()) << "the title has no right-click action";
    ShowTitle(0);
    EXPECT_EQ(Bgm().buffer, playing) << "the same track is left alone";
}

// The cursor reset tells the button under the pointer at once; a click on the end
// button quits.
TEST_F(TitleTest, PointerOverAButtonShowsItsHoverPictureAndTheEndButtonQuits) {
    const int x = kPlaces[4].x + 10, y = kPlaces[4].y + 10;
    // The pointer is placed before the title exists and the message this causes is drained. The
    // hover seen later can then come only from the title's own cursor reset.
    platform::ui::SetCursorPos(x, y);
    PumpMouse();
    m_data->m_System.m_dwEndingBits = 0;
    m_root.SetTask(new CTitle, CTitle::kTaskId);
    while (m_screen->IsEffectRunning()) {
        m_clock.Advance(40);
        Frame();
    }
    Frame();  // OnStart: enables the buttons and resets the cursor
    // The reset message is still in the window queue, so the button keeps its normal picture until
    // the queue is pumped and another frame drawn.
    EXPECT_EQ(WindowPixel(x, y), ButtonColour(5, 0));
    PumpMouse();
    Frame();
    EXPECT_EQ(WindowPixel(x, y), ButtonColour(5, 1)) << "the hover picture";
    // The start button is away from the pointer and must keep its normal picture.
    EXPECT_EQ(WindowPixel(kPlaces[0].x + 10, kPlaces[0].y + 10), ButtonColour(1, 0));
    MouseAt(x, y, MsgKind::LButtonDown);
    Frame();
    EXPECT_EQ(WindowPixel(x, y), ButtonColour(5, 2)) << "the pressed picture";
    // The press only changed the picture; it is the release over the same button that makes the
    // click and posts the quit event.
    MouseAt(x, y, MsgKind::LButtonUp);
    Frame();
    ASSERT_EQ(m_root.events.size(), 1u);
    EXPECT_EQ(m_root.events[0].nCode, KRE_QUIT);
    EXPECT_EQ(Bgm().buffer, nullptr);
}

// The pattern's back result: a right click anywhere posts it; a screen without one
// ignores right clicks. The background helper draws the whole picture at (0, 0).
TEST_F(TitleTest, PatternBackResultAndBackground) {
    // A bare screen that uses nothing but the pattern's helpers, so what is seen here comes from
    // CScreenPattern and not from the title.
    struct Screen : CScreenPattern {
        explicit Screen(bool back) : m_back(back) {}
        int OnCreate() override {
            _LoadBackground(m_Bg, "f_menu_bg02.cgf");
            if (m_back) _SetBackResult(0, 5);
            _StartFadeIn();
            return 1;
        }
        void OnStart() override {}
        bool m_back;
        CGDIGraphic m_Bg;
    };
    for (bool back : {true, false}) {
        m_root.events.clear();
        // The second pass draws the same picture as the first, so the buffer is blacked out to
        // prove that this screen drew it.
        m_screen->m_BackBuffer.Fill(0, 0, 0);
        // The task number 14 comes back as the sender of the posted event.
        m_root.SetTask(new Screen(back), 14);
        EXPECT_EQ(BackPixel(639, 479), kBg02);
        EXPECT_EQ(m_screen->m_nEffect, CScreenPattern::kFadeInEffect);
        // Ends the fade at once, so the next Frame reaches the screen itself and not a transition
        // step.
        m_screen->_FEEnd();
        Frame();
        MouseAt(320, 240, MsgKind::RButtonUp);
        Frame();
        if (back) {
            ASSERT_EQ(m_root.events.size(), 1u);
            EXPECT_EQ(m_root.events[0].nSender, 14);
            EXPECT_EQ(m_root.events[0].nCode, KRE_RESULT);
            EXPECT_EQ(m_root.events[0].nParam1, 0);
            EXPECT_EQ(m_root.events[0].nParam2, 5);
        } else {
            EXPECT_TRUE(m_root.events.empty());
        }
    }
}

// From the logo to the title through the task manager and the factory, without a click.
TEST_F(TitleTest, TheLogoLeadsToTheTitleThroughTheTaskManager) {
    for (bool click : {false, true}) {
        SCOPED_TRACE(click);
        m_screen->_FEEnd();  // the last title's fade-in
        // The factory is global, so creators from elsewhere are dropped and only the logo and the
        // title can be made.
        GetTaskFactory().Clear();
        CLogo::Register();
        CTitle::Register();
        WriteTone("Sound/logo.wav", 1000);
        auto manager = std::make_unique<CKRTaskManager>();
        manager->Create(640, 480, 0);
        ASSERT_NE(dynamic_cast<CLogo*>(manager->m_lpTask), nullptr);
        EXPECT_EQ(manager->m_lpTask->m_nIndex, CLogo::kTaskId);
        int frames = 0;
        // At 16 ms a frame the limit is 32000 ms of fake time, well past the logo's 9000 ms.
        for (; frames < 2000 && !dynamic_cast<CTitle*>(manager->m_lpTask); ++frames) {
            m_clock.Advance(16);
            if (click && frames == 10) manager->DispatchMouse(MsgKind::LButtonUp, 0, platform::ui::MakePointParam(5, 5));
            // A transition holds the manager back: only the effect is stepped, and the pass still
            // counts as a frame.
            if (m_screen->IsEffectRunning()) {
                m_screen->RunEffect();
                continue;
            }
            manager->Run();
            m_screen->Present();
        }
        ASSERT_NE(dynamic_cast<CTitle*>(manager->m_lpTask), nullptr);
        EXPECT_EQ(manager->m_lpTask->m_nIndex, CTitle::kTaskId);
        EXPECT_EQ(m_data->m_nLastSender, CLogo::kTaskId);
        if (click) {
            // The click goes in at frame 10, so the title must be there within ten frames of it.
            // Without a click at least 563 frames are needed, since 563 x 16 is 9008.
            EXPECT_LT(frames, 20);
        } else {
            EXPECT_GE(uint32_t(frames) * 16, 9000u);
        }
        manager->Exit();
        GetTaskFactory().Clear();
    }
}

// Two buttons clicked in one loop turn post two results; the first changes the
// screen, and the second, queued by the title that is gone, must not act too.
TEST_F(TitleTest, OnlyTheFirstOfTwoResultsInOneTurnChangesTheScreen) {
    // An empty group is enough for the target screens, as only their number and how often they are
    // made matter.
    struct Stand : CKRTaskGroup {};
    int made[2] = {0, 0};
    GetTaskFactory().Clear();
    CTitle::Register();
    for (int k = 0; k < 2; ++k)
        GetTaskFactory().Register(krs::Game::Extended, k == 0 ? KRT_CG_CHARA : KRT_RECALL,
                                  [&made, k](int32_t) -> CKRTaskGroup* {
                                      // The counters are captured by reference and k by value, so
                                      // each creator keeps its own index after the loop has ended.
                                      ++made[k];
                                      return new Stand;
                                  });
    struct Case {
        int first, second;  // button ids: gallery (6) and recall (8), in either order
        int32_t screen;
    } cases[] = {{6, 8, KRT_CG_CHARA}, {8, 6, KRT_RECALL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        made[0] = made[1] = 0;
        m_data->m_System.m_dwEndingBits = Bits({1, 2, 3, 4, 5});
        // Page 3 is a value that a reset would change: going to the gallery sets it to 0, while
        // going to recall must leave it at 3.
        m_data->m_nCgPage = 3;
        auto manager = std::make_unique<CKRTaskManager>();
        manager->Create(640, 480, 0);  // the logo is not registered: no screen yet
        ASSERT_TRUE(manager->_ChangeTask(KRT_TITLE, KREND_NONE));
        auto* title = dynamic_cast<CTitle*>(manager->m_lpTask);
        ASSERT_NE(title, nullptr);
        // Only the effect is stepped here, so the title has not started yet and gets its first
        // frame from the manager's Run below.
        for (int i = 0; i < 100 && m_screen->IsEffectRunning(); ++i) {
            m_clock.Advance(40);
            m_screen->RunEffect();
        }
        manager->Run();  // OnStart
        // Both clicks are queued before the manager runs again, which puts both results into the
        // same turn.
        title->m_Button[c.first - 1].SendEvent(KRE_BUTTON_CLICK, 0, 0);
        title->m_Button[c.second - 1].SendEvent(KRE_BUTTON_CLICK, 0, 0);
        manager->Run();  // the title posts both results, the manager acts on them
        EXPECT_EQ(manager->m_lpTask->m_nIndex, c.screen);
        // The sum would be 2 if the second result had also built a screen, even one that was
        // replaced straight away.
        EXPECT_EQ(made[0] + made[1], 1) << "one screen made";
        EXPECT_EQ(m_data->m_nCgPage, c.screen == KRT_CG_CHARA ? 0 : 3) << "only the first row's effects";
        manager->Run();
        EXPECT_EQ(manager->m_lpTask->m_nIndex, c.screen) << "nothing left to act on";
        manager->Exit();
        m_audio->StopAll();
    }
    // The creators refer to the local counters, so they must leave the global factory before this
    // test returns.
    GetTaskFactory().Clear();
}

}  // namespace
