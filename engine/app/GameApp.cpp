/*
 * Starts the game's services when the window is created, drives them from the idle passes, and
 * saves the settings before shutting them down. The settings are read and written through
 * m_lpData, which must be set before Create because OnCreate uses it untested. OnIdle and _IdleDue
 * both ask the screen manager whether a transition is running: the first to choose the work, the
 * second to tell the base loop when to come back.
 */
#include "engine/app/GameApp.h"

#include "engine/audio/AudioManager.h"
#include "engine/data/GameData.h"
#include "engine/app/Startup.h"
#include "engine/graphics/GDIScreenManager.h"
#include "engine/scenario/MessageLog.h"
#include "platform/clock.h"
#include "platform/diag.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

CGameApp g_GameApp;


void CGameApp::KeepOnScreen(int32_t& x, int32_t& y, int32_t nOuterWidth, int32_t nOuterHeight,
                            const KRBOUNDS& bounds) {
    // A window 640 wide at x 500 in bounds ending at 1024 would reach 1140, so x becomes 384. The
    // far edge is tested before the near one.
    if (x + nOuterWidth >= bounds.right)
        x = bounds.right - nOuterWidth;
    else if (x < bounds.left)
        x = bounds.left;
    if (y + nOuterHeight >= bounds.bottom)
        y = bounds.bottom - nOuterHeight;
    else if (y < bounds.top)
        y = bounds.top;
}

KRBOUNDS CGameApp::WindowBounds() {
    if (krs::IsExtendedEdition()) {
        const ui::Size screen = ui::GetScreenSize();
        return {0, 0, screen.width, screen.height};
    }
    const ui::Rect work = ui::GetWorkArea();
    return {work.left, work.top, work.right, work.bottom};
}

int CGameApp::OnCreate() {
    CGameData* data = m_lpData;
    CGDIScreenManager* screen = GetScreenManager();
    m_lpScreenManager = screen;
    // The start-windowed setting overrides a stored full-screen flag, and a flag other than 1 also
    // means windowed.
    const bool windowed = data->m_System.m_byStartWindowed == 1 || data->m_System.m_byFullScreen != 1;
    // A windowed start shows the menu strip with its first frame.
    if (m_hMenu && windowed) ui::ExpectWindowStrip();
    if (!screen->Create(m_hWnd, m_hMenu.get(), m_nWidth, m_nHeight)) {
        KRShowWarning("屏幕管理器初始化失败\n系统停止");
        return 0;
    }
    platform::StartupMark("screen");
    CAudioManager* audio = GetAudioManager();
    m_lpAudioManager = audio;
    if (!audio->Init(m_hWnd) || !audio->PlaySilence()) {
        KRShowWarning("音频管理器初始化失败\n系统停止");
        return 0;
    }
    // The backlog's layout: x 5, y 10, 56 bytes a line, 20 lines a page, size 20, pitch 22.
    GetMessageLog()->Create(5, 10, 56, 20, 20, 22);
    platform::StartupMark("audio");
    m_TaskManager.Create(m_nWidth, m_nHeight, 0);
    platform::StartupMark("logo");
    // The setting is inverted here: fast screen turns off the waits between transition steps, and
    // _IdleDue then returns 0.
    screen->m_bEffectWait = data->m_System.m_byFastScreen ? 0 : 1;

    int32_t x = m_nX, y = m_nY;
    // (-1, -1) is the settings' "never saved": a first start keeps the centred place, so
    // leaving full screen later puts the window there and not in the corner.
    const bool saved = !(data->m_System.m_nWindowX == -1 && data->m_System.m_nWindowY == -1);
    if (data->m_System.m_bySaveWindowPos == 1 && saved) {
        x = data->m_System.m_nWindowX;
        y = data->m_System.m_nWindowY;
    }
    const ui::Rect outer = ui::GetWindowRect();
    KeepOnScreen(x, y, outer.Width(), outer.Height(), WindowBounds());

    if (windowed) {
        ui::MoveMainWindow(x, y);
        // Brings the stored mode in line with the window, since the menu marks and the mode switch
        // read this flag.
        if (data->m_System.m_byStartWindowed == 1) data->m_System.m_byFullScreen = 0;
    } else {
        screen->SetFullScreen(1);
        // The place the window has outside full screen; OnDestroy saves its corner if the game
        // ends in full screen.
        screen->m_rcWindow = {x, y, x + outer.Width(), y + outer.Height()};
    }
    return 1;
}

void CGameApp::OnInit() {
    ui::ShowMainWindow();
    ui::UpdateMainWindow();
    UpdateMenu();
}

void CGameApp::OnIdle() {
    CGDIScreenManager* screen = GetScreenManager();
    // While a transition runs, the task tree stands still and only the next step is done.
    if (screen->IsEffectRunning()) {
        screen->RunEffect();
        return;
    }
    m_TaskManager.Run();
    if (m_bQuit) return;  // the frame quit: the services are shut down
    screen->Present();
    // What the menu enables depends on the current task, so it is refreshed on a reported change
    // and not on each frame.
    const int32_t changed = m_TaskManager.m_bTaskChanged;
    m_TaskManager.m_bTaskChanged = 0;
    if (changed == 1) UpdateMenu();
}

int32_t CGameApp::_IdleDue() {
    const CGDIScreenManager* screen = GetScreenManager();
    if (!screen->IsEffectRunning()) return -1;
    // Without waits, or with no time set for the next step, the step is due at once.
    if (!screen->m_bEffectWait || screen->m_dwEffectNext == 0) return 0;
    const uint32_t now = platform::GetTickCount();
    // Testing for a passed time first keeps the result from going negative, which the caller would
    // take for a normal frame.
    return platform::TickReached(now, screen->m_dwEffectNext) ? 0 : int32_t(screen->m_dwEffectNext - now);
}

void CGameApp::OnDestroy() {
    CGameData* data = m_lpData;
    const ui::Rect rc = ui::GetWindowRect();
    data->m_System.m_nWindowX = rc.left;
    data->m_System.m_nWindowY = rc.top;
    CGDIScreenManager* screen = GetScreenManager();
    if (screen->m_bFullScreen) {
        data->m_System.m_nWindowX = screen->m_rcWindow.left;
        data->m_System.m_nWindowY = screen->m_rcWindow.top;
    }
    // The settings are saved with the position just stored, before the services go down in the
    // reverse order of their creation.
    data->SaveSystemFile();
    m_TaskManager.Exit();
    GetAudioManager()->Release();
    screen->Destroy();
}
