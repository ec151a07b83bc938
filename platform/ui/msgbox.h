// Message boxes: owned by the main window, by a dialog, or by nothing before the
// window exists; a warning or question icon; OK or Yes/No; and the default beep.
#pragma once

#include <string>

#include "platform/codepage.h"
#include "platform/ui/dialog.h"

namespace platform::ui {

enum class MsgBoxIcon { None, Warning, Question };
enum class MsgBoxButtons { Ok, YesNo };
enum MsgBoxResult { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

struct MsgBoxOwner {
    enum Kind { None, MainWindow, Dialog } kind = None;
    DialogHandle dialog = nullptr;
    static MsgBoxOwner Window() { return {MainWindow, nullptr}; }
    static MsgBoxOwner Of(DialogHandle d) { return {Dialog, d}; }
};

struct MsgBoxDesc {
    MsgBoxOwner owner;
    std::string caption;   // code-page bytes
    std::string text;      // code-page bytes; "\n" breaks lines
    CodePage codePage = CodePage::CP936;
    MsgBoxIcon icon = MsgBoxIcon::None;
    MsgBoxButtons buttons = MsgBoxButtons::Ok;
    bool foreground = false;  // brought to the foreground
};

// Shows the box and returns when the player has answered: kIdOk, kIdYes or kIdNo
// (closing a Yes/No box counts as kIdNo). While it is open the game is frozen.
int MessageBox(const MsgBoxDesc& desc);
// The default beep.
void MessageBeep();

// Makes platform::ShowWarning show its text in a warning box with OK, owned by the
// main window once it exists. Done by InitUi; undone by ShutdownUi.
void InstallWarningSink();

}  // namespace platform::ui
