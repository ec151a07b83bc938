// Message boxes, the beep, the warning sink and shutting the layer down.
#include "platform/ui/msgbox.h"

#include "platform/diag.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog_impl.h"

namespace platform::ui {

// Shows message boxes through the current backend and takes the layer down. MessageBox starts the
// layer on demand, and the warning sink turns each warning into such a box. After ShutdownUi the
// next box starts the layer afresh.
int MessageBox(const MsgBoxDesc& desc) {
    auto& s = detail::S();
    if (!s.backend) InitUi();
    MsgBoxDesc d = desc;
    // An owner that is gone falls back to the window, then to nothing.
    if (d.owner.kind == MsgBoxOwner::Dialog && !IsDialogAlive(d.owner.dialog)) d.owner = MsgBoxOwner::Window();
    if (d.owner.kind == MsgBoxOwner::MainWindow && !s.hasWindow) d.owner = MsgBoxOwner{};
    if (d.icon == MsgBoxIcon::Warning) platform::PrintWarningLine(d.text, d.codePage);
    int answer = s.backend->ShowMessageBox(d);
    // Narrows whatever the backend gave: a Yes/No box answered with kIdCancel (2) returns kIdNo.
    if (d.buttons == MsgBoxButtons::Ok) return kIdOk;
    return answer == kIdYes ? kIdYes : kIdNo;
}

void MessageBeep() {
    auto& s = detail::S();
    if (s.backend) s.backend->Beep();
}

void InstallWarningSink() {
    platform::SetWarningSink([](const std::string& caption, const std::string& text) {
        MsgBoxDesc d;
        d.owner = HasMainWindow() ? MsgBoxOwner::Window() : MsgBoxOwner{};
        d.caption = caption;
        d.text = text;
        d.codePage = CodePage::CP936;
        d.icon = MsgBoxIcon::Warning;
        d.buttons = MsgBoxButtons::Ok;
        MessageBox(d);
    });
}

void ShutdownUi() {
    auto& s = detail::S();
    if (!s.backend) return;
    // The sink goes first, so a warning raised during the teardown cannot open a box on a
    // half-dismantled layer.
    platform::SetWarningSink(nullptr);
    detail::DestroyAllDialogs();
    if (s.hasWindow) s.backend->DestroyWindow();
    s.backend.reset();
    s = detail::State{};
}

}  // namespace platform::ui
