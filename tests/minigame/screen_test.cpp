// The play screen in the frame harness with the fake clock: the step paths, the
// result screen held over frames, the device-dependent front, sounds, the stage guard,
// the reload on a display switch, and what is drawn without some pictures.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "engine/audio/SoundBuffer.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIScreenManager.h"
#include "minigame/MiniGame.h"
#include "platform/files.h"
#include "platform/ui/events.h"
#include "tests/title/title_fixture.h"

namespace {

namespace ui = platform::ui;

// The test pictures are flat fills in colours that differ from each other, so a single pixel read
// back tells which picture was drawn there.
constexpr uint32_t kBackground = 0x204060;
constexpr uint32_t kBanner = 0xE0E020;
constexpr uint32_t kCursor = 0x00C000;
constexpr uint32_t kArrowUp = 0xC00000;
// Gives each digit picture its own colour: digit 1 becomes 0x2020A0 and digit 5 becomes 0x6060E0,
// so a sampled pixel also proves which digit stands at that place.
uint32_t DigitColour(int d) { return 0x101010u * uint32_t(d + 1) + 0x000080u; }

// Replaces the real pointer position with a field, so a test decides which board cell lies under
// the cursor in each frame.
class TestMiniGame : public CMiniGame {
public:
    ui::Point pointer{0, 0};
    ui::Point _PointerPos() const override { return pointer; }
};

class MiniGameScreenTest : public titletest::SequenceFixture {
protected:
    // Save2 must exist because the screen writes Selv_fun.sav there when it is released. The high
    // scores start as 500, 400, 300, 200, 100, so a score of 777 would have to enter at the top.
    void SetUp() override {
        SequenceFixture::SetUp();
        std::filesystem::create_directories("Save2");
        for (int i = 0; i < 5; ++i) m_data->m_System.m_nHighScore[i] = 100 * (5 - i);
    }
    // The archive holds its names in lower case, as the sample builder writes them.
    void Pic(std::string name, const krw::Picture& pic) {
        // The cast to unsigned char matters where char is signed: std::tolower is undefined for
        // negative values other than EOF.
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        AddPicture(name, pic);
    }
    // Adds the full picture set and binds the archive last, once every name is in it. The flags
    // leave out the background or the cursor mask, and the height applies to all four banners.
    void Pictures(bool background = true, bool cursorMask = true, int bannerHeight = 96) {
        if (background) Pic("mgStage01.cgf", screentest::SolidPicture(640, 480, kBackground));
        for (const char* b : {"mg_ready.cgf", "mg_go.cgf", "mg_clear.cgf", "mg_timeover.cgf"})
            Pic(b, screentest::SolidPicture(320, bannerHeight, kBanner, 255));
        Pic("mgCursor.cgf", screentest::SolidPicture(48, 48, kCursor));
        if (cursorMask) Pic("mgCursorm.cgf", screentest::SolidPicture(48, 48, 0x000000));  // opaque
        Pic("mgMiniArrowUp.cgf", screentest::SolidPicture(32, 32, kArrowUp));
        Pic("mgArrowUp.cgf", screentest::SolidPicture(48, 48, kArrowUp));
        Pic("mgArrowRight.cgf", screentest::SolidPicture(48, 48, 0x0000C0));
        for (int d = 0; d <= 9; ++d)
            Pic("mg_rank_num" + std::to_string(d) + "l.cgf", screentest::SolidPicture(32, 48, DigitColour(d), 255));
        BindArchive();
    }
    // Sets the mode before the screen is created, then runs frames until it reports that it has
    // started. The wait is capped at 400 frames of 5 ms, 2 s on the fake clock. Tests use the
    // returned pointer but do not delete it; a later Start simply sets another task.
    TestMiniGame* Start(int mode, int taskId = CMiniGame::kStageTaskId) {
        m_data->m_nMiniGameMode = mode;
        auto* game = new TestMiniGame;
        m_root.SetTask(game, taskId);
        for (int i = 0; i < 400 && !game->m_bStarted; ++i) {
            Frame();
            m_clock.Advance(5);
        }
        return game;
    }
    // Frames of 16 ms until the screen reaches a step (or the frames run out).
    bool RunTo(TestMiniGame* g, int step, int frames = 5000) {
        // The comparison is "at least", not "equal", so a step that is passed within one frame
        // cannot be missed. The default 5000 frames allow 80 s of fake time.
        for (int i = 0; i < frames && g->m_nStep < step; ++i) {
            Frame();
            m_clock.Advance(16);
        }
        return g->m_nStep >= step;
    }
    // Filters every result posted since the event list was last cleared, so a test that plays
    // several games must clear m_root.events between them.
    std::vector<KREVENT> Results() const {
        std::vector<KREVENT> r;
        for (const KREVENT& e : m_root.events)
            if (e.nCode == KRE_RESULT) r.push_back(e);
        return r;
    }
    // Reads the plain front copy, whose rows are 640 pixels wide. The mask drops the top byte,
    // leaving a value comparable with the colour constants.
    uint32_t FrontPixel(int x, int y) const {
        return m_screen->m_FrontCopy.m_lpBits[size_t(y) * 640 + size_t(x)] & 0xFFFFFFu;
    }
    // The stride is in bytes and the pixels are 32 bits, hence the division by 4 before it is used
    // as a row length.
    static uint32_t DdbPixel(const CGDIDdb& d, int x, int y) {
        const auto* bits = reinterpret_cast<const uint32_t*>(platform::gfx::BitmapData(d.m_hBitmap));
        return bits[size_t(y) * size_t(platform::gfx::BitmapStride(d.m_hBitmap) / 4) + size_t(x)] & 0xFFFFFFu;
    }
};

// One way through the steps: how play is ended, which screens must be seen on the way, and the
// expected result. The mode is also expected back as the second event parameter.
struct PathCase {
    int mode;
    bool clear;  // the gate taken rather than the time run out
    bool clearBanner, timeOverBanner, scoreScreen, bestFive;
    int result;
};

TEST_F(MiniGameScreenTest, StepPaths) {
    const PathCase cases[] = {
        {1, true, true, false, true, false, 1},
        {1, false, false, true, false, false, 0},
        {8, false, true, false, true, true, 0},
    };
    Pictures();
    for (const PathCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.clear ? " cleared" : " time out"));
        // Without this the results of the previous case would still be listed and the frame loop
        // below would end before its first frame.
        m_root.events.clear();
        for (int i = 0; i < 5; ++i) m_data->m_System.m_nHighScore[i] = 100 * (5 - i);
        TestMiniGame* g = Start(c.mode, c.mode == 8 ? CMiniGame::kFreeTaskId : CMiniGame::kStageTaskId);
        ASSERT_TRUE(RunTo(g, 3));
        // Step 3 is play, the part in which the front is the device-dependent one; from step 5 on
        // it must be off again.
        EXPECT_EQ(m_screen->m_bDdbFront, 1);
        g->m_Board.m_nLimit = 0;  // no walkers: the score is as set plus the time bonus
        g->m_Board.m_nScore = 777;
        if (c.clear) {
            // Clears the stage without walkers: all gates are marked, and Removal takes them off
            // the list, which leaves no gate to fill.
            for (const auto& o : g->m_Board.Objects())
                if (o->nType == MGO_GATE) o->bRemove = 1;
            g->m_Board.Removal();
            g->m_Board.m_nTime = 61;
        } else {
            g->m_Board.m_nTime = 5;
        }
        // The flags are sampled before each frame, so a banner or score screen counts only if it
        // is still up between two frames.
        bool clearBanner = false, timeOver = false, score = false;
        for (int i = 0; i < 3000 && Results().empty(); ++i) {
            if (g->m_nStep == 4 && g->m_nPhase != 0) clearBanner = true;
            if (g->m_nStep == 5 && g->m_nPhase != 0) timeOver = true;
            if (g->m_nStep == 6 && g->m_nResultPhase == 1) score = true;
            if (g->m_nStep >= 5) { EXPECT_EQ(m_screen->m_bDdbFront, 0); }
            Frame();
            m_clock.Advance(16);
        }
        EXPECT_EQ(clearBanner, c.clearBanner);
        EXPECT_EQ(timeOver, c.timeOverBanner);
        EXPECT_EQ(score, c.scoreScreen);
        const auto results = Results();
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(results[0].nParam1, c.result);
        EXPECT_EQ(results[0].nParam2, c.mode);
        // The remaining 61 ticks are worth 1000 for the full second and 10 for the hundredth,
        // giving 1787.
        if (c.mode == 1 && c.clear) { EXPECT_EQ(g->m_Board.m_nScore, 777 + 1010); }  // 61 ticks: 1 s, 1 hundredth
        if (c.bestFive) {
            EXPECT_EQ(m_data->m_System.m_nHighScore[0], 777);  // the free game ends by time: no bonus
            EXPECT_EQ(m_data->m_System.m_nHighScore[1], 500);
        } else {
            // Both stage cases end with more than 500 points, 1787 and 777, yet the table stays as
            // it was: only the free game enters it.
            EXPECT_EQ(m_data->m_System.m_nHighScore[0], 500);
        }
        // Posted again each frame until the manager replaces the screen.
        Frame();
        EXPECT_GT(Results().size(), results.size());
    }
}

// The sepia score stays on screen for 3000 ms across frames before the white fill.
TEST_F(MiniGameScreenTest, ScoreScreenHeldOverFrames) {
    Pictures();
    TestMiniGame* g = Start(8, CMiniGame::kFreeTaskId);
    ASSERT_TRUE(RunTo(g, 3));
    g->m_Board.m_nLimit = 0;
    g->m_Board.m_nScore = 12345;
    g->m_Board.m_nTime = 2;
    // The second condition ends the loop if the score screen is skipped, so the assertion after it
    // reports the failure instead of the test hanging.
    while (g->m_nResultPhase == 0 && g->m_nStep < 7) {
        Frame();
        m_clock.Advance(16);
    }
    ASSERT_EQ(g->m_nStep, 6);
    const int n = 5;  // "12345"
    // Digits advance by 45 pixels and the row is centred: x0 = (640 - 225) / 2 = 207 and y0 = 206.
    // The last digit is therefore sampled at (397, 216).
    const int x0 = (640 - 45 * n) / 2, y0 = (480 - 67) / 2;
    const uint32_t started = m_clock.TickCount();
    // Both times count from the same start, so the second round carries on from 800 ms rather than
    // waiting another 2900.
    for (int ms : {800, 2900}) {  // after the half-second cross-fade, and just before the fill
        while (m_clock.TickCount() - started < uint32_t(ms)) {
            Frame();
            m_clock.Advance(10);
        }
        SCOPED_TRACE(ms);
        EXPECT_EQ(WindowPixel(x0 + 10, y0 + 10), DigitColour(1));
        EXPECT_EQ(WindowPixel(x0 + 4 * 45 + 10, y0 + 10), DigitColour(5));
        const uint32_t bg = WindowPixel(600, 300);
        EXPECT_NE(bg, 0xFFFFFFu);
        EXPECT_NE(bg, kBackground);  // sepia
        // The plain background has less red (0x20) than blue (0x60), so this fails unless the
        // picture was really toned.
        EXPECT_GE(screentest::Red(bg), screentest::Blue(bg));
    }
    for (int i = 0; i < 400 && Results().empty(); ++i) {
        Frame();
        m_clock.Advance(10);
    }
    ASSERT_FALSE(Results().empty());
    // Lets a running screen effect finish, so the pixel is read from the completed white fill and
    // not from a blend.
    for (int i = 0; i < 100 && m_screen->IsEffectRunning(); ++i) Frame();
    EXPECT_EQ(WindowPixel(x0 + 10, y0 + 10), 0xFFFFFFu);
    EXPECT_EQ(m_data->m_System.m_nHighScore[0], 12345);
}

TEST_F(MiniGameScreenTest, BannerDropsInAndFallsOut) {
    Pictures();
    TestMiniGame* g = Start(1);
    for (int i = 0; i < 400 && !(g->m_nStep == 1 && g->m_nPhase == 1); ++i) {
        Frame();
        m_clock.Advance(5);
    }
    ASSERT_EQ(g->m_nPhase, 1);
    EXPECT_EQ(g->m_nDropIn, 15);
    EXPECT_EQ(g->m_nDropOut, 15);
    // Frames 50 ms apart show the banner's lower edge further down each time.
    std::vector<int> bottoms;
    for (int shot = 0; shot < 6; ++shot) {
        m_clock.Advance(50);
        Frame();
        // Scans one column downwards and keeps the last banner pixel. A shot with no banner in
        // that column leaves -1 and is not counted.
        int bottom = -1;
        for (int y = 0; y < 480; ++y)
            if (WindowPixel(320, y) == kBanner) bottom = y;
        if (bottom >= 0) bottoms.push_back(bottom);
    }
    ASSERT_GE(bottoms.size(), 3u);
    for (size_t i = 1; i < bottoms.size(); ++i) EXPECT_GT(bottoms[i], bottoms[i - 1]);
    ASSERT_TRUE(RunTo(g, 3, 400));
    // Two banners of about 2.1 s each after the opening effect.
    EXPECT_LT(m_clock.TickCount() - 100000, 6000u);
}

TEST_F(MiniGameScreenTest, TallBannersStayInBounds) {
    for (int height : {1500, 2000}) {
        Pictures(true, true, height);
        TestMiniGame* g = Start(1);
        for (int i = 0; i < 400 && !(g->m_nStep == 1 && g->m_nPhase == 1); ++i) {
            Frame();
            m_clock.Advance(5);
        }
        // Both heights settle at 29, against 15 for the 96-pixel banner. Running on to play then
        // exercises the drawing of pictures far taller than the 480-line screen.
        EXPECT_EQ(g->m_nDropIn, 29) << height;
        EXPECT_EQ(g->m_nDropOut, 29) << height;
        ASSERT_TRUE(RunTo(g, 3, 2000)) << height;
    }
}

TEST_F(MiniGameScreenTest, NoPicturesAtAll) {
    // Binds an archive with nothing added to it: the steps must still advance and the time run out
    // with result 0.
    BindArchive();
    TestMiniGame* g = Start(1);
    ASSERT_TRUE(RunTo(g, 3, 2000));
    g->m_Board.m_nTime = 3;
    for (int i = 0; i < 1000 && Results().empty(); ++i) {
        Frame();
        m_clock.Advance(16);
    }
    ASSERT_FALSE(Results().empty());
    EXPECT_EQ(Results()[0].nParam1, 0);
}

TEST_F(MiniGameScreenTest, DdbFrontHoldsTheLastFrame) {
    Pictures();
    TestMiniGame* g = Start(1);
    ASSERT_TRUE(RunTo(g, 3));
    EXPECT_EQ(m_screen->m_bDdbFront, 1);
    // The board starts at (8, 40) with cells of 48 pixels, so this is cell (3, 3), at (157, 189).
    // The checks read the cursor picture 10 pixels into that cell.
    g->pointer = {8 + 48 * 3 + 5, 40 + 48 * 3 + 5};
    for (int i = 0; i < 10; ++i) {
        Frame();
        m_clock.Advance(8);
    }
    // A frame without a tick copies the work surface into the presented image.
    EXPECT_EQ(DdbPixel(m_screen->m_Ddb, 8 + 48 * 3 + 10, 40 + 48 * 3 + 10), kCursor);
    EXPECT_EQ(WindowPixel(8 + 48 * 3 + 10, 40 + 48 * 3 + 10), kCursor);
    const auto file = std::filesystem::path("Save2") / "Selv_fun.sav";
    // Removed first, so that finding the file afterwards proves the exit wrote it.
    std::filesystem::remove(file);
    m_root.Exit();  // released mid-play
    EXPECT_EQ(m_screen->m_bDdbFront, 0);
    // With the device-dependent front switched off, the plain front copy must hold the last image
    // shown, cursor included.
    EXPECT_EQ(FrontPixel(8 + 48 * 3 + 10, 40 + 48 * 3 + 10), kCursor);
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(MiniGameScreenTest, InputLaysArrowsDuringPlay) {
    Pictures();
    TestMiniGame* g = Start(1);
    ASSERT_TRUE(RunTo(g, 3));
    g->m_Board.m_nLimit = 0;
    // The first click picks the up arrow from the toolbar, the second lays it at the centre of
    // cell (6, 6). The key below needs no picking: it lays its arrow in the cell under the
    // pointer.
    MouseAt(20, 16, ui::MsgKind::LButtonUp);
    MouseAt(8 + 48 * 6 + 24, 40 + 48 * 6 + 24, ui::MsgKind::LButtonUp);
    EXPECT_EQ(g->m_Board.Cell(6, 6), MGC_ARROW + MGD_UP);
    g->pointer = {8 + 48 * 1 + 24, 40 + 48 * 1 + 24};
    m_root.DispatchKey(ui::MsgKind::KeyUp, ui::kVkRight, ui::kKeyPrevDown | ui::kKeyReleased);
    EXPECT_EQ(g->m_Board.Cell(1, 1), MGC_ARROW + MGD_RIGHT);
    g->pointer = {8 + 48 * 12 + 24, 40 + 48 * 8 + 24};  // the cursor marker out of the way
    for (int i = 0; i < 4; ++i) {
        Frame();
        m_clock.Advance(16);
    }
    EXPECT_EQ(WindowPixel(8 + 48 * 6 + 30, 40 + 48 * 6 + 30), kArrowUp);
    EXPECT_EQ(WindowPixel(8 + 48 * 1 + 40, 40 + 48 * 1 + 40), 0x0000C0u);
    EXPECT_EQ(WindowPixel(8 + 10, 10), kArrowUp);  // the toolbar's up arrow
    // The same key over an arrow of its own direction takes the arrow away again.
    g->pointer = {8 + 48 * 1 + 24, 40 + 48 * 1 + 24};
    m_root.DispatchKey(ui::MsgKind::KeyUp, ui::kVkRight, ui::kKeyPrevDown | ui::kKeyReleased);
    EXPECT_EQ(g->m_Board.Cell(1, 1), MGC_EMPTY);
}

TEST_F(MiniGameScreenTest, StageGuard) {
    Pictures();
    // Modes outside 1 to 8 fall back to stage 1, recognised by its eight blocks.
    for (int mode : {0, 9, -1}) {
        TestMiniGame* g = Start(mode);
        EXPECT_EQ(g->m_Board.m_nStage, 1) << mode;
        EXPECT_EQ(g->m_Board.Count(MGO_BLOCK), 8) << mode;
        EXPECT_FALSE(g->IsFreeGame());
    }
    TestMiniGame* g = Start(8, CMiniGame::kStageTaskId);  // keeps the free game's rules
    EXPECT_TRUE(g->IsFreeGame());
    // At 60 ticks a second, 18000 ticks are five minutes.
    EXPECT_EQ(g->m_Board.m_nTime, 18000);
}

TEST_F(MiniGameScreenTest, DisplaySwitchReloadsTheSameSet) {
    Pictures();
    TestMiniGame* g = Start(8, CMiniGame::kFreeTaskId);
    ASSERT_TRUE(RunTo(g, 3));
    // The set in play is noted before the switch, because a reload that chose afresh could change
    // the board under the player.
    const int set = g->m_Board.m_nSet;
    g->PostEvent({0, KRE_SCREEN_MODE, 0, 0});
    Frame();
    EXPECT_EQ(g->m_Board.m_nSet, set);
    // An assertion, not an expectation: the pixel read below would go through this bitmap.
    ASSERT_NE(g->m_Work.m_hBitmap, nullptr);
    for (int i = 0; i < 3; ++i) {
        Frame();
        m_clock.Advance(16);
    }
    EXPECT_EQ(DdbPixel(g->m_Work, 400, 150), kBackground);
}

TEST_F(MiniGameScreenTest, MissingBackgroundAndMaskDrawnSoundly) {
    Pictures(false, false);
    TestMiniGame* g = Start(1);
    ASSERT_TRUE(RunTo(g, 3));
    g->pointer = {8 + 48 * 2 + 5, 40 + 48 * 1 + 5};
    g->m_Board.m_nLimit = 0;
    for (int i = 0; i < 4; ++i) {
        Frame();
        m_clock.Advance(16);
    }
    // No background: black, not the last frame's trail; a cursor without its mask opaque.
    EXPECT_EQ(DdbPixel(g->m_Work, 8 + 48 * 2 + 10, 40 + 48 * 1 + 10), kCursor);
    // Moves the cursor from cell (2, 1) to (9, 6), so the cell it left shows whether the surface
    // is wiped between frames.
    g->pointer = {8 + 48 * 9 + 5, 40 + 48 * 6 + 5};
    for (int i = 0; i < 4; ++i) {
        Frame();
        m_clock.Advance(16);
    }
    EXPECT_EQ(DdbPixel(g->m_Work, 8 + 48 * 2 + 10, 40 + 48 * 1 + 10), 0u);
    EXPECT_EQ(DdbPixel(g->m_Work, 8 + 48 * 9 + 10, 40 + 48 * 6 + 10), kCursor);
}

TEST_F(MiniGameScreenTest, SoundsOneATickAndOnlyWhenEnabled) {
    Pictures();
    WriteTone("Sound2/o001.wav", 1000);  // the others are missing
    for (bool on : {true, false}) {
        m_data->m_System.m_bySeOn = on;
        TestMiniGame* g = Start(1);
        EXPECT_NE(g->m_lpSound[MGS_ENTRY], nullptr);
        EXPECT_EQ(g->m_lpSound[MGS_CHAIN], nullptr);
        ASSERT_TRUE(RunTo(g, 3));
        // These two sounds have no buffer, so their flags must be cleared without anything being
        // played.
        g->m_Board.m_bSound[MGS_CHAIN] = g->m_Board.m_bSound[MGS_LOST] = 1;
        bool played = false;
        for (int i = 0; i < 6; ++i) {
            Frame();
            m_clock.Advance(16);
            if (g->m_lpSound[MGS_ENTRY]->IsPlaying()) played = true;
        }
        EXPECT_EQ(played, on);
        // The flags are used up even with sound off; otherwise old sounds would pile up until it
        // was switched on.
        EXPECT_FALSE(g->m_Board.m_bSound[MGS_ENTRY]);
        EXPECT_FALSE(g->m_Board.m_bSound[MGS_CHAIN]);
        EXPECT_FALSE(g->m_Board.m_bSound[MGS_LOST]);
    }
}

}  // namespace
