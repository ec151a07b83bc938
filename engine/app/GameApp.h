// The application object: ties the services together. Its creation handler starts
// the screen manager, the audio manager, the message log and the task manager; each
// idle pass runs one transition step or one frame of the task tree; its destruction
// handler saves the settings and shuts everything down.
#pragma once

#include <cstdint>

#include "engine/dialogs/MenuBarDialog.h"
#include "engine/app/AppBase.h"
#include "engine/app/TaskManager.h"

inline constexpr uint32_t KR_IDI_GAME = 102;
inline constexpr uint32_t KR_IDR_MENU = 112;

// Bounds a window is kept inside (right and bottom exclusive).
struct KRBOUNDS {
    int32_t left, top, right, bottom;
};

class CGameApp : public CAppBase {
public:
    uint32_t GetIconId() override { return KR_IDI_GAME; }
    uint32_t GetMenuId() override { return KR_IDR_MENU; }
    int OnCreate() override;
    void OnDestroy() override;
    void OnInit() override;
    void OnIdle() override;
    void OnMessage(const platform::ui::Message& msg) override;

    // Refreshes the menu's marks and enabled states.
    void UpdateMenu();

    // Keeps a window of the outer size inside the bounds, each axis on its own.
    static void KeepOnScreen(int32_t& x, int32_t& y, int32_t nOuterWidth, int32_t nOuterHeight,
                             const KRBOUNDS& bounds);
    // The bounds of this game: the whole screen, or the work area in the main game.
    static KRBOUNDS WindowBounds();

protected:
    int32_t _IdleDue() override;

public:
    CKRTaskManager m_TaskManager;
    CMenuBarDlg m_MenuBar;  // the full-screen menu bar
    int32_t m_bCheckInstalled = 0;
    int32_t m_bMenuBarShown = 0;
    int32_t m_nMenuUpdates = 0;  // how often the menu was refreshed (tests)
};

extern CGameApp g_GameApp;
