/*
 * Routes the dialog runtime's messages, which arrive at plain static procedures, to the dialog
 * object on show. DoModal and Create record that object in one of two static pointers, one per
 * kind, and then run the virtual _RunModal or _Create. The matching static procedure looks the
 * pointer up and calls the object's DlgProc. The pointers do not own what they designate, so the
 * destructor clears them.
 */
#include "engine/dialogs/DialogBase.h"

#include "engine/dialogs/DialogResources.h"
#include "platform/ui/window.h"

using namespace platform::ui;

CDialogBase* CDialogBase::s_lpModalDialog = nullptr;
CDialogBase* CDialogBase::s_lpModelessDialog = nullptr;

CDialogBase::CDialogBase() = default;

CDialogBase::~CDialogBase() {
    // A dialog object that goes away must not stay designated.
    if (s_lpModalDialog == this) s_lpModalDialog = nullptr;
    if (s_lpModelessDialog == this) s_lpModelessDialog = nullptr;
    m_hOwner = nullptr;
}

int CDialogBase::_RunModal(KRINSTANCE, KRWINDOW) {
    KRRegisterDialogResources();
    return RunModalDialog(GetTemplateID(), &CDialogBase::ModalDlgProc);
}

DialogHandle CDialogBase::_Create(KRINSTANCE, KRWINDOW) { return nullptr; }

int CDialogBase::_Destroy() { return 0; }

uint32_t CDialogBase::GetTemplateID() { return 0; }

int CDialogBase::DoModal(KRINSTANCE hInstance, KRWINDOW hOwner) {
    // A modal dialog may open while the modeless menu bar is up (its commands end up
    // here), so only the modal designation is taken, and given back afterwards.
    CDialogBase* lpOuter = s_lpModalDialog;
    s_lpModalDialog = this;
    m_hOwner = hOwner;
    int nResult = _RunModal(hInstance, hOwner);
    s_lpModalDialog = lpOuter == this ? nullptr : lpOuter;
    return nResult;
}

DialogHandle CDialogBase::Create(KRINSTANCE hInstance, KRWINDOW hOwner) {
    CDialogBase* lpBefore = s_lpModelessDialog;
    // Taken before _Create, so that messages sent while the window is being made already find this
    // object; without a designation ModelessDlgProc answers 0.
    s_lpModelessDialog = this;
    m_hOwner = hOwner;
    DialogHandle hDlg = _Create(hInstance, hOwner);
    if (!hDlg) {
        s_lpModelessDialog = lpBefore == this ? nullptr : lpBefore;
        m_hOwner = nullptr;
    }
    return hDlg;
}

int CDialogBase::Destroy() {
    int nResult = _Destroy();
    m_hOwner = nullptr;
    if (s_lpModelessDialog == this) s_lpModelessDialog = nullptr;
    return nResult;
}

intptr_t CDialogBase::ModalDlgProc(DialogHandle hDlg, const Message& msg) {
    return s_lpModalDialog ? s_lpModalDialog->DlgProc(hDlg, msg) : 0;
}

intptr_t CDialogBase::ModelessDlgProc(DialogHandle hDlg, const Message& msg) {
    return s_lpModelessDialog ? s_lpModelessDialog->DlgProc(hDlg, msg) : 0;
}

void CDialogBase::_PlaceDialog(DialogHandle hDlg) {
    Rect rc = GetDialogRect(hDlg);
    // Before the window exists the game data holds no size; the game screen is 640 x 480.
    int nWidth = m_lpData && m_lpData->m_nWidth > 0 ? m_lpData->m_nWidth : 640;
    int nHeight = m_lpData && m_lpData->m_nHeight > 0 ? m_lpData->m_nHeight : 480;
    // A rect 300 wide and 168 high on a 640 x 480 screen moves to x = left + 170 and y = top + 156
    // less the caption height.
    int x = rc.left + (nWidth - rc.Width()) / 2;
    int y = rc.top + (nHeight - rc.Height()) / 2 - GetCaptionHeight();
    MoveDialog(hDlg, x, y);
}

// Derived procedures call this first and return at once on true, because the dialog has then been
// told to end; on false the message is still theirs to handle.
bool CDialogBase::_EndBy(DialogHandle hDlg, const Message& msg, std::initializer_list<KRENDBUTTON> buttons,
                         int nCloseCode) {
    if (msg.kind == MsgKind::Close) {
        EndDialog(hDlg, nCloseCode);
        return true;
    }
    for (const KRENDBUTTON& b : buttons)
        if (KRIsClick(msg, b.nId)) {
            EndDialog(hDlg, b.nCode);
            return true;
        }
    return false;
}
