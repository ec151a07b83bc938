// The dialog runtime: templates declared in our resource tables, modal dialogs
// (a nested loop: the game is frozen, the window still repaints) and modeless
// ones, their controls, and a dialog procedure told what happens.
//
// Control rectangles are in PIXELS of the dialog's client area (below its caption).
// Texts in templates are UTF-8 in the source; at run time every text a dialog
// procedure sets or reads is code-page bytes in the template's code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/codepage.h"
#include "platform/ui/events.h"
#include "platform/ui/image.h"

namespace platform::ui {

class Menu;

enum class ControlKind { Static, GroupBox, PushButton, CheckBox, RadioButton, Trackbar, ListBox, Edit, Picture };

enum ControlStyle : uint32_t {
    kStyleDefault = 0x1,   // push button chosen by Enter
    kStyleCancel = 0x2,    // push button chosen by Escape (without one, Escape closes the dialog)
    kStyleReadOnly = 0x4,  // edit
    kStyleGroup = 0x8,     // first radio button of a group
    kStyleDisabled = 0x10, // starts disabled
    kStyleCentre = 0x20,   // static text centred
};

struct ControlDef {
    ControlKind kind;
    int id;            // -1 for labels nobody addresses
    const char* text;  // caption (UTF-8); may be nullptr
    int x, y, width, height;  // pixels in the dialog's client area
    uint32_t style = 0;
};

struct DialogTemplate {
    uint32_t id;          // resource id
    const char* caption;  // UTF-8
    int width, height;    // client area in pixels
    CodePage codePage;
    std::span<const ControlDef> controls;
};

// Resource tables register their templates once (before the dialog is run).
void RegisterDialogTemplate(const DialogTemplate& tmpl);
const DialogTemplate* FindDialogTemplate(uint32_t id);

class Dialog;
using DialogHandle = Dialog*;

// The dialog procedure is sent:
//  InitDialog  once, after the controls exist (the dialog is already placed by its template)
//  Command     wParam = MakeWParam(control id, Notify): button, check box and radio clicks
//              (kNotifyClicked), list box selection (kNotifySelChange), edit change
//              (kNotifyEditChange); a menu item of the dialog's menu (id, 0)
//  HScroll     a trackbar moved: wParam = new position, lParam = control id
//  Close       close box or Escape without a cancel button
//  LButtonUp, RButtonUp   button released over the dialog: lParam = MakePointParam (dialog client)
//  KeyUp       wParam = VKey (when the dialog has the keyboard)
//  SysCommand  wParam = SysCmd::Move before the player drags the dialog: return nonzero to refuse
// It returns nonzero when it handled the message.
using DialogProc = std::function<intptr_t(DialogHandle, const Message&)>;

// Runs a modal dialog; returns the code given to EndDialog, or -1 when the template is
// unknown or the dialog cannot be shown. While it runs, the game gets no input and no
// idle pass; the main window's Paint and posted messages are still dispatched.
int RunModalDialog(uint32_t templateId, DialogProc proc);
int RunModalDialog(const DialogTemplate& tmpl, DialogProc proc);
// Creates and shows a modeless dialog (nullptr on failure). It stays open beside the game.
DialogHandle CreateModelessDialog(uint32_t templateId, DialogProc proc);
DialogHandle CreateModelessDialog(const DialogTemplate& tmpl, DialogProc proc);
// A modal dialog ends once its procedure returns; a modeless one is hidden.
void EndDialog(DialogHandle dlg, int code);
// Destroys a modeless dialog (the menu attached to it is not destroyed). false when unknown.
bool DestroyDialog(DialogHandle dlg);
bool IsDialogAlive(DialogHandle dlg);
// The dialog whose procedure runs now (or the top modal one), for message boxes' owners.
DialogHandle ActiveDialog();

// ---- the dialog window ----
void ShowDialog(DialogHandle dlg, bool show);
bool IsDialogVisible(DialogHandle dlg);
uint32_t GetDialogTemplateId(DialogHandle dlg);
CodePage GetDialogCodePage(DialogHandle dlg);
void SetDialogCaption(DialogHandle dlg, const std::string& cpText);
std::string GetDialogCaption(DialogHandle dlg);
// Outer rectangle (caption included) in client coordinates of the main window. A new
// dialog sits at the client origin, as a template places it relative to its owner.
Rect GetDialogRect(DialogHandle dlg);
void MoveDialog(DialogHandle dlg, int x, int y);   // outer top-left, size and Z order kept
void SetDialogSize(DialogHandle dlg, int outerWidth, int outerHeight);
// Attaches a menu drawn as the dialog's menu bar (nullptr detaches). Not owned.
void SetDialogMenu(DialogHandle dlg, Menu* menu);
Menu* GetDialogMenu(DialogHandle dlg);

// ---- controls (false / -1 / empty when the control does not exist or is of another kind) ----
bool HasControl(DialogHandle dlg, int id);
bool SetItemText(DialogHandle dlg, int id, const std::string& cpText);
// At most maxBytes bytes, never splitting a two-byte character.
std::string GetItemText(DialogHandle dlg, int id, size_t maxBytes = SIZE_MAX);
size_t GetItemTextLength(DialogHandle dlg, int id);
bool EnableItem(DialogHandle dlg, int id, bool enable);
bool IsItemEnabled(DialogHandle dlg, int id);
bool CheckButton(DialogHandle dlg, int id, bool checked);   // check box or radio button
bool IsButtonChecked(DialogHandle dlg, int id);
// Checks `id` and clears every other radio button with an id from first to last.
bool CheckRadioButton(DialogHandle dlg, int first, int last, int id);
bool TrackbarSetRange(DialogHandle dlg, int id, int min, int max);
bool TrackbarSetPos(DialogHandle dlg, int id, int pos);    // clamped to the range
int TrackbarGetPos(DialogHandle dlg, int id);
int ListAddString(DialogHandle dlg, int id, const std::string& cpText);  // index, or -1
// First item from start + 1 on (wrapping; start -1 = from the top) equal to the text,
// ASCII letters compared ignoring case; -1 when none.
int ListFindStringExact(DialogHandle dlg, int id, int start, const std::string& cpText);
bool ListSetCurSel(DialogHandle dlg, int id, int index);   // -1 clears the selection
int ListGetCurSel(DialogHandle dlg, int id);               // -1 when none
int ListGetCount(DialogHandle dlg, int id);
std::string ListGetText(DialogHandle dlg, int id, int index);
int ListGetTextLength(DialogHandle dlg, int id, int index);  // -1 for a bad index
bool ListReset(DialogHandle dlg, int id);
bool EditLimitText(DialogHandle dlg, int id, size_t maxBytes);  // default 32767 bytes
bool EditSetReadOnly(DialogHandle dlg, int id, bool readOnly);
bool SetPictureImage(DialogHandle dlg, int id, std::shared_ptr<const Image> image);
bool SetItemFocus(DialogHandle dlg, int id);

// ---- what the player does (the ImGui drawing and the headless scripts both use these) ----
namespace input {
bool ClickButton(DialogHandle dlg, int id);          // push button, check box (toggles) or radio button
bool MoveTrackbar(DialogHandle dlg, int id, int pos);
bool SelectListItem(DialogHandle dlg, int id, int index);
// Replaces an edit's text as typed: refused for read-only or disabled edits, cut to the
// byte limit at a character boundary. The text is UTF-8 and is stored in the code page.
bool TypeText(DialogHandle dlg, int id, const std::string& utf8);
// A key pressed and released with the dialog active: Enter chooses the default button,
// Escape the cancel button (or closes), a letter the button with that &-accelerator; then
// the procedure gets KeyUp.
void PressKey(DialogHandle dlg, uint32_t vkey);
void ReleaseMouse(DialogHandle dlg, bool left, int x, int y);
void CloseBox(DialogHandle dlg);
void ChooseMenuItem(DialogHandle dlg, uint32_t commandId);
// The player starts to drag the dialog: true when the procedure allowed it.
bool BeginMove(DialogHandle dlg);
}  // namespace input

}  // namespace platform::ui
