/*
 * Turns window messages into game actions: commands, keys, mouse points, activation and minimising
 * enter through KRMenuOnMessage. The function keys mostly post a menu command instead of acting
 * themselves, so a key and its menu item share the path through KRMenuCommand, which ends by
 * refreshing the menu. KRUpdateMenu derives the enabled items from the current task, and some
 * shortcuts read those states back before they post. Dialogs and the full-screen bar go through a
 * table of replaceable functions, used in place of the real ones where set.
 */
#include "engine/app/MenuCommands.h"

#include "engine/audio/AudioManager.h"
#include "engine/data/GameData.h"
#include "engine/dialogs/MessageDialogs.h"
#include "engine/dialogs/SettingDialogs.h"
#include "engine/app/GameApp.h"
#include "engine/app/TaskManager.h"
#include "engine/graphics/GDIScreenManager.h"
#include "platform/codepage.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

namespace {

int32_t CurrentTask(const CGameApp& app) { return app.m_TaskManager.m_nIndex; }

// Every screen that plays a scenario (the replays and the mini-game's stories too), so
// that skip mode never outlives the activation.
bool IsStoryPlayer(int32_t nTask) {
    // Task 0 is ruled out before the comparisons, so it cannot match a flow id that is 0.
    if (nTask == 0) return false;
    if (nTask == KRGetFlowIds().nStory) return true;
    return krs::IsExtendedEdition() ? nTask == KRT_RECALL_STORY || nTask == KRT_APPRE_STORY || nTask == KRT_MINIGAME_STORY
                                    : nTask == 14;
}

bool FullScreen(const CGameApp& app) { return app.m_lpData && app.m_lpData->m_System.m_byFullScreen == 1; }

bool ItemEnabled(const CGameApp& app, uint32_t id) {
    // Any state other than 0 counts as not enabled. Without a menu nothing is enabled, so F2, F3
    // and F6 do nothing.
    return app.m_hMenu && app.m_hMenu->GetState(id, ui::MenuBy::Command) == 0;
}

bool Confirm(CGameApp& app, const char* questionUtf8) {
    // The text is converted to code page 936 first, so a replacement function receives the same
    // bytes as the real dialog.
    const std::string question = platform::FromUtf8(questionUtf8, platform::CodePage::CP936);
    KRMENUDIALOGS& dialogs = KRGetMenuDialogs();
    if (dialogs.confirm) return dialogs.confirm(question);
    CConfirmDlg dlg;
    dlg.SetText(question.c_str());
    // Any result but yes counts as a refusal, including a dialog that fails to open.
    return dlg.DoModal(app.m_hInstance, app.m_hWnd) == KR_ID_YES;
}

// Each run builds a new dialog and ignores its result.
template <class Dialog>
void Run(CGameApp& app) {
    Dialog dlg;
    dlg.DoModal(app.m_hInstance, app.m_hWnd);
}

void RunModal(CGameApp& app, uint32_t id) {
    KRMENUDIALOGS& dialogs = KRGetMenuDialogs();
    // A replacement takes over every id, even those the switch below does not know.
    if (dialogs.runModal) {
        dialogs.runModal(id);
        return;
    }
    switch (id) {
    case IDM_SYSTEM_SETTING: Run<CSystemSettingDlg>(app); break;
    case IDM_NAME_SETTING: Run<CNameSettingDlg>(app); break;
    case IDM_TEXT_SETTING: Run<CTextSettingDlg>(app); break;
    case IDM_SOUND_SETTING: Run<CSoundSettingDlg>(app); break;
    case IDM_VERSION: Run<CVersionDlg>(app); break;
    default: break;
    }
}

bool CreateMenuBar(CGameApp& app) {
    KRMENUDIALOGS& dialogs = KRGetMenuDialogs();
    if (dialogs.createMenuBar) return dialogs.createMenuBar();
    if (!app.m_MenuBar.Create(app.m_hInstance, app.m_hWnd)) return false;
    // The bar is given a plain pointer to the window's menu; m_hMenu goes on owning it. It is
    // attached only once the bar exists.
    app.m_MenuBar.AttachMenu(app.m_hMenu.get());
    return true;
}

// Into the current screen's own ring, as from the screen itself.
void PostToCurrent(CGameApp& app, int32_t nCode) {
    CKRTaskGroup* task = app.m_TaskManager.m_lpTask;
    // The event carries the index of the current task; with no current task it is dropped.
    if (task) task->PostEvent(KREVENT{CurrentTask(app), nCode, 0, 0});
}

void RemoveMenuBar(CGameApp& app) {
    KRMENUDIALOGS& dialogs = KRGetMenuDialogs();
    const bool removed = dialogs.destroyMenuBar ? dialogs.destroyMenuBar() : app.m_MenuBar.Destroy() == 1;
    // The shown flag is cleared only after a successful removal, so after a failed one the next
    // mouse move off the bar tries again.
    if (removed) app.m_bMenuBarShown = 0;
}

// 40006 and 40007: only a real change of the mode counts.
void SwitchScreenMode(CGameApp& app, bool bFull) {
    CGameData* data = app.m_lpData;
    if (!data || FullScreen(app) == bFull) return;
    CGDIScreenManager* screen = GetScreenManager();
    // The setting changes only after the screen manager reports success, so a refused switch
    // leaves the stored mode and the menu marks as they were.
    if (screen->SetFullScreen(bFull ? 1 : 0) != 1) return;
    data->m_System.m_byFullScreen = bFull ? 1 : 0;
    // The bar lives only in full screen; left shown it would keep the window's menu.
    if (!bFull && app.m_bMenuBarShown) RemoveMenuBar(app);
    if (krs::IsExtendedEdition() && KRGetFlowIds().IsMiniGame(CurrentTask(app))) PostToCurrent(app, KRE_SCREEN_MODE);
}

// A point over the shown bar, or any point while a pop-up of the menu is open,
// belongs to the menu, as it would to a window of its own: the window layer
// reports every point of the screen to the game window.
bool OverMenu(const CGameApp& app, intptr_t lParam) {
    if (ui::IsMenuOpen()) return true;
    const ui::DialogHandle bar = app.m_MenuBar.m_hDlg;
    // The rectangle is asked only of a bar that is marked shown, alive and visible; otherwise the
    // point belongs to the game.
    if (!app.m_bMenuBarShown || !bar || !ui::IsDialogAlive(bar) || !ui::IsDialogVisible(bar)) return false;
    const ui::Rect rc = ui::GetDialogRect(bar);
    const int x = ui::PointX(lParam), y = ui::PointY(lParam);
    // Right and bottom are exclusive: with a right edge of 640, x 639 is on the bar and 640 is
    // not.
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

// The full-screen bar rule, before a move reaches the tree.
void MenuBarRule(CGameApp& app, intptr_t lParam) {
    if (!FullScreen(app)) return;
    const int x = ui::PointX(lParam), y = ui::PointY(lParam);
    const bool miniGame = KRGetFlowIds().IsMiniGame(CurrentTask(app));
    if (!app.m_bMenuBarShown) {
        // The top two rows of the screen call up the bar. In a mini-game only the right half does:
        // with a width of 640, x must be 320 or more.
        if ((y == 0 || y == 1) && (!miniGame || x >= app.m_nWidth / 2)) {
            if (CreateMenuBar(app)) app.m_bMenuBarShown = 1;
        }
    } else {
        // The caller has already filtered out points over the bar or an open pop-up, so a move
        // that gets here has left the menu.
        RemoveMenuBar(app);
    }
}

void OnKeyUp(CGameApp& app, const ui::Message& msg) {
    switch (msg.wParam) {
    case ui::kVkF1:
        // Posted and not called, so the command runs as a message of its own after the key has
        // been handled.
        ui::PostCommand(IDM_VERSION);
        return;
    case ui::kVkF2:
        if (ItemEnabled(app, IDM_SAVE)) ui::PostCommand(IDM_SAVE);
        return;
    case ui::kVkF3:
        if (ItemEnabled(app, IDM_LOAD)) ui::PostCommand(IDM_LOAD);
        return;
    case ui::kVkF4:
        // Matches KRUpdateMenu, which disables the screen menu during a mini-game; without this
        // test F4 would get round that.
        if (krs::IsExtendedEdition() && KRGetFlowIds().IsMiniGame(CurrentTask(app))) return;
        ui::PostCommand(FullScreen(app) ? IDM_WINDOW : IDM_FULLSCREEN);
        return;
    case ui::kVkF6:
        if (ItemEnabled(app, IDM_SKIP)) ui::PostCommand(IDM_SKIP);
        return;
    default:
        // Other keys are released to the tasks; the function keys handled above do not reach them
        // from here.
        app.m_TaskManager.DispatchKey(msg.kind, msg.wParam, msg.lParam);
        return;
    }
}

}  // namespace

KRMENUDIALOGS& KRGetMenuDialogs() {
    // One table lives for the whole program, so a function set through the returned reference
    // holds for later calls.
    static KRMENUDIALOGS dialogs;
    return dialogs;
}

void KRMenuCommand(CGameApp& app, uint32_t nId) {
    CGameData* data = app.m_lpData;
    const KRFLOWIDS& ids = KRGetFlowIds();
    switch (nId) {
    case IDM_TITLE:
        if (Confirm(app, "确定要返回标题画面吗？")) app.m_TaskManager.SendEvent(KRE_TITLE, IDM_TITLE, 0);
        break;
    case IDM_QUIT:
        if (Confirm(app, "确定要退出游戏吗？")) app.m_TaskManager.SendEvent(KRE_QUIT, IDM_QUIT, 0);
        break;
    case IDM_SAVE:
        app.m_TaskManager.SendEvent(KRE_RESULT, ids.nSave, 0);
        break;
    case IDM_LOAD:
        app.m_TaskManager.SendEvent(KRE_RESULT, ids.nLoad, 0);
        break;
    case IDM_WINDOW:
        SwitchScreenMode(app, false);
        break;
    case IDM_FULLSCREEN:
        SwitchScreenMode(app, true);
        break;
    case IDM_SKIP:
        // Goes straight to the tasks and not through OnKeyUp, which would post this same command
        // again without end.
        app.m_TaskManager.DispatchKey(ui::MsgKind::KeyUp, ui::kVkF6, 0);
        break;
    case IDM_SYSTEM_SETTING:
    case IDM_NAME_SETTING:
    case IDM_TEXT_SETTING:
    case IDM_SOUND_SETTING:
    case IDM_VERSION:
        RunModal(app, nId);
        break;
    case IDM_FAST_TEXT:
        // Any non-zero value becomes 0 and 0 becomes 1, so the result fits KRUpdateMenu, which
        // ticks the item only for exactly 1.
        if (data) data->m_System.m_byFastText = data->m_System.m_byFastText ? 0 : 1;
        break;
    case IDM_FAST_SCREEN:
        if (data) {
            data->m_System.m_byFastScreen = data->m_System.m_byFastScreen ? 0 : 1;
            // The screen manager keeps its own inverted copy, set in OnCreate; without this line
            // the change would not reach transitions in this session.
            GetScreenManager()->m_bEffectWait = data->m_System.m_byFastScreen ? 0 : 1;
        }
        break;
    default:
        break;
    }
    // Runs after every command, even a declined or unknown one, because a dialog or mode switch
    // may have changed what the marks show.
    app.UpdateMenu();
}

void KRMenuOnMessage(CGameApp& app, const ui::Message& msg) {
    switch (msg.kind) {
    case ui::MsgKind::Command:
        // Only the low word of wParam is the command id.
        KRMenuCommand(app, ui::LoWord(msg.wParam));
        break;
    case ui::MsgKind::KeyDown:
        app.m_TaskManager.DispatchKey(msg.kind, msg.wParam, msg.lParam);
        break;
    case ui::MsgKind::KeyUp:
        OnKeyUp(app, msg);
        break;
    case ui::MsgKind::MouseMove:
        // Has to come before the bar rule, which would otherwise remove the bar as soon as the
        // pointer moved onto it.
        if (OverMenu(app, msg.lParam)) break;
        MenuBarRule(app, msg.lParam);
        app.m_TaskManager.DispatchMouse(msg.kind, msg.wParam, msg.lParam);
        break;
    case ui::MsgKind::LButtonDown:
    case ui::MsgKind::LButtonUp:
    case ui::MsgKind::RButtonDown:
    case ui::MsgKind::RButtonUp:
    case ui::MsgKind::MouseWheel:
        // Clicks and the wheel over the menu stop here, so they do not also act on the screen
        // beneath.
        if (OverMenu(app, msg.lParam)) break;
        app.m_TaskManager.DispatchMouse(msg.kind, msg.wParam, msg.lParam);
        break;
    case ui::MsgKind::ActivateApp:
        // A zero wParam means the program lost activation; only a screen that plays a story is
        // told.
        if (msg.wParam == 0 && IsStoryPlayer(CurrentTask(app))) PostToCurrent(app, KRE_DEACTIVATE);
        break;
    case ui::MsgKind::SysCommand:
        if (CAudioManager* audio = GetAudioManager()) {
            // Minimising pauses the sound and restoring resumes it; other system commands leave it
            // alone.
            if (msg.wParam == static_cast<uintptr_t>(ui::SysCmd::Minimize)) audio->PauseAll();
            if (msg.wParam == static_cast<uintptr_t>(ui::SysCmd::Restore)) audio->ResumeAll();
        }
        break;
    default:
        break;
    }
}

void KRUpdateMenu(CGameApp& app) {
    ui::Menu* menu = app.m_hMenu.get();
    CGameData* data = app.m_lpData;
    if (menu && data) {
        // The check pictures are installed once, on the first refresh that finds both the menu and
        // the data.
        if (!app.m_bCheckInstalled) {
            for (uint32_t id : {IDM_WINDOW, IDM_FULLSCREEN, IDM_FAST_TEXT, IDM_FAST_SCREEN})
                menu->SetItemCheckImage(id, ui::MenuBy::Command, app.m_hCheckBitmap);
            app.m_bCheckInstalled = 1;
        }
        const SYSTEMDATA& sys = data->m_System;
        menu->CheckRadioItem(IDM_WINDOW, IDM_FULLSCREEN, sys.m_byFullScreen == 1 ? IDM_FULLSCREEN : IDM_WINDOW,
                             ui::MenuBy::Command);
        menu->CheckItem(IDM_FAST_TEXT, ui::MenuBy::Command, sys.m_byFastText == 1);
        menu->CheckItem(IDM_FAST_SCREEN, ui::MenuBy::Command, sys.m_byFastScreen == 1);

        // Everything is switched off first and the current task then switches on what it allows,
        // so a screen not named below leaves save, load and skip disabled.
        for (uint32_t id : {IDM_SAVE, IDM_LOAD, IDM_SKIP}) menu->EnableItem(id, ui::MenuBy::Command, false);
        menu->EnableItem(KR_MENU_POS_SCREEN, ui::MenuBy::Position, false);
        menu->EnableItem(KR_MENU_POS_SETTINGS, ui::MenuBy::Position, false);

        const KRFLOWIDS& ids = KRGetFlowIds();
        const int32_t task = CurrentTask(app);
        if (task == ids.nStory) {
            menu->EnableItem(IDM_SAVE, ui::MenuBy::Command, true);
            menu->EnableItem(IDM_LOAD, ui::MenuBy::Command, true);
            // Skipping is offered only for a scenario already seen; the story screen always offers
            // save and load, the title only load.
            if (data->GamIsScenarioSeen(data->m_nLoadedScenario))
                menu->EnableItem(IDM_SKIP, ui::MenuBy::Command, true);
        } else if (task == ids.nTitle) {
            menu->EnableItem(IDM_LOAD, ui::MenuBy::Command, true);
        }
        const bool miniGame = krs::IsExtendedEdition() && ids.IsMiniGame(task);
        menu->EnableItem(KR_MENU_POS_SCREEN, ui::MenuBy::Position, !miniGame);
        // The settings menu is closed only during the opening.
        menu->EnableItem(KR_MENU_POS_SETTINGS, ui::MenuBy::Position, task != ids.nOpening);
    }
    ui::DrawMenuBar();
}

// The window procedure's share and the menu refresh of the application live with
// the commands they hand over to.
void CGameApp::OnMessage(const ui::Message& msg) {
    // Painting is finished here and does not reach the command handling.
    if (msg.kind == ui::MsgKind::Paint) {
        GetScreenManager()->Paint(&msg.paint);
        return;
    }
    // Menu commands, keys, the mouse, activation and minimising.
    KRMenuOnMessage(*this, msg);
}

void CGameApp::UpdateMenu() {
    ++m_nMenuUpdates;
    KRUpdateMenu(*this);
}
