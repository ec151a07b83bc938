// Test controls of the headless backend: raw input fed through the same message
// translation as the SDL backend, recorded calls, and scripted answers for message
// boxes and dialogs. Select it with InitUi(Backend::Headless).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/raw_input.h"
#include "platform/ui/window.h"

namespace platform::ui::headless {

// Forgets every record, script, injected failure and queued message; the window (if
// any) is destroyed without messages. Call between tests.
void Reset();

// Raw input as the window system reports it (window pixels, key codes of the
// keyboard layer); it is translated into queued messages on the next PeekMessage.
void Inject(const RawEvent& ev);

// Where the pointer is, in window pixels, without any message (a real pointer that
// moved while nobody looked).
void SetPointerWindowPos(int x, int y);

// Display metrics the backend reports.
void SetScreen(int width, int height, Rect workArea);

// Every call the program made to the window layer, one line each, e.g.
// "CreateWindow 640x480", "ShowWindow", "MoveWindow 10,20", "Present 0,0 640x480 at 0,0",
// "MessageBox ...", "Dialog 117 open", "Dialog 117 end 1002", "Beep", "SetWindowStyle windowed".
const std::vector<std::string>& Calls();
void ClearCalls();
bool Called(const std::string& prefix);

// Message boxes shown so far, and the answers the next ones give (in order). Without a
// scripted answer an OK box answers kIdOk and a Yes/No box kIdNo.
const std::vector<MsgBoxDesc>& MessageBoxes();
void QueueMessageBoxAnswer(int answer);
// Runs while a message box is "open" (before it answers), e.g. to look at its owner.
void OnMessageBox(std::function<void(const MsgBoxDesc&)> hook);

// What the player does in the next modal dialog (or modeless one) of that template,
// called once after InitDialog. Scripts are used once each, in the order queued.
// A modal dialog still open when its script returns gets CloseBox; if it is still open
// then, it ends with -1.
using DialogScript = std::function<void(DialogHandle)>;
void ScriptDialog(uint32_t templateId, DialogScript script);

int BeepCount();

}  // namespace platform::ui::headless
