// Message translation, the queue, the cursor reset, presentation and display modes
// on the headless backend.
#include <SDL2/SDL_keycode.h>

#include <csignal>

#include "platform/ui/display.h"
#include "platform/ui/metrics.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

using Window = HeadlessWindow;

// Injects raw input events into the headless backend and checks the messages that come out of the
// queue, then does the same for painting, cursor moves, display modes and copied pixels. Most
// tests open the window, feed one event and look at everything queued, so an extra message fails
// them as surely as a missing one. The client area is 640 by 480, and a menu pushes it down by the
// height of its strip, so raw and client points differ by that amount in windowed mode.
TEST_F(Window, MouseMessagesCarryClientCoordinatesBelowTheMenuStrip) {
    Menu menu;
    menu.AppendItem(1, "x");
    Open(&menu);
    const int strip = GetMenuHeight();

    auto m = Feed(RawEvent::Motion(100, 50 + strip));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, MsgKind::MouseMove);
    // x is in the low word of lParam and y in the high word; the raw y of 50 + strip has become
    // 50.
    EXPECT_EQ(LoWord(uintptr_t(m[0].lParam)), 100u);
    EXPECT_EQ(HiWord(uintptr_t(m[0].lParam)), 50u);

    m = Feed(RawEvent::Button(true, 1, 10, 20 + strip));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, MsgKind::LButtonDown);
    EXPECT_EQ(m[0].wParam & kMkLButton, kMkLButton);
    EXPECT_EQ(PointX(m[0].lParam), 10);
    EXPECT_EQ(PointY(m[0].lParam), 20);

    // A move while the button is held says so; the release does not.
    m = Feed(RawEvent::Motion(11, 21 + strip));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].wParam & kMkLButton, kMkLButton);
    m = Feed(RawEvent::Button(false, 1, 11, 21 + strip));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, MsgKind::LButtonUp);
    EXPECT_EQ(m[0].wParam & kMkLButton, 0u);

    // (639, 479) is the last pixel inside the client area and still counts, while x = 640 below is
    // already outside.
    m = Feed(RawEvent::Button(true, 3, 639, 479 + strip));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, MsgKind::RButtonDown);

    // The middle button, the strip itself and points beyond the client area give nothing.
    EXPECT_TRUE(Feed(RawEvent::Button(true, 2, 5, 5 + strip)).empty());
    // strip - 1 is the last row of the menu strip, one above client row 0.
    EXPECT_TRUE(Feed(RawEvent::Motion(5, strip - 1)).empty());
    EXPECT_TRUE(Feed(RawEvent::Motion(640, 100)).empty());
}

TEST_F(Window, WheelGivesSignedNotchesAtTheClientPointAndDropsHorizontalTurns) {
    Open();
    // One notch is 120, so three give 360, and turning down gives a negative value. In {1, -1} the
    // sideways part is dropped and the vertical part still counts.
    struct Case { int dx, dy; bool expect; int delta; } cases[] = {
        {0, 1, true, 120}, {0, -1, true, -120}, {0, 3, true, 360}, {1, 0, false, 0}, {-2, 0, false, 0}, {1, -1, true, -120},
    };
    for (const auto& c : cases) {
        auto m = Feed(RawEvent::WheelAt(c.dx, c.dy, 300, 200));
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        if (!c.expect) {
            EXPECT_TRUE(m.empty());
            continue;
        }
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].kind, MsgKind::MouseWheel);
        EXPECT_EQ(WheelDelta(m[0].wParam), c.delta);
        EXPECT_EQ(PointX(m[0].lParam), 300);
        EXPECT_EQ(PointY(m[0].lParam), 200);
    }
}

TEST_F(Window, KeysBecomeOurVirtualKeysWithRepeatAndReleaseBits) {
    Open();
    // Both Ctrl keys give the same virtual key, and SDL's lower-case letter codes become the
    // upper-case letters.
    struct Case { int32_t sdl; uint32_t vk; } cases[] = {
        {SDLK_F1, kVkF1}, {SDLK_F4, kVkF4}, {SDLK_F6, kVkF6}, {SDLK_LCTRL, kVkControl}, {SDLK_RCTRL, kVkControl},
        {SDLK_RETURN, kVkReturn}, {SDLK_SPACE, kVkSpace}, {SDLK_ESCAPE, kVkEscape}, {SDLK_PAGEUP, kVkPageUp},
        {SDLK_PAGEDOWN, kVkPageDown}, {SDLK_UP, kVkUp}, {SDLK_DOWN, kVkDown}, {SDLK_LEFT, kVkLeft},
        {SDLK_RIGHT, kVkRight}, {SDLK_a, 'A'}, {SDLK_z, 'Z'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vk);
        auto m = Feed(RawEvent::Key(true, c.sdl));
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].kind, MsgKind::KeyDown);
        EXPECT_EQ(m[0].wParam, c.vk);
        EXPECT_EQ(m[0].lParam & kKeyRepeat, 0);
        // The third argument marks an automatic repeat. Only this second key-down may carry the
        // repeat bit; the first press must not.
        m = Feed(RawEvent::Key(true, c.sdl, true));
        ASSERT_EQ(m.size(), 1u);
        EXPECT_NE(m[0].lParam & kKeyRepeat, 0);
        m = Feed(RawEvent::Key(false, c.sdl));
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].kind, MsgKind::KeyUp);
        EXPECT_EQ(m[0].wParam, c.vk);
        EXPECT_NE(m[0].lParam & kKeyReleased, 0);
    }
    // A key with no virtual key in our set gives no message at all.
    EXPECT_TRUE(Feed(RawEvent::Key(true, SDLK_CAPSLOCK)).empty());
}

TEST_F(Window, AltF4AndCloseRequestCloseTheWindowThroughTheDefaultHandling) {
    Open();
    // Alt has to be held first: F4 without it is an ordinary key-down, with it the key turns into
    // Close.
    Feed(RawEvent::Key(true, SDLK_LALT));
    auto m = Feed(RawEvent::Key(true, SDLK_F4));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, MsgKind::Close);
    EXPECT_EQ(Feed(RawEvent::Of(RawEvent::CloseRequest))[0].kind, MsgKind::Close);

    // The fixture's procedure only stores the message, so the test passes it on to DefWindowProc,
    // which destroys the window and so causes the Destroy seen below.
    DispatchMessage(m[0]);
    DefWindowProc(m[0]);
    EXPECT_FALSE(HasMainWindow());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().kind, MsgKind::Destroy);
    // Nothing reaches a window that is gone, except the quit message.
    headless::Inject(RawEvent::Motion(1, 1));
    PostQuitMessage(7);
    auto rest = Drain();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].kind, MsgKind::Quit);
    // The quit message carries the exit code in wParam.
    EXPECT_EQ(rest[0].wParam, 7u);
}

TEST_F(Window, TerminationSignalsArriveAsClose) {
    Open();
    for (int sig : {SIGTERM, SIGINT}) {
        // raise returns only after the signal's handler has run, so the Close is already waiting
        // when the queue is read. Without a handler either signal would end the test program.
        std::raise(sig);
        auto m = Drain();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].kind, MsgKind::Close);
    }
}

TEST_F(Window, ActivationIsApplicationLevelAndReportedOncePerChange) {
    Open();
    // A new window counts as inactive, so the first gain is a change and is reported with 1. The
    // repeated gain changes nothing and stays silent.
    auto m = Feed(RawEvent::Of(RawEvent::FocusGained));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, MsgKind::ActivateApp);
    EXPECT_EQ(m[0].wParam, 1u);
    EXPECT_TRUE(Feed(RawEvent::Of(RawEvent::FocusGained)).empty());
    m = Feed(RawEvent::Of(RawEvent::FocusLost));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].wParam, 0u);
    EXPECT_TRUE(Feed(RawEvent::Of(RawEvent::FocusLost)).empty());
}

TEST_F(Window, MinimiseAndRestoreArriveAsSystemCommandsAndRestoreRepaints) {
    Open();
    ShowMainWindow();
    // Takes away the paint caused by showing the window, so that the paint after Restored can only
    // come from the restore.
    Drain();
    auto m = Feed(RawEvent::Of(RawEvent::Minimized));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, MsgKind::SysCommand);
    EXPECT_EQ(m[0].wParam, uintptr_t(SysCmd::Minimize));
    EXPECT_TRUE(IsMinimized());
    m = Feed(RawEvent::Of(RawEvent::Restored));
    // The system command comes first and then a paint of the whole client area.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].wParam, uintptr_t(SysCmd::Restore));
    EXPECT_EQ(m[1].kind, MsgKind::Paint);
    EXPECT_EQ(m[1].paint, (Rect{0, 0, 640, 480}));
}

TEST_F(Window, ShowingPaintsOnceAndExposesMergeIntoOnePaintAfterOtherMessages) {
    Open();
    EXPECT_TRUE(Drain().empty());  // hidden: nothing to paint
    ShowMainWindow();
    // Posted after the window is shown, yet it comes out first: a paint waits until no other
    // message is left.
    PostCommand(40004);
    auto m = Drain();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].kind, MsgKind::Command);
    EXPECT_EQ(LoWord(m[0].wParam), 40004u);
    EXPECT_EQ(m[1].kind, MsgKind::Paint);
    EXPECT_EQ(m[1].paint, (Rect{0, 0, 640, 480}));

    // The two rectangles are joined into the smallest one that holds both: left 10, top min(10, 5)
    // = 5, right 120, bottom 20.
    Rect a{10, 10, 20, 20}, b{100, 5, 120, 15};
    InvalidateRect(&a);
    InvalidateRect(&b);
    m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].paint, (Rect{10, 5, 120, 20}));
}

TEST_F(Window, PostedCommandsWaitBehindInputAlreadyQueued) {
    Open();
    headless::Inject(RawEvent::Key(false, SDLK_F2));
    Message first;
    // Takes the key-up off the queue first, as a message loop would, so the command posted next
    // must come out in a later turn.
    ASSERT_TRUE(PeekMessage(first));
    PostCommand(40004);  // posted while handling the key: a later turn
    EXPECT_EQ(first.kind, MsgKind::KeyUp);
    auto m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, MsgKind::Command);
}

TEST_F(Window, SettingTheCursorWhereItIsQueuesExactlyOneMove) {
    Open();
    Feed(RawEvent::Motion(200, 150));
    Point p = GetCursorPos();
    EXPECT_EQ(p, (Point{200, 150}));
    // The cursor is already there, but a move must still be queued.
    SetCursorPos(p.x, p.y);
    // The window system may echo the warp; it must not make a second move.
    headless::Inject(RawEvent::Motion(200, 150));
    auto m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, MsgKind::MouseMove);
    EXPECT_EQ(PointX(m[0].lParam), 200);
    EXPECT_EQ(PointY(m[0].lParam), 150);
    // Only the first echo is ours: the player moving there again is a real move.
    EXPECT_EQ(Feed(RawEvent::Motion(200, 150)).size(), 1u);

    SetCursorPos(30, 40);
    // The new position can be read at once, before the queued move has been taken.
    EXPECT_EQ(GetCursorPos(), (Point{30, 40}));
    EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(Window, FullScreenScalesWithLetterboxAndStillReportsClientCoordinates) {
    Menu menu;
    menu.AppendItem(1, "x");
    Open(&menu);
    // The work area ends at 984, above the screen's 1024, so the checks below can tell whether
    // full screen covers the one or the other.
    headless::SetScreen(1280, 1024, {0, 0, 1280, 984});
    MoveMainWindow(70, 80);
    ASSERT_TRUE(ChangeDisplayMode(DisplayPath::ChangeSettings, 640, 480, 32));
    // Until it is restyled the window keeps its place, which the manager saves.
    EXPECT_EQ(GetWindowRect().left, 70);
    EXPECT_EQ(GetWindowRect().top, 80);
    SetWindowStyle(false, 0, 0);
    // Full screen covers the whole screen, not just the work area.
    EXPECT_EQ(GetWindowRect(), (Rect{0, 0, 1280, 1024}));
    EXPECT_FALSE(IsWindowStyleWindowed());
    Drain();
    // Scale 2, bars of 32 pixels at the top and the bottom.
    auto m = Feed(RawEvent::Motion(640, 512));
    ASSERT_EQ(m.size(), 1u);
    // (640 - 0) / 2 = 320 and (512 - 32) / 2 = 240. The menu strip adds no offset in full screen.
    EXPECT_EQ(PointX(m[0].lParam), 320);
    EXPECT_EQ(PointY(m[0].lParam), 240);
    m = Feed(RawEvent::Button(true, 1, 0, 32));
    ASSERT_EQ(m.size(), 1u);
    // Raw row 32 is the first below the top bar and so client row 0.
    EXPECT_EQ(PointY(m[0].lParam), 0);
    EXPECT_TRUE(Feed(RawEvent::Button(true, 1, 10, 20)).empty());  // on the bar
    SetCursorPos(100, 100);
    // Position and read-back are both in client coordinates, so scale and bars cancel out.
    EXPECT_EQ(GetCursorPos(), (Point{100, 100}));

    ASSERT_TRUE(RestoreDisplayMode(DisplayPath::ChangeSettings));
    SetWindowStyle(true, 50, 60);
    EXPECT_EQ(GetWindowRect().left, 50);
    EXPECT_EQ(GetWindowRect().top, 60);
    Drain();
    // Back in a window the strip counts again and the scale is gone.
    m = Feed(RawEvent::Motion(5, 5 + GetMenuHeight()));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(PointY(m[0].lParam), 5);
}

TEST_F(Window, InjectedDisplayFailuresHitOnlyTheirPath) {
    Open();
    // The next two calls on this path fail and the third works. Failed attempts leave the display
    // marked as unchanged.
    InjectDisplayFailures(DisplayPath::SetMode, 2);
    EXPECT_FALSE(ChangeDisplayMode(DisplayPath::SetMode, 640, 480, 32));
    EXPECT_FALSE(ChangeDisplayMode(DisplayPath::SetMode, 640, 480, 32));
    EXPECT_FALSE(IsDisplayChanged());
    EXPECT_TRUE(ChangeDisplayMode(DisplayPath::SetMode, 640, 480, 32));
    EXPECT_TRUE(RestoreDisplayMode(DisplayPath::SetMode));

    // -1 makes the path fail until the count is set again, and restoring through it fails too.
    InjectDisplayFailures(DisplayPath::ChangeSettings, -1);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(ChangeDisplayMode(DisplayPath::ChangeSettings, 640, 480, 32));
    EXPECT_TRUE(ChangeDisplayMode(DisplayPath::SetMode, 640, 480, 32));
    EXPECT_TRUE(IsDisplayChanged());
    EXPECT_FALSE(RestoreDisplayMode(DisplayPath::ChangeSettings));
    EXPECT_TRUE(IsDisplayChanged());
    // Failed calls and restores count as well: five changes and one restore here, and for SetMode
    // two failures, two successes and one restore.
    EXPECT_EQ(DisplayCallCount(DisplayPath::ChangeSettings), 6);
    EXPECT_EQ(DisplayCallCount(DisplayPath::SetMode), 5);
    InjectDisplayFailures(DisplayPath::ChangeSettings, 0);
    // The change was made through SetMode but is undone through ChangeSettings, so both paths
    // share one changed state.
    EXPECT_TRUE(RestoreDisplayMode(DisplayPath::ChangeSettings));
    EXPECT_FALSE(IsDisplayChanged());
}

TEST_F(Window, MetricsCentringAndColourDepthHook) {
    // Odd sizes show the rounding: (1279 - 640) / 2 is 319. Centring uses the full screen and not
    // the work area, which starts at row 30 here.
    headless::SetScreen(1279, 1023, {0, 30, 1279, 1000});
    Size outer = OuterSizeFromClient(640, 480, true);
    EXPECT_EQ(outer, (Size{640, 480 + GetCaptionHeight() + GetMenuHeight()}));
    EXPECT_EQ(OuterSizeFromClient(640, 480, false).height, 480 + GetCaptionHeight());
    EXPECT_EQ(CentredPosition(outer), (Point{(1279 - 640) / 2, (1023 - outer.height) / 2}));
    EXPECT_EQ(GetWorkArea(), (Rect{0, 30, 1279, 1000}));
    Menu menu;
    WindowDesc d;
    d.menu = &menu;
    ASSERT_TRUE(CreateMainWindow(d, [](const Message&) { return intptr_t(0); }));
    EXPECT_EQ(GetWindowRect().left, 319);
    EXPECT_EQ(GetWindowRect().Height(), outer.height);
    EXPECT_FALSE(IsVisible());
    // The window made above still exists, so a second call is refused.
    EXPECT_FALSE(CreateMainWindow(d, nullptr));  // one window only

    EXPECT_EQ(GetScreenBitsPerPixel(), 32);
    // Replaces the reported colour depth without touching the screen itself.
    SetTestBitsPerPixel(8);
    EXPECT_EQ(GetScreenBitsPerPixel(), 8);
}

TEST_F(Window, PresentationCopiesTheClippedRectangleIntoTheFramebuffer) {
    Open();
    // This pointer is read again after each present, so the test relies on the pixels being
    // written in place.
    const uint32_t* fb = GetWindowFramebuffer();
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb[0], 0x00FFFFFFu);
    std::vector<uint32_t> pic(100 * 50);
    // Each pixel holds its own index, so a value in the framebuffer tells which source pixel it
    // came from.
    for (size_t i = 0; i < pic.size(); ++i) pic[i] = uint32_t(i);
    // Block (10,5) 30x20 of the picture to (620,470): clipped to 20x10 by the client area.
    PresentPixels(pic.data(), 100 * 4, 100, 50, 10, 5, 30, 20, 620, 470);
    // Source (10, 5), pixel 510, lands on (620, 470). Only 640 - 620 = 20 columns and 480 - 470 =
    // 10 rows fit, so the last pixel comes from source (29, 14).
    EXPECT_EQ(fb[470 * 640 + 620], pic[5 * 100 + 10]);
    EXPECT_EQ(fb[479 * 640 + 639], pic[14 * 100 + 29]);
    // The row just above the target must still have its white background.
    EXPECT_EQ(fb[469 * 640 + 620], 0x00FFFFFFu);
    // The recorded size is the one left after clipping, not the 30 by 20 asked for.
    EXPECT_TRUE(headless::Called("Present 620,470 20x10"));
    // A source block hanging over the picture's own edge is cut there.
    PresentPixels(pic.data(), 100 * 4, 100, 50, 90, 45, 30, 30, 0, 0);
    // From (90, 45) the picture has only 10 columns and 5 rows left, so (9, 4) is the last pixel
    // written; row 5 and column 10 stay white.
    EXPECT_EQ(fb[4 * 640 + 9], pic[49 * 100 + 99]);
    EXPECT_EQ(fb[5 * 640 + 0], 0x00FFFFFFu);
    EXPECT_EQ(fb[0 * 640 + 10], 0x00FFFFFFu);
}

}  // namespace
}  // namespace uitest
