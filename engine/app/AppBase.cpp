/*
 * Creates the program's one window, hands its messages to the application object and runs the loop
 * that mixes messages with timed idle passes. Create has to come before AppMain: it sets the
 * static pointer through which the plain window procedure finds the object, and clears the quit
 * flag that the loop tests. The Destroy message sets that flag and so ends the loop. AppMain and
 * _NextIdle share a frame base and a frame count, from which the time of each next pass is worked
 * out.
 */
#include "engine/app/AppBase.h"

#include <cstring>

#include "engine/dialogs/DialogResources.h"
#include "platform/clock.h"
#include "platform/diag.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

CAppBase* CAppBase::s_lpApp = nullptr;

CAppBase::CAppBase() = default;

CAppBase::~CAppBase() {
    if (s_lpApp == this) s_lpApp = nullptr;
}

// The picture is drawn once, on the first request for id 102; later requests share the same image.
std::shared_ptr<const ui::Image> KRGetIconResource(uint32_t id) {
    if (id != 102) return nullptr;
    // A night-blue disc with a gold ring and a gold crescent, like the version picture.
    static const auto icon = [] {
        auto img = std::make_shared<ui::Image>();
        img->width = img->height = 32;
        img->pixels.resize(32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const double dx = x - 15.5, dy = y - 15.5, d = dx * dx + dy * dy;
                // This second circle lies 4 pixels right of the disc's centre and 3 above it; what
                // it covers is left out of the gold, which leaves the crescent.
                const double mx = x - 19.5, my = y - 12.5, m = mx * mx + my * my;
                uint32_t p = 0;  // transparent
                if (d <= 15.5 * 15.5) {
                    // Lower rows are lighter: row 31 has shade 102, so red 51, green 34 and blue
                    // 163. Each channel stays below 256 and cannot spill into its neighbour.
                    const uint32_t shade = uint32_t(40 + y * 2);
                    p = 0xFF000000u | (shade / 2) << 16 | (shade / 3) << 8 | (70 + uint32_t(y) * 3);
                    if (d >= 13.5 * 13.5) p = 0xFFD8B040u;                       // the ring
                    else if (d <= 9.0 * 9.0 && m > 7.5 * 7.5) p = 0xFFF0D070u;  // the crescent
                }
                img->pixels[size_t(y) * 32 + size_t(x)] = p;
            }
        return img;
    }();
    return icon;
}

KRHWND CAppBase::Create(KRHINSTANCE hInstance, int nCmdShow, int x, int y, int nWidth, int nHeight,
                        const char* lpszName, KRHWND hParent) {
    s_lpApp = this;
    m_bQuit = 0;
    m_hInstance = hInstance;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    // Copies at most 63 bytes; the last byte keeps the zero of its initialiser, so a longer name
    // is cut but still ends.
    std::strncpy(m_szName, lpszName ? lpszName : "", sizeof(m_szName) - 1);
    m_nX = x;
    m_nY = y;
    if (!_CreateWnd(hParent)) return nullptr;
    if (!OnCreate()) return nullptr;
    return m_hWnd;
}

KRHWND CAppBase::_CreateWnd(KRHWND hParent) {
    if (GetMenuId() != 0) {
        m_hMenu = ui::Menu::LoadResource(GetMenuId());
        m_hCheckBitmap = KRGetBitmapResource(KR_IDB_CHECK);
    }
    // The menu is loaded before this, because its presence counts in the outer size and so in the
    // centred place.
    const ui::Size outer = ui::OuterSizeFromClient(m_nWidth, m_nHeight, m_hMenu != nullptr);
    // Only x is tested: a negative x asks for centring and replaces y as well.
    if (m_nX < 0) {
        const ui::Point centre = ui::CentredPosition(outer);
        m_nX = centre.x;
        m_nY = centre.y;
    }
    ui::WindowDesc desc;
    desc.title = m_szName;
    desc.clientWidth = m_nWidth;
    desc.clientHeight = m_nHeight;
    desc.x = m_nX;
    desc.y = m_nY;
    desc.menu = m_hMenu.get();
    desc.iconId = static_cast<int>(GetIconId());
    if (!ui::CreateMainWindow(desc, &CAppBase::WndProc)) {
        platform::TraceLog("CAppBase::_CreateWnd", "%s", "the window could not be created");
        return nullptr;
    }
    if (auto icon = KRGetIconResource(GetIconId())) ui::SetWindowIcon(icon->pixels.data(), icon->width, icon->height);
    m_hWnd = this;  // any non-null value: there is one window
    platform::StartupMark("window");
    return m_hWnd;
}

intptr_t CAppBase::WndProc(const ui::Message& msg) {
    if (!s_lpApp) return ui::DefWindowProc(msg);
    return s_lpApp->_WndProc(msg);
}

intptr_t CAppBase::_WndProc(const ui::Message& msg) {
    switch (msg.kind) {
    case ui::MsgKind::Destroy:
        // The handler runs while m_hWnd is still set; the handle is cleared last.
        OnDestroy();
        m_bQuit = 1;
        platform::Sleep(10);
        ui::PostQuitMessage(0);
        m_hWnd = nullptr;
        return 0;
    case ui::MsgKind::ActivateApp:
        m_bActive = msg.wParam ? 1 : 0;
        OnMessage(msg);
        break;
    default:
        OnMessage(msg);
        break;
    }
    return ui::DefWindowProc(msg);
}

uint32_t CAppBase::_NextIdle(uint32_t now) {
    constexpr uint32_t kRate = 60;
    const int32_t due = _IdleDue();
    if (due >= 0) {
        // A transition keeps its own timing; frames count again from its end.
        m_dwFrameBase = now + uint32_t(due);
        m_nFrames = 0;
        return m_dwFrameBase;
    }
    if (++m_nFrames == kRate) {
        m_dwFrameBase += 1000;
        m_nFrames = 0;
    }
    // Multiplying before dividing keeps the fractions from adding up: frames 1, 2 and 3 fall 16,
    // 33 and 50 ms after the base, and the 60th moves the base by a full 1000.
    const uint32_t next = m_dwFrameBase + m_nFrames * 1000 / kRate;
    // More than a frame behind (a long wait inside a task): the frames start again now.
    if (platform::TickReached(now, next + 1000 / kRate)) {
        m_dwFrameBase = now;
        m_nFrames = 0;
        return now;
    }
    return next;
}

int CAppBase::AppMain() {
    OnInit();
    platform::StartupMark("shown");
    ui::Message msg;
    // Messages are handled as they come; idle passes run at 60 a second, and between
    // them the loop rests in the window layer's wait, so an idle game costs almost nothing.
    uint32_t nextIdle = platform::GetTickCount();
    m_dwFrameBase = nextIdle;
    m_nFrames = 0;
    while (!m_bQuit) {
        // Waiting messages are all handled before an idle pass, and the quit flag is tested again
        // after each.
        if (ui::PeekMessage(msg)) {
            ui::DispatchMessage(msg);
            continue;
        }
        const uint32_t now = platform::GetTickCount();
        if (!platform::TickReached(now, nextIdle)) {
            // The unsigned difference stays right when the tick counter wraps.
            ui::WaitMessage(nextIdle - now);
            continue;
        }
        if (!m_bActive) platform::Sleep(1);
        OnIdle();
        if (!m_bStarted) {
            m_bStarted = true;
            platform::StartupMark("first frame");
        }
        // Uses the time from before OnIdle, so the pass's own duration counts towards the
        // interval.
        nextIdle = _NextIdle(now);
    }
    m_hMenu.reset();
    m_hCheckBitmap.reset();
    if (s_lpApp == this) s_lpApp = nullptr;
    // A normal end is exit code 0, whatever the last message carried.
    return 0;
}
