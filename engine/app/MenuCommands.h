// The window procedure's handling of the menu commands, the function keys, the
// routing of keys and mouse into the task tree, the full-screen menu bar,
// activation and minimising; and the refresh of the menu's marks and states.
// CGameApp::OnMessage and CGameApp::UpdateMenu (defined with them) hand over to these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/app/MenuResource.h"  // the command ids
#include "platform/ui/events.h"

class CGameApp;

// Top-level positions of the pop-ups the refresh greys.
inline constexpr uint32_t KR_MENU_POS_SCREEN = 3;
inline constexpr uint32_t KR_MENU_POS_SETTINGS = 5;

// What the commands open. An empty member uses the program's own dialog; a test
// puts its own in to answer and to see what was opened.
struct KRMENUDIALOGS {
    // The yes/no confirmation with this question (CP936 bytes); true for yes.
    std::function<bool(const std::string& question)> confirm;
    // Runs the modal dialog of a command: 40009, 40010, 40011, 40012 or 40015.
    std::function<void(uint32_t nCommand)> runModal;
    // The full-screen menu bar: shown with the window's menu attached (true when
    // it was made), and removed (true when it was).
    std::function<bool()> createMenuBar;
    std::function<bool()> destroyMenuBar;
};
KRMENUDIALOGS& KRGetMenuDialogs();

// Every message of the window but the paint (which the application draws itself).
void KRMenuOnMessage(CGameApp& app, const platform::ui::Message& msg);
// One menu command, then the menu refresh.
void KRMenuCommand(CGameApp& app, uint32_t nId);
// Marks and enabled states from the current task and the settings; redraws the strip.
void KRUpdateMenu(CGameApp& app);
