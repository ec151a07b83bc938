// uidemo: opens the game window with a menu, draws a frame, and opens a dialog with
// every control kind on F5. Prints one line per message it takes, for the Xvfb test:
//   READY <client origin x> <client origin y>   after the first paint
//   LDOWN x y / LUP x y / RDOWN x y / RUP x y / WHEEL delta x y
//   KEYDOWN vk / KEYUP vk / COMMAND id / ACTIVATE n / DIALOG OPEN / DIALOG END code / DESTROY
//   EDIT bytes (the edit's length on OK) / RESET x y, then MOVE x y for every move (C, V)
//   FULLSCREEN on ok (F4) / MENUBAR shown / MSGBOX OPEN, MSGBOX answer (F2)
// It runs until the window is closed (close box, Alt+F4, SIGTERM).
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ui/dialog.h"
#include "platform/ui/display.h"
#include "platform/ui/menu.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"
#include "tools/common/demo_window.h"

using namespace platform::ui;
using platform::CodePage;

namespace {

// The table is flat: entries between a Popup and the next End belong to that popup, while 40004,
// 40005, 40008 and 40015 stand outside any popup. main() sets the starting state of 40004, 40006,
// 40007 and 40013 by id, so those numbers must stay in step with it.
const MenuItemDef kMenu[] = {
    {MenuEntry::Popup, 0, "退出"},
    {MenuEntry::Item, 40002, "  返回标题"},
    {MenuEntry::Item, 40003, "  退出游戏"},
    {MenuEntry::End, 0, nullptr},
    {MenuEntry::Item, 40004, "保存(F2)"},
    {MenuEntry::Item, 40005, "载入(F3)"},
    {MenuEntry::Popup, 0, "画面(F4)"},
    {MenuEntry::Item, 40006, "  窗口模式"},
    {MenuEntry::Item, 40007, "  全屏"},
    {MenuEntry::End, 0, nullptr},
    {MenuEntry::Item, 40008, "跳过已读文本(F6)"},
    {MenuEntry::Popup, 0, "设置"},
    {MenuEntry::Item, 40009, "  系统设置"},
    {MenuEntry::Separator, 0, nullptr},
    {MenuEntry::Item, 40013, "  已读文本快速显示"},
    {MenuEntry::End, 0, nullptr},
    {MenuEntry::Item, 40015, "版本信息(F1)"},
};

constexpr int kDemoDialog = 950;
// After kind, id and text come x, y, width and height inside the 410 by 280 template: the cancel
// button at 310, 240 with size 80 by 26 ends at 390, 266. DemoDialogProc addresses the controls by
// id. The radio buttons need the consecutive ids 1050 to 1052, because it checks them as a range.
const ControlDef kControls[] = {
    {ControlKind::Static, 1000, "每种控件各一个：", 12, 8, 300, 18},
    {ControlKind::GroupBox, -1, "文字绘制方式", 8, 32, 200, 96},
    {ControlKind::RadioButton, 1050, "标准", 16, 54, 90, 20, kStyleGroup},
    {ControlKind::RadioButton, 1051, "带阴影", 16, 78, 90, 20},
    {ControlKind::RadioButton, 1052, "描边", 16, 102, 90, 20},
    {ControlKind::CheckBox, 1010, "总是以窗口模式启动", 220, 40, 200, 20},
    {ControlKind::Trackbar, 1060, nullptr, 220, 72, 180, 20},
    {ControlKind::Static, 1080, "30文字/秒", 220, 98, 120, 18},
    {ControlKind::ListBox, 1040, nullptr, 8, 140, 200, 84},
    {ControlKind::Edit, 1031, "姓氏", 220, 140, 180, 22},
    {ControlKind::Edit, 1030, "只读", 220, 170, 180, 22, kStyleReadOnly},
    {ControlKind::Picture, 1090, nullptr, 340, 200, 48, 32},
    {ControlKind::PushButton, 1002, "确定", 220, 240, 80, 26, kStyleDefault},
    {ControlKind::PushButton, 1003, "取消", 310, 240, 80, 26, kStyleCancel},
};
const DialogTemplate kTemplate{kDemoDialog, "文字设置", 410, 280, CodePage::CP936, kControls};

// One 0x00RRGGBB value per pixel, row by row from the top. main() fills it once, and every Paint
// shows it again from here.
std::vector<uint32_t> g_frame(640 * 480);

// Red grows from left to right and blue from top to bottom. Dividing by 639 and 479 makes the last
// column and row reach exactly 255; x = 320 gives 320 * 255 / 639 = 127. The gradient has no
// green, so the second mark stands out wherever it lies.
void DrawFrame() {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) g_frame[size_t(y) * 640 + x] = uint32_t((x * 255 / 639) << 16 | (y * 255 / 479));
    // Marks the Xvfb test looks for: red at (100..199, 100..199), green at (400..499, 300..399).
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 200; ++x) g_frame[size_t(y) * 640 + x] = 0x00FF0000;
    for (int y = 300; y < 400; ++y)
        for (int x = 400; x < 500; ++x) g_frame[size_t(y) * 640 + x] = 0x0000FF00;
}

// Returns 1 for the messages it handles and 0 for the rest. The dialog ends with 1002 or 1003,
// which WndProc prints after DIALOG END.
intptr_t DemoDialogProc(DialogHandle dlg, const Message& m) {
    switch (m.kind) {
        case MsgKind::InitDialog: {
            // Checks the middle one of 1050 to 1052 and then disables the last, so the group shows
            // a plain, a checked and a disabled button together.
            CheckRadioButton(dlg, 1050, 1052, 1051);
            EnableItem(dlg, 1052, false);
            TrackbarSetRange(dlg, 1060, 0, 5);
            TrackbarSetPos(dlg, 1060, 2);
            // The source literals are UTF-8, but the template declares CP936, so the names are
            // converted before they go into the list.
            for (const char* f : {"ＭＳ ゴシック", "WenQuanYi Zen Hei Mono", "Noto Sans Mono CJK"})
                ListAddString(dlg, 1040, platform::FromUtf8(f, CodePage::CP936));
            ListSetCurSel(dlg, 1040, 1);
            EditLimitText(dlg, 1031, 6);
            auto pic = std::make_shared<Image>();
            pic->width = 48;
            pic->height = 32;
            // The pixel count must equal width times height; 48 by 32 also fills control 1090
            // exactly.
            pic->pixels.assign(48 * 32, 0x000080FF);
            SetPictureImage(dlg, 1090, pic);
            Rect r = GetDialogRect(dlg);
            // Centres the dialog in the 640 by 480 picture, then lifts it by one caption height. A
            // rectangle of 410 by 280 gives x = 115 and y = 100 less the caption.
            MoveDialog(dlg, (640 - r.Width()) / 2, (480 - r.Height()) / 2 - GetCaptionHeight());
            std::printf("DIALOG OPEN\n");
            return 1;
        }
        case MsgKind::Command:
            // The length is read before EndDialog, while the edit control still exists. Commands
            // from the other controls do nothing but still count as handled.
            if (LoWord(m.wParam) == 1002) std::printf("EDIT %zu\n", GetItemTextLength(dlg, 1031));
            if (LoWord(m.wParam) == 1002 || LoWord(m.wParam) == 1003) EndDialog(dlg, int(LoWord(m.wParam)));
            return 1;
        case MsgKind::Close:
            // Closing the dialog counts as cancelling, so it gives the same code as button 1003.
            EndDialog(dlg, 1003);
            return 1;
        default:
            return 0;
    }
}

// Set by the Destroy message; main() hands it to the message loop as the condition for stopping.
bool g_quit = false;
// Turned on by the first C or V release and left on from then, so that ordinary moves before it do
// not fill the log.
bool g_logMoves = false;
// Where the window stood before full screen; F4 saves it on the way in and uses it on the way out.
Rect g_windowPos;
DialogHandle g_bar = nullptr;
// Borrowed from the menu object in main(), which lives until after the message loop. The
// full-screen bar shows this same object, so its ticks and disabled items match the window's menu.
Menu* g_menu = nullptr;
constexpr int kMenuBarDialog = 951;
// Has no controls, since the dialog exists to carry the menu. The height of 20 is a placeholder
// that InitDialog replaces.
const DialogTemplate kMenuBarTemplate{kMenuBarDialog, "uidemo", 640, 20, CodePage::CP936, {}};

// Logs the messages and returns 0 for each of them. The point is decoded before the switch for the
// mouse cases; for other messages x and y mean nothing and are not used.
intptr_t WndProc(const Message& m) {
    int x = PointX(m.lParam), y = PointY(m.lParam);
    switch (m.kind) {
        case MsgKind::Paint: {
            demo::PresentFrame(g_frame, m.paint);
            demo::ReportReadyOnce();
            break;
        }
        case MsgKind::MouseMove:
            if (g_logMoves) std::printf("MOVE %d %d\n", x, y);
            // In full screen the menu bar comes down when the pointer touches the top two rows.
            if (IsDisplayChanged() && !g_bar && y <= 1) {
                // The bar is modeless, so this call returns at once and the main loop keeps
                // running. The test of g_bar above keeps further moves along the top rows from
                // creating a second one.
                g_bar = CreateModelessDialog(kMenuBarDialog, [](DialogHandle d, const Message& dm) -> intptr_t {
                    if (dm.kind == MsgKind::InitDialog) {
                        MoveDialog(d, 0, 0);
                        SetDialogSize(d, 640, GetCaptionHeight() + GetMenuHeight() - 5);
                        return 1;
                    }
                    if (dm.kind == MsgKind::Command) {
                        // The chosen id is posted on instead of being handled here, and the bar
                        // then ends itself.
                        PostCommand(LoWord(dm.wParam));
                        EndDialog(d, 0);
                        return 1;
                    }
                    return dm.kind == MsgKind::SysCommand ? 1 : 0;  // not draggable
                });
                if (g_bar) {
                    SetDialogMenu(g_bar, g_menu);
                    std::printf("MENUBAR 1\n");
                }
            } else if (g_bar && y > 1) {
                // Reached by a move at y = 2 or lower on the screen. Full screen is not tested
                // here, so a bar left over after returning to the window goes away too. Clearing
                // g_bar lets the next touch of the top rows create a new one.
                DestroyDialog(g_bar);
                g_bar = nullptr;
                std::printf("MENUBAR 0\n");
            }
            break;
        case MsgKind::LButtonDown: std::printf("LDOWN %d %d\n", x, y); break;
        case MsgKind::LButtonUp: std::printf("LUP %d %d\n", x, y); break;
        case MsgKind::RButtonDown: std::printf("RDOWN %d %d\n", x, y); break;
        case MsgKind::RButtonUp: std::printf("RUP %d %d\n", x, y); break;
        case MsgKind::MouseWheel: std::printf("WHEEL %d %d %d\n", WheelDelta(m.wParam), x, y); break;
        case MsgKind::KeyDown: std::printf("KEYDOWN %u\n", unsigned(m.wParam)); break;
        case MsgKind::KeyUp:
            std::printf("KEYUP %u\n", unsigned(m.wParam));
            if (m.wParam == 'C' || m.wParam == 'V') {
                // The screens' cursor reset: set the cursor where it is (C) or elsewhere (V).
                Point p = m.wParam == 'C' ? GetCursorPos() : Point{100, 100};
                std::printf("RESET %d %d\n", p.x, p.y);
                // RESET is printed and logging switched on before the cursor is set, so a move
                // caused by SetCursorPos appears after the RESET line.
                g_logMoves = true;
                SetCursorPos(p.x, p.y);
            }
            if (m.wParam == kVkF4) {
                // Full screen and back, as the screen manager does it.
                bool full = !IsDisplayChanged();
                // Saved before the display mode changes, while the rectangle is still that of the
                // normal window.
                if (full) g_windowPos = GetWindowRect();
                bool ok = full ? ChangeDisplayMode(DisplayPath::ChangeSettings, 640, 480, 32)
                               : RestoreDisplayMode(DisplayPath::ChangeSettings);
                // The style follows only a successful mode change; after a failure the window
                // keeps the frame it had.
                if (ok) {
                    SetWindowStyle(!full, g_windowPos.left, g_windowPos.top);
                }
                // Read again after the switch, so the line reports the resulting state and
                // rectangle, not the requested ones. The second number tells whether the mode call
                // succeeded.
                Rect wr = GetWindowRect();
                std::printf("FULLSCREEN %d %d at %d,%d %dx%d\n", IsDisplayChanged() ? 1 : 0, ok ? 1 : 0, wr.left, wr.top,
                            wr.Width(), wr.Height());
            }
            if (m.wParam == kVkF2) {
                MsgBoxDesc box;
                box.owner = MsgBoxOwner::Window();
                box.caption = GetWindowTitle();
                box.text = platform::FromUtf8("确定要返回标题画面吗？", CodePage::CP936);
                box.icon = MsgBoxIcon::Question;
                box.buttons = MsgBoxButtons::YesNo;
                // Printed before the call that waits for an answer, so a test reading the output
                // knows when the box is due.
                std::printf("MSGBOX OPEN\n");
                std::printf("MSGBOX %d\n", MessageBox(box));
            }
            if (m.wParam == kVkF5) {
                int code = RunModalDialog(kDemoDialog, DemoDialogProc);
                std::printf("DIALOG END %d\n", code);
            }
            break;
        case MsgKind::Command: std::printf("COMMAND %u\n", LoWord(m.wParam)); break;
        case MsgKind::ActivateApp: std::printf("ACTIVATE %u\n", unsigned(m.wParam)); break;
        case MsgKind::Destroy:
            std::printf("DESTROY\n");
            g_quit = true;
            break;
        default: break;
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main() {
    // A pipe is normally fully buffered, which would hold back lines such as MSGBOX OPEN while a
    // modal call runs, because the flush in WndProc comes only after it. Line buffering sends them
    // out at the newline.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!InitUi()) return 1;
    std::printf("BACKEND %s\n", IsHeadless() ? "headless" : "sdl");
    // Dialogs are opened by number, 950 and 951, so both templates must be registered before the
    // message loop can ask for them.
    RegisterDialogTemplate(kTemplate);
    RegisterDialogTemplate(kMenuBarTemplate);
    // The window description and g_menu take plain pointers to this object, so it has to outlive
    // the loop.
    auto menu = Menu::FromTable(kMenu, CodePage::CP936);
    menu->CheckRadioItem(40006, 40007, 40006, MenuBy::Command);
    menu->CheckItem(40013, MenuBy::Command, true);
    menu->EnableItem(40004, MenuBy::Command, false);
    DrawFrame();
    WindowDesc desc;
    desc.title = platform::FromUtf8("uidemo 界面演示", CodePage::CP936);
    desc.menu = menu.get();
    g_menu = menu.get();
    if (!CreateMainWindow(desc, WndProc)) {
        std::fprintf(stderr, "uidemo: no window\n");
        return 1;
    }
    // Puts the picture in place before the window is shown, so that it does not first appear
    // empty.
    demo::PresentFrame(g_frame, {0, 0, 640, 480});
    ShowMainWindow();
    UpdateMainWindow();
    int exitCode = 0;
    demo::RunMessageLoop(g_quit);
    ShutdownUi();
    return exitCode;
}
