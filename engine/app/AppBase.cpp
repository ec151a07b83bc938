#include "engine/app/AppBase.h"

#include <cstring>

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

std::shared_ptr<const ui::Image> KRMakeCheckBitmap() {
    static const char* const rows[] = {
        "         ", "        #", "       ##", "#     ## ", "##   ##  ", " ## ##   ", "  ###    ", "   #     ",
        "         ",
    };
    auto image = std::make_shared<ui::Image>();
    image->width = 9;
    image->height = 9;
    for (const char* row : rows)
        for (int x = 0; x < 9; ++x) image->pixels.push_back(row[x] == '#' ? 0x000000u : 0xFFFFFFu);
    return image;
}

KRHWND CAppBase::Create(KRHINSTANCE hInstance, int nCmdShow, int x, int y, int nWidth, int nHeight,
                        const char* lpszName, KRHWND hParent) {
    s_lpApp = this;
    m_bQuit = 0;
    m_hInstance = hInstance;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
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
        m_hCheckBitmap = KRMakeCheckBitmap();
    }
    const ui::Size outer = ui::OuterSizeFromClient(m_nWidth, m_nHeight, m_hMenu != nullptr);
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
        if (ui::PeekMessage(msg)) {
            ui::DispatchMessage(msg);
            continue;
        }
        const uint32_t now = platform::GetTickCount();
        if (!platform::TickReached(now, nextIdle)) {
            ui::WaitMessage(nextIdle - now);
            continue;
        }
        if (!m_bActive) platform::Sleep(1);
        OnIdle();
        if (!m_bStarted) {
            m_bStarted = true;
            platform::StartupMark("first frame");
        }
        nextIdle = _NextIdle(now);
    }
    m_hMenu.reset();
    m_hCheckBitmap.reset();
    if (s_lpApp == this) s_lpApp = nullptr;
    // A normal end is exit code 0, whatever the last message carried.
    return 0;
}
