// Base of every dialog of the program. A dialog object lives on its caller's stack
// (modal) or in the application object (the modeless menu bar); the dialog runtime
// calls one static procedure per kind, which forwards to the current object.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/data/GameData.h"
#include "engine/core/SystemObject.h"
#include "platform/ui/dialog.h"

// End codes of the dialogs.
enum : int {
    KR_ID_OK = 1002,
    KR_ID_CANCEL = 1003,
    KR_ID_YES = 6,
    KR_ID_NO = 7,
    KR_ID_CLOSED = 2,  // message dialog closed by its close box
};

class CDialogBase : public CSystemObject {
public:
    CDialogBase();
    ~CDialogBase() override;

    // Virtual operations, in slot order after the destructor.
    virtual intptr_t DlgProc(platform::ui::DialogHandle hDlg, const platform::ui::Message& msg) = 0;
    // Runs the template of GetTemplateID as a modal dialog; its end code, or -1.
    virtual int _RunModal(KRINSTANCE hInstance, KRWINDOW hOwner);
    // Modeless dialogs only; the default makes none.
    virtual platform::ui::DialogHandle _Create(KRINSTANCE hInstance, KRWINDOW hOwner);
    virtual int _Destroy();
    virtual uint32_t GetTemplateID();

    // Runs this dialog modally and returns its end code. Only the modal designation
    // changes while it runs: a modeless dialog open beside it keeps its object, and
    // the designation is given back when the dialog ends.
    int DoModal(KRINSTANCE hInstance, KRWINDOW hOwner);
    // The modeless pair (the menu bar).
    platform::ui::DialogHandle Create(KRINSTANCE hInstance, KRWINDOW hOwner);
    int Destroy();

    // The procedures the runtime calls; 0 while no object is current.
    static intptr_t ModalDlgProc(platform::ui::DialogHandle hDlg, const platform::ui::Message& msg);
    static intptr_t ModelessDlgProc(platform::ui::DialogHandle hDlg, const platform::ui::Message& msg);
    static CDialogBase* GetCurrentModal() { return s_lpModalDialog; }
    static CDialogBase* GetCurrentModeless() { return s_lpModelessDialog; }

    // Centres the dialog over the game screen, raised by a caption's height.
    void _PlaceDialog(platform::ui::DialogHandle hDlg);

    // Ends the dialog for a click of one of the buttons (id, end code) or for its
    // close box (nCloseCode); true when it did.
    struct KRENDBUTTON {
        uint32_t nId;
        int nCode;
    };
    static bool _EndBy(platform::ui::DialogHandle hDlg, const platform::ui::Message& msg,
                       std::initializer_list<KRENDBUTTON> buttons, int nCloseCode);

    KRWINDOW m_hOwner = nullptr;

protected:
    static CDialogBase* s_lpModalDialog;
    static CDialogBase* s_lpModelessDialog;
};

// First byte of a two-byte character in CP932 (the half-width katakana 0xA1..0xDF are
// single bytes there).
inline bool KRIsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Command helpers for dialog procedures.
inline uint32_t KRCommandId(const platform::ui::Message& msg) { return platform::ui::LoWord(msg.wParam); }
inline bool KRIsClick(const platform::ui::Message& msg, uint32_t id) {
    return msg.kind == platform::ui::MsgKind::Command && platform::ui::LoWord(msg.wParam) == id &&
           platform::ui::HiWord(msg.wParam) == platform::ui::kNotifyClicked;
}
