// Presentation by dirty rectangle, direct drawing, and the switch to full screen
// with its retries and fall-back.
#include <gtest/gtest.h>

#include "engine/data/GameData.h"
#include "platform/ui/display.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/window.h"
#include "tests/screen/screen_fixture.h"

namespace screentest {
namespace {

using platform::ui::DisplayPath;

// Checks how the screen manager moves pixels to the headless window and in and out of full screen.
// Draw writes to the back buffer and widens one dirty rectangle with inclusive edges; Present then
// copies that rectangle to the window and to the front copy and clears it. DrawDirect and Paint
// reach the window without that path. The full-screen tests build on the same fixture and watch
// the counted display calls, the fake clock and the window style. The base set-up must run before
// MakeScreen, and the manager is released before the base tear-down.
class ScreenManagerTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        m_red.Create(100, 100);
        m_red.Fill(255, 0, 0);
        m_sm = MakeScreen();
        // Drops the calls recorded during set-up, so PresentCount in a test counts that test's
        // presentations alone.
        platform::ui::headless::ClearCalls();
    }
    void TearDown() override {
        m_sm.reset();
        ScreenFixture::TearDown();
    }
    CGDIGraphic m_red;
    std::unique_ptr<CGDIScreenManager> m_sm;
};

TEST_F(ScreenManagerTest, CreateRefusesSmallScreensAndStartsWhite) {
    CGDIScreenManager small;
    // Each call is one pixel short in one direction only, so the width and height limits are
    // checked separately.
    EXPECT_EQ(small.Create(nullptr, nullptr, 639, 480), 0);
    EXPECT_EQ(small.Create(nullptr, nullptr, 640, 479), 0);
    // A refused Create leaves the back buffer unallocated.
    EXPECT_EQ(small.m_BackBuffer.m_lpBits, nullptr);
    EXPECT_EQ(m_sm->m_BackBuffer.m_lpBits[0] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(m_sm->m_FrontCopy.m_lpBits[640 * 480 - 1] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ScreenManagerTest, DrawsUniteIntoOneDirtyRectangle) {
    m_sm->Draw(0, 0, &m_red, 0, 0, 99, 99);
    // The right edge is 500 + 139 = 639 and the bottom 400 + 79 = 479. The source rectangle
    // reaches past the 100 x 100 picture, so the dirty rectangle follows the size asked for, not
    // the picture's.
    m_sm->Draw(500, 400, &m_red, 0, 0, 139, 79);
    EXPECT_EQ(m_sm->m_bDirty, 1);
    EXPECT_EQ(m_sm->m_rcDirty.left, 0);
    EXPECT_EQ(m_sm->m_rcDirty.top, 0);
    EXPECT_EQ(m_sm->m_rcDirty.right, 639);
    EXPECT_EQ(m_sm->m_rcDirty.bottom, 479);
    m_sm->Present();
    EXPECT_EQ(PresentCount(), 1);
    // Inclusive edges 0 to 639 and 0 to 479 make a width of 640 and a height of 480.
    EXPECT_TRUE(platform::ui::headless::Called("Present 0,0 640x480"));
    EXPECT_EQ(m_sm->m_bDirty, 0);
    EXPECT_EQ(m_sm->m_rcDirty.right, 0);
    EXPECT_EQ(WindowPixel(50, 50), 0xFF0000u);
    // This point lies inside the united rectangle but in neither draw, so it shows the back
    // buffer's initial white.
    EXPECT_EQ(WindowPixel(300, 200), 0xFFFFFFu);
    EXPECT_EQ(m_sm->m_FrontCopy.m_lpBits[50 * 640 + 50] & 0xFFFFFF, 0xFF0000u);
}

TEST_F(ScreenManagerTest, DirtyRectangleIsClampedToTheScreen) {
    struct Case { int x, y; int r, b; int wantL, wantT, wantR, wantB; };
    // The wanted edges are position plus source edge, cut to 0..639 and 0..479: -30 + 99 = 69
    // stays, while 620 + 99 = 719 becomes 639.
    const Case cases[] = {
        {600, 0, 99, 99, 600, 0, 639, 99},    // past the right edge
        {-30, -40, 99, 99, 0, 0, 69, 59},     // above and left of the screen
        {620, 470, 99, 99, 620, 470, 639, 479},
    };
    for (const Case& c : cases) {
        // With the flag at 0 the next draw starts a fresh rectangle. Otherwise the second case
        // would unite with the first and end at 639 instead of 69.
        m_sm->m_bDirty = 0;
        m_sm->Draw(c.x, c.y, &m_red, 0, 0, c.r, c.b);
        EXPECT_EQ(m_sm->m_rcDirty.left, c.wantL);
        EXPECT_EQ(m_sm->m_rcDirty.top, c.wantT);
        EXPECT_EQ(m_sm->m_rcDirty.right, c.wantR);
        EXPECT_EQ(m_sm->m_rcDirty.bottom, c.wantB);
    }
}

TEST_F(ScreenManagerTest, AFrameWithoutDrawingPresentsNothing) {
    const uint32_t before = WindowPixel(0, 0);
    m_sm->m_BackBuffer.Fill(0, 255, 0);  // drawn behind the manager's back: not dirty
    m_sm->Present();
    EXPECT_EQ(PresentCount(), 0);
    EXPECT_EQ(WindowPixel(0, 0), before);  // the window keeps what it had
}

TEST_F(ScreenManagerTest, WithoutAWindowTheDirtyRectangleWaits) {
    m_sm->Draw(10, 10, &m_red, 0, 0, 9, 9);
    platform::ui::DestroyMainWindow();
    m_sm->Present();
    // With no window to show it, the rectangle stays pending (10 + 9 = 19) and the front copy
    // stays white, so it does not claim pixels that were never shown.
    EXPECT_EQ(m_sm->m_bDirty, 1);
    EXPECT_EQ(m_sm->m_rcDirty.right, 19);
    EXPECT_EQ(m_sm->m_FrontCopy.m_lpBits[10 * 640 + 10] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ScreenManagerTest, DrawDirectBypassesTheBackBuffer) {
    m_sm->DrawDirect(20, 30, &m_red, 0, 0, 9, 9);
    EXPECT_EQ(m_sm->m_bDirty, 0);
    EXPECT_EQ(WindowPixel(25, 35), 0xFF0000u);
    // The front copy follows the window, so a later Paint would repeat the direct drawing; the
    // back buffer keeps its white and nothing becomes dirty.
    EXPECT_EQ(m_sm->m_FrontCopy.m_lpBits[35 * 640 + 25] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(m_sm->m_BackBuffer.m_lpBits[35 * 640 + 25] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ScreenManagerTest, PaintCopiesFromTheFrontCopyOrTheDeviceSurface) {
    m_sm->m_FrontCopy.Fill(0, 0, 255);
    const uint32_t outside = WindowPixel(25, 25);
    platform::ui::Rect rc{10, 10, 20, 20};  // right and bottom exclusive
    m_sm->Paint(&rc);
    EXPECT_EQ(WindowPixel(15, 15), 0x0000FFu);
    // Column and row 19 are the last ones painted, and 20 keeps the old pixel. This rectangle is
    // exclusive, unlike the manager's inclusive m_rcDirty.
    EXPECT_EQ(WindowPixel(19, 19), 0x0000FFu);
    EXPECT_EQ(WindowPixel(20, 20), outside);
    m_sm->m_Ddb.Fill(0, 255, 0);
    // The flag selects the device surface as Paint's source in place of the front copy; the null
    // rectangle then repaints the whole screen.
    m_sm->m_bDdbFront = 1;
    m_sm->Paint(nullptr);
    EXPECT_EQ(WindowPixel(300, 300), 0x00FF00u);
}

// ---- full screen ----

class FullScreenTest : public ScreenManagerTest {
protected:
    void SetUp() override {
        ScreenManagerTest::SetUp();
        // Injected failures and call counts belong to the display layer, not to the manager, so
        // they are reset for each test.
        platform::ui::InjectDisplayFailures(DisplayPath::ChangeSettings, 0);
        platform::ui::InjectDisplayFailures(DisplayPath::SetMode, 0);
        platform::ui::ResetDisplayCallCounts();
        m_savedDirectDraw = GetGameData()->m_System.m_byUseDirectDraw;
    }
    void TearDown() override {
        // The setting lives in the shared game data and would otherwise carry over into later
        // tests. Failures are cleared before the manager is released, so a mode change on its way
        // out meets none.
        GetGameData()->m_System.m_byUseDirectDraw = m_savedDirectDraw;
        platform::ui::InjectDisplayFailures(DisplayPath::ChangeSettings, 0);
        platform::ui::InjectDisplayFailures(DisplayPath::SetMode, 0);
        ScreenManagerTest::TearDown();
    }
    uint8_t m_savedDirectDraw = 0;
};

TEST_F(FullScreenTest, SwitchesThroughTheDisplaySettingsAndRestylesTheWindow) {
    const uint32_t t0 = m_clock.TickCount();
    EXPECT_EQ(m_sm->SetFullScreen(1), 1);
    EXPECT_EQ(m_sm->m_bFullScreen, 1);
    EXPECT_EQ(m_sm->m_bWindowStyle, 0);
    EXPECT_EQ(platform::ui::DisplayCallCount(DisplayPath::ChangeSettings), 1);
    EXPECT_EQ(platform::ui::DisplayCallCount(DisplayPath::SetMode), 0);
    EXPECT_EQ(m_clock.TickCount() - t0, 0u);  // one try; no pause after a success
    EXPECT_FALSE(platform::ui::IsWindowStyleWindowed());
    EXPECT_EQ(m_sm->SetFullScreen(0), 1);
    EXPECT_EQ(m_sm->m_bFullScreen, 0);
    EXPECT_TRUE(platform::ui::IsWindowStyleWindowed());
}

TEST_F(FullScreenTest, FiveTriesQuarterOfASecondApartThenGivesUp) {
    // A count of -1 makes the tries fail without end, where a positive count fails that many
    // times.
    platform::ui::InjectDisplayFailures(DisplayPath::ChangeSettings, -1);
    const uint32_t t0 = m_clock.TickCount();
    EXPECT_EQ(m_sm->SetFullScreen(1), 0);
    EXPECT_EQ(platform::ui::DisplayCallCount(DisplayPath::ChangeSettings), 5);
    // Five pauses of 250 ms make 1250, so the pause also follows the fifth failure and not just
    // the gaps between tries.
    EXPECT_EQ(m_clock.TickCount() - t0, 1250u);
    EXPECT_EQ(m_sm->m_bFullScreen, 0);
    EXPECT_EQ(m_sm->m_bWindowStyle, 1);
}

TEST_F(FullScreenTest, TheFifthTryCanStillSucceed) {
    platform::ui::InjectDisplayFailures(DisplayPath::ChangeSettings, 4);
    EXPECT_EQ(m_sm->SetFullScreen(1), 1);
    EXPECT_EQ(platform::ui::DisplayCallCount(DisplayPath::ChangeSettings), 5);
    EXPECT_EQ(m_sm->m_bFullScreen, 1);
}

TEST_F(FullScreenTest, DriverPathOnlyWhenTheSettingAsksAndFallsBackForGood) {
    GetGameData()->m_System.m_byUseDirectDraw = 0;
    EXPECT_EQ(m_sm->SetFullScreen(1), 1);
    EXPECT_EQ(platform::ui::DisplayCallCount(DisplayPath::SetMode), 0);
    EXPECT_EQ(m_sm->SetFullScreen(0), 1);

    GetGameData()->m_System.m_byUseDirectDraw = 1;
    // The first round already counted display-settings calls, which would spoil the zero expected
    // below.
    platform::ui::ResetDisplayCallCounts();
    EXPECT_EQ(m_sm->SetFullScreen(1), 1);
    EXPECT_EQ(platform::ui::DisplayCallCount(DisplayPath::SetMode), 1);
    EXPECT_EQ(platform::ui::DisplayCallCount(DisplayPath::ChangeSettings), 0);
    EXPECT_EQ(m_sm->SetFullScreen(0), 1);

    platform::ui::ResetDisplayCallCounts();
    platform::ui::InjectDisplayFailures(DisplayPath::SetMode, -1);
    EXPECT_EQ(m_sm->SetFullScreen(1), 1);
    // Five failed driver tries are followed by one successful settings call, so the switch still
    // returns 1. The fall-back clears m_bDirectDraw, although the setting in the game data is
    // still 1.
    EXPECT_EQ(platform::ui::DisplayCallCount(DisplayPath::SetMode), 5);
    EXPECT_EQ(platform::ui::DisplayCallCount(DisplayPath::ChangeSettings), 1);
    EXPECT_EQ(m_sm->m_bDirectDraw, 0);
    EXPECT_EQ(m_sm->SetFullScreen(0), 1);
    EXPECT_EQ(platform::ui::DisplayCallCount(DisplayPath::SetMode), 5);  // stays on the settings path
}

TEST_F(FullScreenTest, ADesktopOfScreenSizeOnlyChangesTheStyle) {
    // The desktop is set before the second manager is created, so it already has the screen's size
    // by then. No mode call is needed and no time passes.
    platform::ui::headless::SetScreen(640, 480, {0, 0, 640, 480});
    CGDIScreenManager sm;
    ASSERT_EQ(sm.Create(nullptr, nullptr, 640, 480), 1);
    platform::ui::ResetDisplayCallCounts();
    const uint32_t t0 = m_clock.TickCount();
    EXPECT_EQ(sm.SetFullScreen(1), 1);
    EXPECT_EQ(platform::ui::DisplayCallCount(DisplayPath::ChangeSettings), 0);
    EXPECT_EQ(m_clock.TickCount(), t0);
    EXPECT_EQ(sm.m_bWindowStyle, 0);
    EXPECT_FALSE(platform::ui::IsWindowStyleWindowed());
}

TEST_F(FullScreenTest, TheDeviceSurfaceKeepsItsImageAcrossASwitch) {
    m_sm->m_Ddb.Fill(10, 20, 30);
    m_sm->m_bDdbFront = 1;
    EXPECT_EQ(m_sm->SetFullScreen(1), 1);
    EXPECT_EQ(m_sm->m_bDdbFront, 1);
    // The bits are fetched through the bitmap handle after the switch, so they are those of the
    // surface now in use. Red 10, green 20 and blue 30 read back as 0x0A141E.
    const auto* bits = reinterpret_cast<const uint32_t*>(platform::gfx::BitmapData(m_sm->m_Ddb.m_hBitmap));
    EXPECT_EQ(bits[1234] & 0xFFFFFF, 0x0A141Eu);
}

TEST_F(FullScreenTest, DestroyLeavesFullScreenThroughTheDisplaySettings) {
    GetGameData()->m_System.m_byUseDirectDraw = 1;
    ASSERT_EQ(m_sm->SetFullScreen(1), 1);
    // Clears the count of the driver call that entered full screen, leaving only what Destroy
    // does: it goes back through the display settings even after the driver path.
    platform::ui::ResetDisplayCallCounts();
    m_sm->Destroy();
    EXPECT_EQ(platform::ui::DisplayCallCount(DisplayPath::ChangeSettings), 1);
    EXPECT_EQ(platform::ui::DisplayCallCount(DisplayPath::SetMode), 0);
    EXPECT_EQ(m_sm->m_bFullScreen, 0);
    EXPECT_EQ(m_sm->m_BackBuffer.m_lpBits, nullptr);
}

}  // namespace
}  // namespace screentest
