#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/GameData.h"
#include "engine/app/GameApp.h"
#include "engine/app/MenuResource.h"
#include "engine/dialogs/DialogResources.h"
#include "engine/graphics/GDIScreenManager.h"
#include "engine/scenario/MessageLog.h"
#include "platform/clock.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "tests/framework/game_folder.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

struct Seen {
    int nFrames = 0, nDelta = 0, nWheelX = -1, nWheelY = -1;
};

// A screen that counts its frames and records the last wheel turn it was given
// (into a record that outlives it: the manager deletes its screens).
class CountingScreen : public CKRTaskGroup {
public:
    explicit CountingScreen(Seen& seen) : m_seen(seen) {}
    void OnStart() override { ++m_seen.nFrames; }
    void OnFrame() override { ++m_seen.nFrames; }
    void OnMouseWheel(KRWPARAM wParam, int x, int y) override {
        m_seen.nDelta = ui::WheelDelta(wParam);
        m_seen.nWheelX = x;
        m_seen.nWheelY = y;
    }
    Seen& m_seen;
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = fs::current_path();
        char tmpl[] = "/tmp/krs-app-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        fs::current_path(m_dir);
        krtest::WriteSilence(m_dir);
        fs::create_directories(m_dir / "Save2");
        fs::create_directories(m_dir / "Save");
        ASSERT_TRUE(ui::InitUi(ui::Backend::Headless));
        ui::headless::Reset();
    }
    void TearDown() override {
        if (ui::HasMainWindow()) ui::DestroyMainWindow();
        ui::ShutdownUi();
        fs::current_path(m_old);
        fs::remove_all(m_dir);
    }
    // Creates the application window the way start-up does.
    bool Create(CGameApp& app) {
        KRRegisterMenuResources();
        CGameData* data = GetGameData();
        data->m_hWnd = app.Create(nullptr, 0, -1, -1, 640, 480, "Test", nullptr);
        return data->m_hWnd != nullptr;
    }

    platform::FakeClock m_clock;
    platform::ScopedClock m_scoped{m_clock};
    fs::path m_old, m_dir;
};

}  // namespace

TEST(WindowPlacement, KeepOnScreenEachAxisOnItsOwn) {
    const KRBOUNDS screen{0, 0, 1024, 768};
    const KRBOUNDS work{0, 30, 1024, 728};
    struct Case {
        KRBOUNDS bounds;
        int x, y, expectX, expectY;
    } cases[] = {
        {screen, 100, 100, 100, 100},
        {screen, 900, 100, 1024 - 646, 100},   // beyond the right edge: far edge on the edge
        {screen, 378, 100, 1024 - 646, 100},   // touching counts as beyond
        {screen, 377, 100, 377, 100},
        {screen, -20, -5, 0, 0},               // negative saved position
        {screen, 100, 700, 100, 768 - 520},
        {screen, -3000, 5000, 0, 768 - 520},
        {work, 50, 10, 50, 30},                // main game: the work area's top
        {work, 50, 600, 50, 728 - 520},
    };
    for (const auto& c : cases) {
        int32_t x = c.x, y = c.y;
        CGameApp::KeepOnScreen(x, y, 646, 520, c.bounds);
        EXPECT_EQ(x, c.expectX) << "case " << &c - cases;
        EXPECT_EQ(y, c.expectY) << "case " << &c - cases;
    }
}

// Where the window opens, from the settings, for both games.
TEST_F(AppTest, CreationPlacesTheWindowFromTheSettings) {
    struct Case {
        krs::Game game;
        uint8_t savePos, startWindowed, fullScreen;
        int32_t savedX, savedY;
        bool expectFull;
        int expectX, expectY;  // -1: centred
        uint8_t fullAfter;
    } cases[] = {
        {krs::Game::Extended, 1, 0, 0, 40, 50, false, 40, 50, 0},
        {krs::Game::Extended, 0, 0, 0, 40, 50, false, -1, -1, 0},      // saved but not used
        {krs::Game::Extended, 1, 0, 0, 5000, 5000, false, 1280 - 0, 1024 - 0, 0},
        {krs::Game::Extended, 1, 0, 0, -10, -10, false, 0, 0, 0},
        {krs::Game::Extended, 1, 0, 0, -1, -1, false, -1, -1, 0},       // never saved: centred
        {krs::Game::Extended, 1, 0, 1, -1, -1, true, -1, -1, 1},        // and back there from full screen
        {krs::Game::Extended, 1, 1, 1, 40, 50, false, 40, 50, 0},      // windowed start wins
        {krs::Game::Extended, 1, 0, 1, 40, 50, true, 40, 50, 1},
        {krs::Game::Main, 1, 0, 0, 40, 5000, false, 40, 1024 - 40, 0},  // work area above the taskbar
    };
    for (const auto& c : cases) {
        krs::ScopedGame game(c.game);
        CGameData* data = GetGameData();
        data->Init();
        data->m_System.m_bySaveWindowPos = c.savePos;
        data->m_System.m_byStartWindowed = c.startWindowed;
        data->m_System.m_byFullScreen = c.fullScreen;
        data->m_System.m_nWindowX = c.savedX;
        data->m_System.m_nWindowY = c.savedY;
        GetMessageLog()->AddText("left from before");
        CGameApp app;
        ASSERT_TRUE(Create(app)) << "case " << &c - cases;
        ASSERT_NE(app.m_hMenu, nullptr);
        EXPECT_EQ(app.m_hMenu->Count(), 7u);
        // Icon 102 on the window; the menu's check mark is bitmap 113, the one the dialogs use.
        EXPECT_TRUE(ui::headless::Called("SetIcon"));
        EXPECT_EQ(app.m_hCheckBitmap, KRGetBitmapResource(KR_IDB_CHECK));
        const ui::Size outer = ui::OuterSizeFromClient(640, 480, true);
        const ui::Point centre = ui::CentredPosition(outer);
        int ex = c.expectX < 0 ? centre.x : c.expectX, ey = c.expectY < 0 ? centre.y : c.expectY;
        if (c.savedX == 5000) ex -= outer.width;
        if (c.savedY == 5000) ey -= outer.height;
        CGDIScreenManager* screen = GetScreenManager();
        EXPECT_EQ(screen->m_bFullScreen, c.expectFull ? 1 : 0) << "case " << &c - cases;
        const int x = c.expectFull ? screen->m_rcWindow.left : ui::GetWindowRect().left;
        const int y = c.expectFull ? screen->m_rcWindow.top : ui::GetWindowRect().top;
        EXPECT_EQ(x, ex) << "case " << &c - cases;
        EXPECT_EQ(y, ey) << "case " << &c - cases;
        EXPECT_EQ(data->m_System.m_byFullScreen, c.fullAfter) << "case " << &c - cases;
        // The message log is set up with the backlog's layout, emptied.
        const CMessageLog* log = GetMessageLog();
        EXPECT_EQ(log->m_nX, 5);
        EXPECT_EQ(log->m_nY, 10);
        EXPECT_EQ(log->m_nLineBytes, 56);
        EXPECT_EQ(log->m_nPageLines, 20);
        EXPECT_EQ(log->m_nSize, 20);
        EXPECT_EQ(log->m_nHalf, 10);
        EXPECT_EQ(log->m_nPitch, 22);
        EXPECT_EQ(log->m_nLineNo, 0);

        // The position is written at the end whatever the save setting says.
        ui::DestroyMainWindow();
        EXPECT_EQ(data->m_System.m_nWindowX, ex) << "case " << &c - cases;
        EXPECT_EQ(data->m_System.m_nWindowY, ey) << "case " << &c - cases;
        EXPECT_EQ(screen->m_bFullScreen, 0) << "leaving restores the display";
    }
}

TEST_F(AppTest, IdlePassRunsATransitionStepOrAFrameAndRefreshesTheMenuOnce) {
    krs::ScopedGame game(krs::Game::Extended);
    GetGameData()->Init();
    CGameApp app;
    ASSERT_TRUE(Create(app));
    Seen seen;
    auto* screen = new CountingScreen(seen);
    app.m_TaskManager.SetTask(screen, 5);
    const int updates = app.m_nMenuUpdates;
    app.OnIdle();
    EXPECT_EQ(seen.nFrames, 1);
    EXPECT_EQ(app.m_nMenuUpdates, updates + 1) << "the pass in which the task changed";
    app.OnIdle();
    EXPECT_EQ(seen.nFrames, 2);
    EXPECT_EQ(app.m_nMenuUpdates, updates + 1) << "the next pass does not";

    CGDIScreenManager* manager = GetScreenManager();
    manager->m_nEffectInterval = 1000;
    manager->StartEffect(5);  // a cross-fade with its own interval
    ASSERT_TRUE(manager->IsEffectRunning());
    for (int i = 0; i < 3 && manager->IsEffectRunning(); ++i) {
        app.OnIdle();
        EXPECT_EQ(seen.nFrames, 2) << "no frame while the transition runs";
        m_clock.Advance(1000);
    }
    while (manager->IsEffectRunning()) {
        app.OnIdle();
        m_clock.Advance(1000);
    }
    app.OnIdle();
    EXPECT_EQ(seen.nFrames, 3);
}

// The loop: a close ends it with 0 whatever the last message carried; the wheel
// reaches the tree with its point in client coordinates.
TEST_F(AppTest, LoopEndsWithZeroAndTheWheelPointIsInClientCoordinates) {
    krs::ScopedGame game(krs::Game::Extended);
    GetGameData()->Init();
    GetGameData()->m_System.m_byFullScreen = 0;  // the strip sits above the client area
    CGameApp app;
    ASSERT_TRUE(Create(app));
    Seen seen;
    auto* screen = new CountingScreen(seen);
    app.m_TaskManager.SetTask(screen, 5);
    ui::PostMessage(ui::MsgKind::User, 77, 88);
    ui::headless::Inject(ui::RawEvent::WheelAt(0, 1, 100, 60 + ui::GetMenuHeight()));
    ui::headless::Inject(ui::RawEvent::Of(ui::RawEvent::CloseRequest));
    EXPECT_EQ(app.AppMain(), 0);
    EXPECT_EQ(app.m_bQuit, 1);
    EXPECT_EQ(seen.nDelta, 120);
    EXPECT_EQ(seen.nWheelX, 100);
    EXPECT_EQ(seen.nWheelY, 60);
    EXPECT_EQ(app.m_TaskManager.m_lpTask, nullptr);
}

// A quit handled by the manager destroys the window inside the frame; the events
// queued behind it never reach a screen created against shut-down services.
TEST_F(AppTest, QuitDuringTheFrameShutsDownCleanly) {
    krs::ScopedGame game(krs::Game::Extended);
    GetGameData()->Init();
    CGameApp app;
    ASSERT_TRUE(Create(app));
    app.m_TaskManager.PostEvent(KREVENT{5, KRE_QUIT, 0, 0});
    app.m_TaskManager.PostEvent(KREVENT{5, KRE_TITLE, 0, 0});
    app.OnIdle();
    EXPECT_FALSE(ui::HasMainWindow());
    EXPECT_EQ(app.m_bQuit, 1);
    EXPECT_EQ(app.m_TaskManager.m_lpTask, nullptr) << "no title was created after the quit";
    app.OnIdle();  // the loop's last turn may still come: nothing runs
    EXPECT_EQ(app.m_TaskManager.m_lpTask, nullptr);
}

namespace {

// An application that records when its idle passes run; it ends itself after a
// second of the fake clock.
class PacedApp : public CAppBase {
public:
    void OnIdle() override {
        const uint32_t now = platform::GetTickCount();
        if (m_times.empty()) m_start = now;
        m_times.push_back(now - m_start);
        if (m_input) ui::headless::Inject(ui::RawEvent::Motion(10, int(m_times.size())));
        if (now - m_start >= 1000) ui::DestroyMainWindow();
    }
    void OnMessage(const ui::Message& msg) override {
        if (msg.kind == ui::MsgKind::MouseMove) ++m_moves;
    }
    int32_t _IdleDue() override { return int(m_times.size()) <= m_steps ? m_stepMs : -1; }

    std::vector<uint32_t> m_times;
    uint32_t m_start = 0;
    bool m_input = false;
    int m_steps = 0;      // passes that run a transition step
    int32_t m_stepMs = 0; // its interval
    int m_moves = 0;
};

}  // namespace

// Idle passes follow a 60 Hz frame clock, with the loop resting between them; input
// is handled as it comes without running frames early; a transition steps at its own
// interval and the frames count again from its end.
TEST_F(AppTest, IdlePassesRunSixtyASecondAndTransitionStepsAtTheirInterval) {
    struct Case {
        const char* name;
        bool input;
        int steps;
        int32_t stepMs;
    } cases[] = {{"frames", false, 0, 0}, {"frames with input", true, 0, 0}, {"transition first", false, 20, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacedApp app;
        app.m_input = c.input;
        app.m_steps = c.steps;
        app.m_stepMs = c.stepMs;
        ASSERT_NE(app.Create(nullptr, 0, -1, -1, 640, 480, "Test", nullptr), nullptr);
        EXPECT_EQ(app.AppMain(), 0);
        ASSERT_GE(app.m_times.size(), 2u);
        size_t i = 1;
        for (; i <= size_t(c.steps) && i < app.m_times.size(); ++i)
            EXPECT_EQ(app.m_times[i] - app.m_times[i - 1], uint32_t(c.stepMs)) << "step " << i;
        const uint32_t framesFrom = app.m_times[i - 1];
        for (; i < app.m_times.size(); ++i) {
            const uint32_t gap = app.m_times[i] - app.m_times[i - 1];
            EXPECT_TRUE(gap == 16 || gap == 17) << "pass " << i << " after " << gap << " ms";
        }
        const size_t frames = app.m_times.size() - 1 - size_t(c.steps);
        EXPECT_NEAR(double(frames), (1000.0 - framesFrom) * 60 / 1000, 1.0);
        if (c.input) {
            EXPECT_GE(app.m_moves, int(app.m_times.size()) - 1) << "every move was handled";
        }
        ui::headless::Reset();
    }
}
