/*
 * Shows the main window's menu in a modeless dialog and turns menu choices and function keys into
 * commands for the main window. A key does not post its command directly: DlgProc has the item
 * chosen on the bar, and the Command message that results goes through the same path as a mouse
 * choice, ending in _Forward. The bar needs its menu attached after creation, since most keys
 * first look up an item's state there.
 */
#include "engine/dialogs/MenuBarDialog.h"

#include "engine/dialogs/DialogResources.h"
#include "platform/ui/window.h"

using namespace platform::ui;

namespace {
constexpr uint32_t kFirstCommand = 40002, kLastCommand = 40015;
constexpr uint32_t kCmdSave = 40004, kCmdLoad = 40005, kCmdWindow = 40006, kCmdFullScreen = 40007, kCmdSkip = 40008,
                   kCmdVersion = 40015;
constexpr uint32_t kScreenPopupPos = 3;
}  // namespace

uint32_t CMenuBarDlg::GetTemplateID() { return KR_IDD_MENU_BAR; }

DialogHandle CMenuBarDlg::_Create(KRINSTANCE, KRWINDOW) {
    KRRegisterDialogResources();
    m_hDlg = CreateModelessDialog(GetTemplateID(), &CDialogBase::ModelessDlgProc);
    if (m_hDlg) ShowDialog(m_hDlg, true);
    return m_hDlg;
}

int CMenuBarDlg::_Destroy() {
    if (m_hDlg) {
        ShowDialog(m_hDlg, false);
        // The menu belongs to the main window, so it is detached before the dialog that carries it
        // is destroyed.
        SetDialogMenu(m_hDlg, nullptr);
        DestroyDialog(m_hDlg);
        m_hDlg = nullptr;
    }
    // Also 1 when there was no window, so a repeated call does no harm.
    return 1;
}

void CMenuBarDlg::AttachMenu(Menu* lpMenu) {
    if (m_hDlg) SetDialogMenu(m_hDlg, lpMenu);
}

// Ending the dialog leaves m_hDlg set; the window itself is released later by _Destroy.
void CMenuBarDlg::_Forward(uint32_t nCommand) {
    PostCommand(nCommand);
    EndDialog(m_hDlg, 0);
}

bool CMenuBarDlg::_ItemEnabled(uint32_t nCommand) {
    Menu* lpMenu = GetDialogMenu(m_hDlg);
    // Exactly 0 is required, so any state flag counts as not enabled, and so does a bar without a
    // menu.
    return lpMenu && lpMenu->GetState(nCommand, MenuBy::Command) == 0;
}

intptr_t CMenuBarDlg::DlgProc(DialogHandle hDlg, const Message& msg) {
    switch (msg.kind) {
        case MsgKind::InitDialog: {
            // Stored here as well as in _Create, because this message can arrive before
            // CreateModelessDialog has returned.
            m_hDlg = hDlg;
            int nWidth = m_lpData && m_lpData->m_nWidth > 0 ? m_lpData->m_nWidth : 640;
            MoveDialog(hDlg, 0, 0);
            // The template's height is 0, so the height comes from the outer size of an empty
            // client area, less five pixels.
            SetDialogSize(hDlg, nWidth, OuterSizeFromClient(0, 0, true).height - 5);
            SetDialogCaption(hDlg, GetWindowTitle());
            return 1;
        }
        case MsgKind::Command: {
            uint32_t nCommand = KRCommandId(msg);
            // A hidden bar forwards nothing more: one choice, one command.
            if (nCommand < kFirstCommand || nCommand > kLastCommand || !IsDialogVisible(hDlg)) return 0;
            _Forward(nCommand);
            return 1;
        }
        case MsgKind::KeyUp: {
            uint32_t nCommand = 0;
            switch (msg.wParam) {
                // The version command is the one key that does not depend on the menu's state.
                case kVkF1: nCommand = kCmdVersion; break;
                case kVkF2: nCommand = _ItemEnabled(kCmdSave) ? kCmdSave : 0; break;
                case kVkF3: nCommand = _ItemEnabled(kCmdLoad) ? kCmdLoad : 0; break;
                case kVkF6: nCommand = _ItemEnabled(kCmdSkip) ? kCmdSkip : 0; break;
                case kVkF4: {
                    // The screen pop-up is greyed while the mode must not change (the mini-game).
                    Menu* lpMenu = GetDialogMenu(hDlg);
                    // Without a menu the state reads as not found, and F4 does nothing.
                    uint32_t nState = lpMenu ? lpMenu->GetState(kScreenPopupPos, MenuBy::Position) : kMenuNotFound;
                    if (nState != kMenuNotFound && !(nState & kMenuGrayed))
                        nCommand = m_lpData && m_lpData->m_System.m_byFullScreen ? kCmdWindow : kCmdFullScreen;
                    break;
                }
                default: break;
            }
            if (!nCommand) return 0;
            // To the bar itself, which forwards it as a chosen item.
            input::ChooseMenuItem(hDlg, nCommand);
            return 1;
        }
        case MsgKind::SysCommand:
            // The bar stays where it is.
            return msg.wParam == uintptr_t(SysCmd::Move) ? 1 : 0;
        default: return 0;
    }
}
