// The modeless menu bar of full screen: the main window's menu attached to a
// caption-high dialog at the top of the screen. Choosing an item posts the same
// command to the main window (platform::ui::PostCommand) and hides the bar; the
// main window destroys it on its next mouse move.
//
// What the main window does with it:
//   HWND-like handle = bar.Create(instance, owner);   // nullptr on failure
//   if (handle) { shown = 1; bar.AttachMenu(platform::ui::GetWindowMenu()); }
//   ... next mouse move over the game: if (bar.Destroy()) shown = 0;
// The bar's function keys: F1 -> 40015; F2, F3, F6 -> 40004, 40005, 40008 only while
// the item is enabled (state 0) in the attached menu; F4 -> 40006 in full screen,
// else 40007, only while the screen pop-up (position 3) is not greyed, so the bar
// keeps the main window's rule that the mode does not change during the mini-game
// (UpdateMenu greys that pop-up there).
#pragma once

#include "engine/dialogs/DialogBase.h"
#include "platform/ui/menu.h"

class CMenuBarDlg : public CDialogBase {
public:
    intptr_t DlgProc(platform::ui::DialogHandle hDlg, const platform::ui::Message& msg) override;
    uint32_t GetTemplateID() override;
    platform::ui::DialogHandle _Create(KRINSTANCE hInstance, KRWINDOW hOwner) override;
    // Hides the bar, gives the menu back and destroys the dialog window; 1.
    int _Destroy() override;

    // Attaches the main window's menu (not owned) to the bar.
    void AttachMenu(platform::ui::Menu* lpMenu);

    platform::ui::DialogHandle m_hDlg = nullptr;

private:
    void _Forward(uint32_t nCommand);
    bool _ItemEnabled(uint32_t nCommand);
};
