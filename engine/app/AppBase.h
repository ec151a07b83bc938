// The program's one top-level window: creation, the base window procedure and the
// message loop. The application object derives from it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/SystemObject.h"
#include "platform/ui/events.h"

namespace platform::ui {
class Menu;
struct Image;
}  // namespace platform::ui

// Handles as the engine holds them: the window layer has one window, so a window
// handle only says whether it exists.
using KRHWND = void*;
using KRHINSTANCE = void*;

inline constexpr uint32_t KR_IDI_APPLICATION = 0x7F00;  // the system's application icon

class CAppBase : public CSystemObject {
public:
    CAppBase();
    ~CAppBase() override;

    // Virtual operations, in slot order.
    virtual uint32_t GetIconId() { return KR_IDI_APPLICATION; }
    virtual uint32_t GetMenuId() { return 0; }
    virtual int OnCreate() { return 1; }
    virtual void OnDestroy() {}
    virtual void OnInit() {}
    virtual void OnIdle() {}
    // Every message but the destruction (kind, wParam, lParam and the paint area).
    virtual void OnMessage(const platform::ui::Message& msg) {}

    // Makes this the application, creates the hidden window and calls OnCreate.
    // Null when the window could not be created or OnCreate returned 0.
    KRHWND Create(KRHINSTANCE hInstance, int nCmdShow, int x, int y, int nWidth, int nHeight, const char* lpszName,
                  KRHWND hParent);
    // Runs the message loop until the window is destroyed; the exit code.
    int AppMain();
    // The registered window procedure: forwards to the application object.
    static intptr_t WndProc(const platform::ui::Message& msg);
    static CAppBase* GetApp() { return s_lpApp; }

    KRHWND m_hWnd = nullptr;
    KRHINSTANCE m_hInstance = nullptr;
    std::unique_ptr<platform::ui::Menu> m_hMenu;
    std::shared_ptr<const platform::ui::Image> m_hCheckBitmap;
    int32_t m_nWidth = 0, m_nHeight = 0;
    int32_t m_nX = 0, m_nY = 0;
    char m_szName[64] = {};
    int32_t m_bQuit = 0;
    int32_t m_bActive = 0;

protected:
    intptr_t _WndProc(const platform::ui::Message& msg);
    // After an idle pass: -1 when it ran a frame (the next one is due a 60th of a
    // second after it), else the milliseconds until the work in hand (a transition
    // step) is due.
    virtual int32_t _IdleDue() { return -1; }
    KRHWND _CreateWnd(KRHWND hParent);

private:
    // When the next idle pass is due, from the pass that started at `now`.
    uint32_t _NextIdle(uint32_t now);

    static CAppBase* s_lpApp;
    uint32_t m_dwFrameBase = 0;  // start of the current run of frames
    uint32_t m_nFrames = 0;      // frames since then (under 60)
    bool m_bStarted = false;     // the first idle pass has run
};

// The picture of an icon resource (0x00RRGGBB with alpha in the top byte, 32 x 32);
// nullptr for the system's own icon and unknown ids.
std::shared_ptr<const platform::ui::Image> KRGetIconResource(uint32_t id);
