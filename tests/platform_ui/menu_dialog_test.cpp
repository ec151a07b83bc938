// The menu model, the dialog runtime and message boxes on the headless backend.

#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

using platform::CodePage;
using platform::FromUtf8;

// Builds menus from tables, runs dialogs from registered templates and shows message boxes, all
// without a screen. A modal run blocks its caller, so a test first registers a script for the
// template's number; the script then plays the user from inside RunModalDialog while the Recorder
// procedure logs each message it gets. The script has to end the dialog itself or press something
// that does. Text is written as UTF-8 in the tables but held in the template's or menu's code
// page, so expected strings go through FromUtf8. This table is flat: End closes the pop-up opened
// before it.
const MenuItemDef kMenu[] = {
    {MenuEntry::Popup, 0, "退出"},
    {MenuEntry::Item, 40002, "  返回标题"},
    {MenuEntry::Item, 40003, "  退出游戏"},
    {MenuEntry::End, 0, nullptr},
    {MenuEntry::Item, 40004, "保存(F2)"},
    {MenuEntry::Popup, 0, "画面(F4)"},
    {MenuEntry::Item, 40006, "  窗口模式"},
    {MenuEntry::Item, 40007, "  全屏"},
    {MenuEntry::End, 0, nullptr},
    {MenuEntry::Popup, 0, "设置"},
    {MenuEntry::Item, 40009, "  系统设置"},
    {MenuEntry::Separator, 0, nullptr},
    {MenuEntry::Item, 40013, "  已读文本快速显示"},
    {MenuEntry::End, 0, nullptr},
};

TEST(MenuModel, TableBuildsPopupsInTheTablesCodePage) {
    auto menu = Menu::FromTable(kMenu, CodePage::CP936);
    ASSERT_NE(menu, nullptr);
    // The top level has the pop-up 退出, the item 40004 and the pop-ups 画面 and 设置. Entries between a
    // Popup and its End count in the submenu instead.
    ASSERT_EQ(menu->Count(), 4u);
    EXPECT_EQ(menu->ItemAt(0)->text, FromUtf8("退出", CodePage::CP936));
    EXPECT_EQ(menu->GetState(0, MenuBy::Position), uint32_t(kMenuPopup));
    EXPECT_EQ(menu->SubMenu(0)->Count(), 2u);
    // A separator takes up a position of its own: in 设置, 40009 is at 0, the separator at 1 and
    // 40013 at 2.
    EXPECT_EQ(menu->SubMenu(3)->GetState(1, MenuBy::Position), uint32_t(kMenuSeparator));
    // A search by command goes down into the pop-ups, since 40013 is not at the top level.
    EXPECT_EQ(menu->FindItem(40013, MenuBy::Command)->text, FromUtf8("  已读文本快速显示", CodePage::CP936));

    // One table opens a pop-up that it never closes, the other has an End with nothing open. Both
    // give a null menu and not a partly built one.
    const MenuItemDef unclosed[] = {{MenuEntry::Popup, 0, "a"}, {MenuEntry::Item, 1, "b"}};
    const MenuItemDef stray[] = {{MenuEntry::Item, 1, "b"}, {MenuEntry::End, 0, nullptr}};
    EXPECT_EQ(Menu::FromTable(unclosed, CodePage::CP936), nullptr);
    EXPECT_EQ(Menu::FromTable(stray, CodePage::CP936), nullptr);

    Menu::RegisterResource(112, kMenu, CodePage::CP936);
    // A registered table is found again by its number; a number that was never registered, such as
    // 999, gives null.
    auto loaded = Menu::LoadResource(112);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Count(), 4u);
    EXPECT_EQ(Menu::LoadResource(999), nullptr);
}

TEST(MenuModel, StatesByCommandAndByPosition) {
    auto menu = Menu::FromTable(kMenu, CodePage::CP936);
    // 0 means enabled and unchecked: what the function keys test.
    EXPECT_EQ(menu->GetState(40004, MenuBy::Command), 0u);
    // EnableItem returns the state from before the call: 0 for the first change, kMenuGrayed when
    // the item is enabled again.
    EXPECT_EQ(menu->EnableItem(40004, MenuBy::Command, false), 0u);
    EXPECT_EQ(menu->GetState(40004, MenuBy::Command), uint32_t(kMenuGrayed));
    EXPECT_EQ(menu->EnableItem(40004, MenuBy::Command, true), uint32_t(kMenuGrayed));

    // Greying a pop-up by position leaves its items alone.
    menu->EnableItem(2, MenuBy::Position, false);
    EXPECT_EQ(menu->GetState(2, MenuBy::Position), uint32_t(kMenuPopup | kMenuGrayed));
    EXPECT_EQ(menu->GetState(40006, MenuBy::Command), 0u);

    menu->CheckItem(40013, MenuBy::Command, true);
    EXPECT_EQ(menu->GetState(40013, MenuBy::Command), uint32_t(kMenuChecked));
    // The arguments are the first and last command of the range and then the one to choose.
    // Choosing 40007 checks it; choosing 40006 next clears 40007, so one item of the range stays
    // checked.
    EXPECT_TRUE(menu->CheckRadioItem(40006, 40007, 40007, MenuBy::Command));
    EXPECT_EQ(menu->GetState(40007, MenuBy::Command), uint32_t(kMenuChecked));
    EXPECT_TRUE(menu->FindItem(40007, MenuBy::Command)->radio);
    EXPECT_TRUE(menu->CheckRadioItem(40006, 40007, 40006, MenuBy::Command));
    EXPECT_EQ(menu->GetState(40007, MenuBy::Command), 0u);
    EXPECT_EQ(menu->GetState(40006, MenuBy::Command), uint32_t(kMenuChecked));
    // 40099 lies outside the range 40006 to 40007, so the call is refused.
    EXPECT_FALSE(menu->CheckRadioItem(40006, 40007, 40099, MenuBy::Command));

    auto mark = std::make_shared<Image>(Image{2, 2, {1, 2, 3, 4}});
    EXPECT_TRUE(menu->SetItemCheckImage(40006, MenuBy::Command, mark));
    EXPECT_EQ(menu->FindItem(40006, MenuBy::Command)->checkImage, mark);

    // An unknown item must differ from state 0, which means enabled and unchecked. Position 9 is
    // past the four top-level entries and gives the same answer as an unknown command.
    EXPECT_EQ(menu->GetState(12345, MenuBy::Command), kMenuNotFound);
    EXPECT_EQ(menu->GetState(9, MenuBy::Position), kMenuNotFound);
    EXPECT_EQ(menu->EnableItem(12345, MenuBy::Command, false), kMenuNotFound);
}

// A dialog with every kind of control.
const ControlDef kControls[] = {
    {ControlKind::Static, 100, "说明", 10, 10, 200, 16},
    {ControlKind::GroupBox, -1, "组", 5, 30, 300, 100},
    {ControlKind::CheckBox, 101, "检查(&C)", 10, 40, 120, 20},
    {ControlKind::RadioButton, 110, "甲", 10, 60, 60, 20, kStyleGroup},
    {ControlKind::RadioButton, 111, "乙", 70, 60, 60, 20},
    {ControlKind::RadioButton, 112, "丙", 130, 60, 60, 20},
    {ControlKind::RadioButton, 120, "丁", 10, 80, 60, 20, kStyleGroup},
    {ControlKind::Trackbar, 130, nullptr, 10, 140, 200, 20},
    {ControlKind::ListBox, 140, nullptr, 10, 170, 200, 80},
    {ControlKind::Edit, 150, nullptr, 220, 170, 100, 20},
    {ControlKind::Edit, 151, "固定", 220, 200, 100, 20, kStyleReadOnly},
    {ControlKind::Picture, 160, nullptr, 220, 10, 32, 32},
    {ControlKind::PushButton, 1002, "确定", 60, 260, 80, 24, kStyleDefault},
    {ControlKind::PushButton, 1003, "取消", 160, 260, 80, 24, kStyleCancel},
    {ControlKind::PushButton, 1040, "是(&Y)", 260, 260, 60, 24},
};
// kStyleGroup starts a new radio group, so 110 to 112 belong together and 120 stands apart. 1002
// carries the default style and 1003 the cancel style, which is how Enter and Escape find them.
const DialogTemplate kTemplate{901, "测试", 340, 300, CodePage::CP936, kControls};
const ControlDef kPlainControls[] = {{ControlKind::PushButton, 1, "OK", 10, 10, 60, 20}};
// Has a single button with neither style, for the cases where Escape finds no cancel button.
const DialogTemplate kPlain{902, "plain", 100, 50, CodePage::CP936, kPlainControls};

// Adds two registered templates and a recording dialog procedure to an open main window. The log
// collects what the dialog procedure gets, while the inherited seen collects what the main window
// gets, so a test can tell who received a message.
class Dialogs : public HeadlessWindow {
protected:
    void SetUp() override {
        // The base must go first: it selects the headless backend that the window opened below
        // relies on.
        HeadlessWindow::SetUp();
        RegisterDialogTemplate(kTemplate);
        RegisterDialogTemplate(kPlain);
        Open();
    }
    // A procedure that records and ends on the two buttons and on closing.
    DialogProc Recorder(int closeCode = 3) {
        // The lambda reads log and refuseMove through this each time it runs, so a script can
        // change refuseMove in the middle of a dialog. closeCode is copied because the parameter
        // is gone by the time a message arrives.
        return [this, closeCode](DialogHandle dlg, const Message& m) -> intptr_t {
            log.push_back(m);
            // The low word of a Command holds the control's number, and that number becomes the
            // dialog's end code.
            if (m.kind == MsgKind::Command && (LoWord(m.wParam) == 1002 || LoWord(m.wParam) == 1003))
                EndDialog(dlg, int(LoWord(m.wParam)));
            if (m.kind == MsgKind::Close) EndDialog(dlg, closeCode);
            // For a system command a nonzero answer refuses it, so the general answer of 1 below
            // would block moves.
            if (m.kind == MsgKind::SysCommand) return refuseMove ? 1 : 0;
            return 1;
        };
    }
    std::vector<Message> log;
    bool refuseMove = false;
};

TEST_F(Dialogs, ModalRunsInitThenTheScriptAndReturnsTheEndCode) {
    // The script starts after InitDialog has been delivered, so the log already has that message
    // as its first entry.
    headless::ScriptDialog(901, [&](DialogHandle d) {
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front().kind, MsgKind::InitDialog);
        EXPECT_EQ(GetDialogCaption(d), FromUtf8("测试", CodePage::CP936));
        EXPECT_EQ(GetItemText(d, 100), FromUtf8("说明", CodePage::CP936));
        EXPECT_EQ(ActiveDialog(), d);
        input::ClickButton(d, 1002);
    });
    EXPECT_EQ(RunModalDialog(901, Recorder()), 1002);
    EXPECT_EQ(log.back().kind, MsgKind::Command);
    EXPECT_EQ(HiWord(log.back().wParam), uint32_t(kNotifyClicked));
    EXPECT_TRUE(headless::Called("Dialog 901 end 1002"));
    // A number without a registered template gives -1 and opens nothing.
    EXPECT_EQ(RunModalDialog(12345, Recorder()), -1);
    // Without a script the dialog is closed, as by its close box.
    EXPECT_EQ(RunModalDialog(901, Recorder(7)), 7);
}

TEST_F(Dialogs, EnterEscapeAndAcceleratorsChooseTheirButtons) {
    // Enter stands for the default button 1002 and Escape for the cancel button 1003.
    struct Case { uint32_t key; int code; } cases[] = {{kVkReturn, 1002}, {kVkEscape, 1003}};
    for (const auto& c : cases) {
        headless::ScriptDialog(901, [&](DialogHandle d) { input::PressKey(d, c.key); });
        EXPECT_EQ(RunModalDialog(901, Recorder()), c.code);
    }
    // &Y clicks "是(&Y)"; &C toggles the check box; the procedure also sees the key-up.
    headless::ScriptDialog(901, [&](DialogHandle d) {
        input::PressKey(d, 'Y');
        EXPECT_EQ(log.back().kind, MsgKind::KeyUp);
        // The key-up comes last, so the click that the key caused is the entry before it.
        EXPECT_EQ(LoWord(log[log.size() - 2].wParam), 1040u);
        input::PressKey(d, 'C');
        EXPECT_TRUE(IsButtonChecked(d, 101));
        EndDialog(d, 5);
    });
    EXPECT_EQ(RunModalDialog(901, Recorder()), 5);
    // Escape without a cancel button closes the dialog.
    headless::ScriptDialog(902, [&](DialogHandle d) { input::PressKey(d, kVkEscape); });
    // The result is the close code 9, which shows that the procedure was asked through Close.
    EXPECT_EQ(RunModalDialog(902, Recorder(9)), 9);
}

TEST_F(Dialogs, ButtonsRadioGroupsAndDisabledControls) {
    headless::ScriptDialog(901, [&](DialogHandle d) {
        // Selects 111 out of 110 to 112. The click on 112 below then has to clear 111 by itself,
        // without being told the range.
        EXPECT_TRUE(CheckRadioButton(d, 110, 112, 111));
        CheckButton(d, 120, true);
        input::ClickButton(d, 112);
        EXPECT_FALSE(IsButtonChecked(d, 110));
        EXPECT_FALSE(IsButtonChecked(d, 111));
        EXPECT_TRUE(IsButtonChecked(d, 112));
        EXPECT_TRUE(IsButtonChecked(d, 120));  // another group
        // Each click flips the check box, so two clicks bring it back to unchecked.
        input::ClickButton(d, 101);
        input::ClickButton(d, 101);
        EXPECT_FALSE(IsButtonChecked(d, 101));
        // The refused click adds nothing to the log and Enter adds only its key-up, which makes
        // exactly one more entry.
        size_t before = log.size();
        EnableItem(d, 1002, false);
        EXPECT_FALSE(input::ClickButton(d, 1002));
        input::PressKey(d, kVkReturn);  // a disabled default button is not chosen
        EXPECT_EQ(log.size(), before + 1);
        EXPECT_EQ(log.back().kind, MsgKind::KeyUp);
        EndDialog(d, 1);
    });
    EXPECT_EQ(RunModalDialog(901, Recorder()), 1);
}

TEST_F(Dialogs, TrackbarRangePositionAndMoves) {
    headless::ScriptDialog(901, [&](DialogHandle d) {
        TrackbarSetRange(d, 130, 0, 5);
        // 9 is above the range 0 to 5 and is cut to 5.
        TrackbarSetPos(d, 130, 9);
        EXPECT_EQ(TrackbarGetPos(d, 130), 5);
        // A move by the user reaches the procedure as HScroll, with the new position in wParam and
        // the trackbar's number in lParam.
        input::MoveTrackbar(d, 130, 2);
        EXPECT_EQ(log.back().kind, MsgKind::HScroll);
        EXPECT_EQ(log.back().wParam, 2u);
        EXPECT_EQ(log.back().lParam, 130);
        EnableItem(d, 130, false);
        // The disabled trackbar refuses the user's move and keeps position 2.
        EXPECT_FALSE(input::MoveTrackbar(d, 130, 4));
        EXPECT_EQ(TrackbarGetPos(d, 130), 2);
        EXPECT_EQ(TrackbarGetPos(d, 140), -1);  // not a trackbar
        EndDialog(d, 1);
    });
    RunModalDialog(901, Recorder());
}

TEST_F(Dialogs, ListBoxAddFindSelectAndText) {
    headless::ScriptDialog(901, [&](DialogHandle d) {
        // Adding returns the new entry's index. Entries stay in the order they were added, and two
        // that differ only in case are both kept.
        EXPECT_EQ(ListAddString(d, 140, "Gothic"), 0);
        EXPECT_EQ(ListAddString(d, 140, FromUtf8("ゴシック", CodePage::CP932)), 1);
        EXPECT_EQ(ListAddString(d, 140, "gothic"), 2);
        // The search starts after the given index, so -1 covers the list from its first entry.
        // Case is ignored: from -1 "GOTHIC" finds entry 0, and from 0 it moves on to entry 2.
        EXPECT_EQ(ListFindStringExact(d, 140, -1, "GOTHIC"), 0);
        EXPECT_EQ(ListFindStringExact(d, 140, 0, "GOTHIC"), 2);
        EXPECT_EQ(ListFindStringExact(d, 140, 2, "GOTHIC"), 0);  // wraps
        // The whole text has to match; a beginning such as "Goth" is not enough.
        EXPECT_EQ(ListFindStringExact(d, 140, -1, "Goth"), -1);
        EXPECT_EQ(ListFindStringExact(d, 140, -1, FromUtf8("ゴシック", CodePage::CP932)), 1);
        EXPECT_EQ(ListGetCurSel(d, 140), -1);
        input::SelectListItem(d, 140, 1);
        EXPECT_EQ(HiWord(log.back().wParam), uint32_t(kNotifySelChange));
        EXPECT_EQ(ListGetCurSel(d, 140), 1);
        EXPECT_EQ(ListGetText(d, 140, 1), FromUtf8("ゴシック", CodePage::CP932));
        // Lengths are in bytes of the stored text: four characters of two bytes each make 8.
        EXPECT_EQ(ListGetTextLength(d, 140, 1), 8);
        EXPECT_EQ(ListGetTextLength(d, 140, 3), -1);
        // Index 3 is past the last entry, 2. The call fails and also clears the selection, so the
        // current index goes back to -1.
        EXPECT_FALSE(ListSetCurSel(d, 140, 3));
        EXPECT_EQ(ListGetCurSel(d, 140), -1);
        EndDialog(d, 1);
    });
    RunModalDialog(901, Recorder());
}

TEST_F(Dialogs, EditsKeepCodePageBytesWithinTheirByteLimit) {
    headless::ScriptDialog(901, [&](DialogHandle d) {
        EditLimitText(d, 150, 5);
        // Three two-byte characters in five bytes: the third does not fit at all.
        EXPECT_TRUE(input::TypeText(d, 150, "姓名字"));
        EXPECT_EQ(GetItemText(d, 150), FromUtf8("姓名", CodePage::CP936));
        EXPECT_EQ(HiWord(log.back().wParam), uint32_t(kNotifyEditChange));
        // Typing replaces what the field held. The new text is 2 + 2 + 1 = 5 bytes and just fits
        // the limit.
        input::TypeText(d, 150, "ab姓c");
        EXPECT_EQ(GetItemText(d, 150), "ab" + FromUtf8("姓", CodePage::CP936) + "c");
        // Taking 姓 as well would need four bytes, so a limit of 3 leaves it out whole.
        EXPECT_EQ(GetItemText(d, 150, 3), "ab");  // a read never splits a character
        EXPECT_EQ(GetItemTextLength(d, 150), 5u);
        EXPECT_FALSE(input::TypeText(d, 151, "x"));  // read-only
        EXPECT_EQ(GetItemText(d, 151), FromUtf8("固定", CodePage::CP936));
        // Read-only holds back typing only; the program can still set the text.
        SetItemText(d, 151, "set by code");
        EXPECT_EQ(GetItemText(d, 151), "set by code");
        EXPECT_TRUE(SetPictureImage(d, 160, std::make_shared<Image>(Image{1, 1, {0xFF0000}})));
        // 150 is an edit field, not a picture, so the image is refused.
        EXPECT_FALSE(SetPictureImage(d, 150, nullptr));
        EndDialog(d, 1);
    });
    RunModalDialog(901, Recorder());
}

TEST_F(Dialogs, MouseReleaseAndRefusedMove) {
    headless::ScriptDialog(901, [&](DialogHandle d) {
        // With false the right button is released, at dialog point (12, 34), which arrives packed
        // in lParam.
        input::ReleaseMouse(d, false, 12, 34);
        EXPECT_EQ(log.back().kind, MsgKind::RButtonUp);
        EXPECT_EQ(PointX(log.back().lParam), 12);
        EXPECT_EQ(PointY(log.back().lParam), 34);
        // BeginMove asks the procedure through a SysCommand and reports whether the move may go
        // on. The procedure answers 0 here and 1 once refuseMove is set.
        EXPECT_TRUE(input::BeginMove(d));
        refuseMove = true;
        EXPECT_FALSE(input::BeginMove(d));
        EXPECT_EQ(log.back().wParam, uintptr_t(SysCmd::Move));
        EndDialog(d, 1);
    });
    RunModalDialog(901, Recorder());
}

TEST_F(Dialogs, ModalLoopFreezesInputButRepaintsAndKeepsPostedCommands) {
    ShowMainWindow();
    // Showing the window causes a paint of its own. Taking it from the queue and clearing the
    // record leaves seen with only what happens during the dialog.
    Drain();
    seen.clear();
    headless::ScriptDialog(901, [&](DialogHandle d) {
        // Three kinds of event for the main window meet different fates in the modal loop: the
        // click is dropped, the invalid rectangle is painted, and the posted command waits.
        headless::Inject(RawEvent::Button(true, 1, 10, 10));
        Rect r{0, 0, 10, 10};
        InvalidateRect(&r);
        PostCommand(40015);
        EndDialog(d, 1);
    });
    // The end code is set inside the script, so the loop must still take one turn.
    EXPECT_EQ(RunModalDialog(901, Recorder()), 1);
    // The window repainted during the dialog, and the click never reached it.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, MsgKind::Paint);
    EXPECT_EQ(seen[0].paint, (Rect{0, 0, 10, 10}));
    auto later = Drain();
    // Only the command is left, so the click was thrown away and not just held back until the
    // dialog ended.
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].kind, MsgKind::Command);
    EXPECT_EQ(LoWord(later[0].wParam), 40015u);
}

TEST_F(Dialogs, ModelessDialogPlacementMenuAndDestroy) {
    auto menu = Menu::FromTable(kMenu, CodePage::CP936);
    DialogHandle d = CreateModelessDialog(902, Recorder());
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(IsDialogVisible(d));
    // The template gives the client size, 100 by 50, and the caption adds to the height only.
    // After the move to (20, 30) the right edge is 20 + 100 and the bottom is 30 + 50 plus the
    // caption.
    EXPECT_EQ(GetDialogRect(d), (Rect{0, 0, 100, 50 + GetCaptionHeight()}));
    MoveDialog(d, 20, 30);
    EXPECT_EQ(GetDialogRect(d), (Rect{20, 30, 120, 80 + GetCaptionHeight()}));
    // The dialog gets a plain pointer, so the test keeps the menu alive until after the dialog is
    // destroyed.
    SetDialogMenu(d, menu.get());
    input::ChooseMenuItem(d, 40004);
    EXPECT_EQ(log.back().kind, MsgKind::Command);
    EXPECT_EQ(LoWord(log.back().wParam), 40004u);
    // Ending a modeless dialog only hides it. The handle stays valid until DestroyDialog, and a
    // second DestroyDialog returns false.
    EndDialog(d, 0);
    EXPECT_FALSE(IsDialogVisible(d));
    EXPECT_TRUE(IsDialogAlive(d));
    EXPECT_TRUE(DestroyDialog(d));
    EXPECT_FALSE(IsDialogAlive(d));
    EXPECT_FALSE(DestroyDialog(d));
    EXPECT_FALSE(SetItemText(d, 1, "x"));  // a dead handle is refused, not used
}

TEST_F(Dialogs, MessageBoxOwnersAnswersAndTheWarningSink) {
    MsgBoxDesc box;
    box.owner = MsgBoxOwner::Window();
    box.text = FromUtf8("确定要退出游戏吗？", CodePage::CP936);
    box.buttons = MsgBoxButtons::YesNo;
    box.icon = MsgBoxIcon::Question;
    EXPECT_EQ(MessageBox(box), kIdNo);  // unanswered: closing counts as no
    // An answer queued beforehand is taken by the next box, so it has to be set before the call.
    headless::QueueMessageBoxAnswer(kIdYes);
    EXPECT_EQ(MessageBox(box), kIdYes);
    ASSERT_EQ(headless::MessageBoxes().size(), 2u);
    // Each box shown is recorded with its description, in order, so owners can be checked
    // afterwards.
    EXPECT_EQ(headless::MessageBoxes()[0].owner.kind, MsgBoxOwner::MainWindow);

    // A box owned by the dialog whose procedure asks.
    headless::ScriptDialog(902, [&](DialogHandle d) {
        MsgBoxDesc q;
        // While the script runs, its own dialog is the active one, so the box gets that dialog's
        // handle as owner.
        q.owner = MsgBoxOwner::Of(ActiveDialog());
        q.text = "?";
        MessageBox(q);
        EXPECT_EQ(headless::MessageBoxes().back().owner.dialog, d);
        EndDialog(d, 1);
    });
    RunModalDialog(902, Recorder());

    platform::SetWarningCaption("Selv");
    // The text is passed as an argument and not as the format, so a percent sign in it would not
    // be interpreted.
    platform::ShowWarning("%s", FromUtf8("表格数据读取失败", CodePage::CP936).c_str());
    // Two yes/no boxes, the one from the dialog and this warning make four.
    ASSERT_EQ(headless::MessageBoxes().size(), 4u);
    const MsgBoxDesc& w = headless::MessageBoxes().back();
    EXPECT_EQ(w.icon, MsgBoxIcon::Warning);
    EXPECT_EQ(w.buttons, MsgBoxButtons::Ok);
    EXPECT_EQ(w.owner.kind, MsgBoxOwner::MainWindow);
    EXPECT_EQ(w.text, FromUtf8("表格数据读取失败", CodePage::CP936));

    // Before (or after) the window there is no owner.
    DestroyMainWindow();
    // A warning is still shown without a main window, just with no owner.
    platform::ShowWarning("late");
    EXPECT_EQ(headless::MessageBoxes().back().owner.kind, MsgBoxOwner::None);

    MessageBeep();
    EXPECT_EQ(headless::BeepCount(), 1);
}

}  // namespace
}  // namespace uitest
