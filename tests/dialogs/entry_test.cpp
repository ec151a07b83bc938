// The message, name, ranking-entry and menu-bar dialogs.
#include <gtest/gtest.h>

#include <memory>

#include "engine/config/dialogs.h"
#include "engine/config/game_variant.h"
#include "engine/dialogs/MenuBarDialog.h"
#include "engine/dialogs/MessageDialogs.h"
#include "engine/app/MenuResource.h"
#include "platform/ui/menu.h"
#include "tests/dialogs/dialog_fixture.h"

using namespace dlgtest;

namespace {

// ---- message ----

TEST_F(DialogTest, MessageWithoutTemplateShowsNothing) {
    // No SetMessage call comes first, so the dialog has no template number. DoModal must then give
    // up with -1 before it reaches the platform's dialog call, which the headless log confirms.
    CMessageDlg dlg;
    EXPECT_EQ(dlg.DoModal(nullptr, nullptr), -1);
    EXPECT_FALSE(ui::headless::Called("Dialog"));
}

// Each row picks a template, the text, the code page of that text and the way the user leaves. The
// close box on the one-button layout ends with KR_ID_CLOSED, a result of its own, while Enter on
// the address layout counts as yes.
TEST_F(DialogTest, MessageLayoutsAndTheirEnds) {
    struct {
        uint16_t wTemplate;
        const char* lpText;
        CodePage cp;
        std::function<void(ui::DialogHandle)> act;
        int nCode;
        // True for the layout with a web address. For the other layouts the address control has to
        // read back as an empty string.
        bool bAddress;
    } cases[] = {
        {KR_IDD_CONFIRM, "排行榜活动已结束。", CodePage::CP936, [](ui::DialogHandle h) { ui::input::ClickButton(h, KR_IDC_YES); },
         KR_ID_YES, false},
        {KR_IDD_CONFIRM, "排行榜活动已结束。", CodePage::CP936, [](ui::DialogHandle h) { ui::input::ClickButton(h, KR_IDC_NO); },
         KR_ID_NO, false},
        {KR_IDD_MESSAGE_URL, "\nランキングデータの送信を完了しました。", CodePage::CP932,
         [](ui::DialogHandle h) { ui::input::PressKey(h, ui::kVkReturn); }, KR_ID_YES, true},
        {KR_IDD_MESSAGE_OK, "\n\nソケットの作成に失敗しました", CodePage::CP932, [](ui::DialogHandle h) { ui::input::CloseBox(h); },
         KR_ID_CLOSED, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wTemplate);
        CMessageDlg dlg;
        // The source literal is UTF-8, so it is first turned into the code page that SetMessage is
        // told about. The converted string is a temporary that dies at the end of this statement,
        // so its pointer is good only during the call.
        dlg.SetMessage(c.wTemplate, platform::FromUtf8(c.lpText, c.cp).c_str(), c.cp);
        std::string text, address, caption;
        // The three texts are read before c.act runs, because act ends the dialog and its controls
        // can't be relied on afterwards.
        int nCode = Run(dlg, c.wTemplate, [&](ui::DialogHandle h) {
            text = ui::GetItemText(h, KR_IDC_MESSAGE);
            address = ui::GetItemText(h, KR_IDC_WEB_ADDRESS);
            caption = ui::GetDialogCaption(h);
            c.act(h);
        });
        EXPECT_EQ(nCode, c.nCode);
        EXPECT_EQ(text, Cp936(c.lpText));  // the dialog's code page, whatever the text came in
        EXPECT_EQ(address, c.bAddress ? std::string(krs::dialogs::kMakerWebAddress) : std::string());
        EXPECT_EQ(caption, kTitle);
    }
}

// ---- names ----

struct NameCase {
    // Used only as the trace label that tells a failing row apart.
    const char* lpName;
    // A full-width character takes two bytes in CP936, so the nine-character family name is 18
    // bytes long. The kana row adds the single byte 0xB1, a half-width katakana in CP932, behind a
    // valid character.
    std::string family, given;  // CP936 bytes typed into the new-name edits
    // True when OK is accepted and closes the dialog. When false the dialog stays up and the test
    // leaves it with Cancel, so the expected code is KR_ID_CANCEL.
    bool bEnds;
    const char* lpCaption;  // message box shown, or nullptr
    const char* lpMessage;
    // What the record holds after the dialog has ended. A refused family name leaves both fields
    // at their defaults, even if the given name was valid.
    std::string storedFamily, storedGiven;
};

// OK handles the family name completely before it looks at the given name, and the first refusal
// stops it. That is why a row shows at most one message box, and why the rows with a bad given
// name still expect the new family name in the record.
TEST_F(DialogTest, NameDialogValidatesFamilyThenGiven) {
    // These are the names _SetDefaultSystem leaves in the record, so they serve both as the
    // expected display and as the expected value after a refusal.
    const std::string kDefFamily = Cp936("姓氏"), kDefGiven = Cp936("名字");
    const NameCase cases[] = {
        {"both valid", Cp936("王"), Cp936("小明"), true, nullptr, nullptr, Cp936("王"), Cp936("小明")},
        {"no family", "", Cp936("小明"), false, "姓氏设置", "未设置姓氏\n请在全角3个字符以内设置姓氏", kDefFamily, kDefGiven},
        {"family too long", Cp936("一二三四五六七八九"), Cp936("小明"), false, "姓氏设置",
         "设置的姓氏过长\n请在全角3个字符以内设置姓氏", kDefFamily, kDefGiven},
        {"family half-width", "ab", Cp936("小明"), false, "姓氏设置", "姓氏中使用了半角字符\n请仅使用全角字符设置姓氏",
         kDefFamily, kDefGiven},
        {"family half-width kana", Cp936("王") + "\xB1", Cp936("小明"), false, "姓氏设置",
         "姓氏中使用了半角假名字符\n请仅使用全角字符设置姓氏", kDefFamily, kDefGiven},
        // The family name stays stored when the given name is refused.
        {"no given", Cp936("王"), "", false, "名字设置", "未设置名字\n请在全角3个字符以内设置名字", Cp936("王"), kDefGiven},
        {"given half-width", Cp936("王"), "x", false, "名字设置", "名字中使用了半角字符\n请仅使用全角字符设置名字", Cp936("王"),
         kDefGiven},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.lpName);
        // An accepted row stores its names in the record, so the defaults go back in before each
        // row. Otherwise shownFamily would depend on the row before.
        m_lpData->_SetDefaultSystem();
        // Message boxes are counted per row, so the headless state is reset each time. The main
        // window is then created again with the title the dialogs use.
        ui::headless::Reset();
        ui::WindowDesc d;
        d.title = kTitle;
        ASSERT_TRUE(ui::CreateMainWindow(d, [](const ui::Message&) { return intptr_t(0); }));
        CNameSettingDlg dlg;
        bool bOpenAfterOk = false;
        std::string shownFamily;
        ui::DialogHandle owner = nullptr;
        int nCode = Run(dlg, KR_IDD_NAME_SETTING, [&](ui::DialogHandle h) {
            // Kept only to compare with the owner recorded for the message box. The dialog has
            // ended by then, so the handle must not be used for anything else.
            owner = h;
            shownFamily = ui::GetItemText(h, KR_IDC_FAMILY_NOW);
            ui::SetItemText(h, KR_IDC_FAMILY_NEW, c.family);
            ui::SetItemText(h, KR_IDC_GIVEN_NEW, c.given);
            ui::input::ClickButton(h, KR_IDC_OK);
            // The order matters: after an accepted OK the dialog may be gone, and the && keeps its
            // visibility from being asked for in that case.
            bOpenAfterOk = ui::IsDialogAlive(h) && ui::IsDialogVisible(h);
            // A refused OK leaves the modal dialog running, so the callback has to end it.
            if (bOpenAfterOk) ui::input::ClickButton(h, KR_IDC_CANCEL);
        });
        EXPECT_EQ(shownFamily, kDefFamily);
        EXPECT_EQ(nCode, c.bEnds ? KR_ID_OK : KR_ID_CANCEL);
        EXPECT_EQ(bOpenAfterOk, !c.bEnds);
        const auto& boxes = ui::headless::MessageBoxes();
        if (c.lpCaption) {
            // Fatal on purpose, since boxes[0] is read in the lines that follow.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, Cp936(c.lpCaption));
            EXPECT_EQ(boxes[0].text, Cp936(c.lpMessage));
            EXPECT_EQ(boxes[0].icon, ui::MsgBoxIcon::Question);
            // The refusal must belong to the name dialog itself and not to the main window, so the
            // owner's kind and its handle are both checked.
            EXPECT_EQ(boxes[0].owner.kind, ui::MsgBoxOwner::Dialog);
            EXPECT_EQ(boxes[0].owner.dialog, owner);
            EXPECT_TRUE(boxes[0].foreground);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(std::string(m_lpData->m_System.m_szFamilyName), c.storedFamily);
        EXPECT_EQ(std::string(m_lpData->m_System.m_szGivenName), c.storedGiven);
    }
}

TEST_F(DialogTest, DefaultNamesButtonThenOkStoresTheDefaults) {
    // The record starts with other names. If it started with the defaults, the test would pass
    // even if the button and OK stored nothing.
    KRCopyField(m_lpData->m_System.m_szFamilyName, Cp936("王").c_str());
    KRCopyField(m_lpData->m_System.m_szGivenName, Cp936("小明").c_str());
    CNameSettingDlg dlg;
    int nCode = Run(dlg, KR_IDD_NAME_SETTING, [](ui::DialogHandle h) {
        ui::input::ClickButton(h, KR_IDC_DEFAULT_NAME);
        ui::input::ClickButton(h, KR_IDC_OK);
    });
    EXPECT_EQ(nCode, KR_ID_OK);
    EXPECT_EQ(std::string(m_lpData->m_System.m_szFamilyName), Cp936("姓氏"));
    EXPECT_EQ(std::string(m_lpData->m_System.m_szGivenName), Cp936("名字"));
}

// ---- ranking entry ----

void ExpectRefusal(const char* got, const char* want) {
    // A null want means the input is accepted. The ASSERT protects the string comparison from a
    // null pointer and leaves only this helper, so the caller's loop goes on with its next row.
    if (want) {
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got, want);
    } else {
        EXPECT_EQ(got, nullptr);
    }
}

// The placeholder name is refused wherever it appears inside the text, not only as the whole name.
// Control characters include tab, CR, LF and the byte 0x7F. In "\xB1#" the first byte is a
// complete character in CP932, so the "#" after it is a real one and must not be skipped as a
// second byte.
TEST(RankingChecks, NameRefusals) {
    struct {
        std::string name;
        const char* lpRefusal;
    } cases[] = {
        {"", "未设置用户名。\n请确认设置后点击发送按钮"},
        {"UNKNOWN-USER-NAME", "用户名设置不正确。\n请确认设置后点击发送按钮"},
        {"myUNKNOWN-USER-NAME2", "用户名设置不正确。\n请确认设置后点击发送按钮"},
        {"a#b", "ユーザー名に半角の「#」はご使用できません。"},
        {"a\r\nb", "用户名中含有控制字符。\n请确认设置后点击发送按钮"},
        {"tab\there", "用户名中含有控制字符。\n请确认设置后点击发送按钮"},
        {"del\x7F", "用户名中含有控制字符。\n请确认设置后点击发送按钮"},
        {"\xB1#", "ユーザー名に半角の「#」はご使用できません。"},  // after a half-width katakana
        {"tanaka", nullptr},
        {Cp932("田中　太郎"), nullptr},  // a full-width space carries a 0x40 second byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefusal(CRankingEntryDlg::CheckName(c.name), c.lpRefusal);
    }
}

TEST(RankingChecks, AddressRefusals) {
    // One text covers a missing at sign and a missing "." after it alike.
    const char* kBad = "电子邮件地址不正确。\n请确认设置后点击发送按钮";
    struct {
        std::string mail;
        const char* lpRefusal;
    } cases[] = {
        {"", "未设置电子邮件地址。\n请确认设置后点击发送按钮"},
        {"name.example.com", kBad},
        {"name@example", kBad},
        {"first.last@example", kBad},  // the "." only before the at sign
        {"a#b@example.com", "電子メールアドレスに半角の「#」はご使用できません。"},
        {"a@example.com\r\n", "电子邮件地址中含有控制字符。\n请确认设置后点击发送按钮"},
        {"name" + Cp932("　") + "example.com", kBad},  // its "@" byte is inside the full-width space
        {"\xB1@b.c", nullptr},                   // a half-width katakana, then a real at sign
        {"a@b.c", nullptr},
        {"first.last@mail.example.jp", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mail);
        ExpectRefusal(CRankingEntryDlg::CheckMail(c.mail), c.lpRefusal);
    }
}

TEST_F(DialogTest, RankingEntryStoresNameEvenWhenTheAddressIsRefused) {
    CRankingEntryDlg dlg;
    std::string shownName, caption;
    bool bOpen = false;
    int nCode = Run(dlg, KR_IDD_RANKING_ENTRY, [&](ui::DialogHandle h) {
        // Read before anything is typed, so it shows what the dialog loaded from the record.
        shownName = ui::GetItemText(h, KR_IDC_RANK_NAME);
        caption = ui::GetDialogCaption(h);
        ui::input::TypeText(h, KR_IDC_RANK_NAME, "田中");
        ui::input::TypeText(h, KR_IDC_RANK_MAIL, "tanaka@example");
        ui::input::ClickButton(h, KR_IDC_OK);
        bOpen = ui::IsDialogVisible(h);
        // The refused address keeps the dialog open, and Escape ends it as a cancel. The name was
        // already stored by the OK click and cancelling does not take it back.
        ui::input::PressKey(h, ui::kVkEscape);
    });
    EXPECT_EQ(shownName, "UNKNOWN-USER-NAME");
    EXPECT_EQ(caption, Cp932("ランキングデータの登録"));
    EXPECT_TRUE(bOpen);
    EXPECT_EQ(nCode, KR_ID_CANCEL);
    EXPECT_EQ(std::string(m_lpData->m_System.m_szRankName), Cp932("田中"));  // the template's code page
    EXPECT_STREQ(m_lpData->m_System.m_szRankMail, "UNKNOWN-USER-EMAIL");
    const auto& boxes = ui::headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The refusal arrives in CP936 although this dialog's own template works in CP932.
    EXPECT_EQ(boxes[0].text, Cp936("电子邮件地址不正确。\n请确认设置后点击发送按钮"));
    EXPECT_EQ(boxes[0].icon, ui::MsgBoxIcon::Warning);
}

TEST_F(DialogTest, RankingEntrySendsAndKeepsFieldsInsideTheirSize) {
    CRankingEntryDlg dlg;
    int nCode = Run(dlg, KR_IDD_RANKING_ENTRY, [](ui::DialogHandle h) {
        // Far longer than the record's field. The name is cut to 127 bytes and stays terminated;
        // it is not refused, and the address stored with it comes out whole.
        ui::input::TypeText(h, KR_IDC_RANK_NAME, std::string(200, 'n'));
        ui::input::TypeText(h, KR_IDC_RANK_MAIL, "me@example.com");
        ui::input::PressKey(h, ui::kVkReturn);
    });
    EXPECT_EQ(nCode, KR_ID_OK);
    EXPECT_EQ(std::string(m_lpData->m_System.m_szRankName), std::string(127, 'n'));
    EXPECT_STREQ(m_lpData->m_System.m_szRankMail, "me@example.com");
    EXPECT_TRUE(ui::headless::MessageBoxes().empty());
}

TEST_F(DialogTest, RankingEntryRefusesControlCharactersAndCancelKeepsTheRecord) {
    CRankingEntryDlg dlg;
    bool bOpen = false;
    int nCode = Run(dlg, KR_IDD_RANKING_ENTRY, [&](ui::DialogHandle h) {
        // A line break inside the name. Unlike a refused address, a refused name stops OK before
        // anything reaches the record, which Unchanged() confirms at the end.
        ui::SetItemText(h, KR_IDC_RANK_NAME, "name\r\nmail=x");
        ui::input::ClickButton(h, KR_IDC_OK);
        bOpen = ui::IsDialogVisible(h);
        ui::input::ClickButton(h, KR_IDC_CANCEL);
    });
    EXPECT_TRUE(bOpen);
    EXPECT_EQ(nCode, KR_ID_CANCEL);
    EXPECT_TRUE(Unchanged());
}

// ---- menu bar ----

class MenuBarTest : public DialogTest {
protected:
    // The base fixture is set up first, then the menu resources are registered, because
    // LoadResource looks the menu up by number. A fatal failure here makes gtest skip the test
    // body, so the tests can use m_menu without checking it.
    void SetUp() override {
        DialogTest::SetUp();
        KRRegisterMenuResources();
        m_menu = ui::Menu::LoadResource(112);
        ASSERT_NE(m_menu, nullptr);
        ui::SetWindowMenu(m_menu.get());
        // Throws away whatever the setup has queued, so a later Drain sees only what the test
        // caused.
        Drain();
    }
    void TearDown() override {
        // The window holds a plain pointer to the menu, so it is taken away before the fixture
        // object, and the menu it owns, is destroyed.
        ui::SetWindowMenu(nullptr);
        DialogTest::TearDown();
    }
    // Empties the whole queue and returns the low words of the command messages in the order they
    // arrived. Messages of other kinds are dropped.
    std::vector<uint32_t> Drain() {
        std::vector<uint32_t> out;
        ui::Message m;
        while (ui::PeekMessage(m))
            if (m.kind == ui::MsgKind::Command) out.push_back(ui::LoWord(m.wParam));
        return out;
    }
    // The fixture is the owner. The window and the bar are given plain pointers and must not
    // outlive it.
    std::unique_ptr<ui::Menu> m_menu;
};

TEST_F(MenuBarTest, BarSitsAtTheTopAndForwardsOneChoice) {
    CMenuBarDlg bar;
    ui::DialogHandle h = bar.Create(nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    bar.AttachMenu(ui::GetWindowMenu());
    ui::Rect rc = ui::GetDialogRect(h);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.Width(), 640);
    EXPECT_EQ(rc.Height(), ui::OuterSizeFromClient(0, 0, true).height - 5);
    EXPECT_EQ(ui::GetDialogCaption(h), kTitle);
    EXPECT_EQ(ui::GetDialogMenu(h), m_menu.get());
    EXPECT_FALSE(ui::input::BeginMove(h));  // it cannot be dragged

    // The first choice hides the bar and posts the command to the main window. The repeat must add
    // nothing, so the queue holds exactly one 40011.
    ui::input::ChooseMenuItem(h, 40011);
    EXPECT_FALSE(ui::IsDialogVisible(h));
    ui::input::ChooseMenuItem(h, 40011);  // a second delivery of the same choice
    EXPECT_EQ(Drain(), std::vector<uint32_t>{40011});

    EXPECT_EQ(bar.Destroy(), 1);
    EXPECT_FALSE(ui::IsDialogAlive(h));
    // Destroying the bar must not take the attached menu along, since the window still points to
    // it. Finding an item in it shows that the menu is still intact.
    EXPECT_EQ(ui::GetWindowMenu(), m_menu.get());  // the window keeps its menu
    EXPECT_NE(m_menu->FindItem(40011, ui::MenuBy::Command), nullptr);
}

// An empty want list means the key posts nothing. F2, F3 and F6 follow the greyed state of their
// own item. F4 depends on the current mode, 40006 from full screen and 40007 from a window, and on
// whether the top-level entry at position 3 is enabled.
TEST_F(MenuBarTest, FunctionKeysFollowTheMenusStates) {
    struct {
        const char* lpName;
        uint32_t nKey;
        std::function<void(ui::Menu&)> setup;
        uint8_t byFullScreen;
        std::vector<uint32_t> want;
    } cases[] = {
        {"F1", ui::kVkF1, nullptr, 1, {40015}},
        {"F2 greyed", ui::kVkF2, [](ui::Menu& m) { m.EnableItem(40004, ui::MenuBy::Command, false); }, 1, {}},
        {"F2 enabled", ui::kVkF2, [](ui::Menu& m) { m.EnableItem(40004, ui::MenuBy::Command, true); }, 1, {40004}},
        {"F3 greyed", ui::kVkF3, [](ui::Menu& m) { m.EnableItem(40005, ui::MenuBy::Command, false); }, 1, {}},
        {"F3 enabled", ui::kVkF3, [](ui::Menu& m) { m.EnableItem(40005, ui::MenuBy::Command, true); }, 1, {40005}},
        {"F6 greyed", ui::kVkF6, [](ui::Menu& m) { m.EnableItem(40008, ui::MenuBy::Command, false); }, 1, {}},
        {"F6 enabled", ui::kVkF6, [](ui::Menu& m) { m.EnableItem(40008, ui::MenuBy::Command, true); }, 1, {40008}},
        {"F4 full screen", ui::kVkF4, nullptr, 1, {40006}},
        {"F4 window", ui::kVkF4, nullptr, 0, {40007}},
        // The mini-game greys the screen pop-up: the mode stays as it is.
        {"F4 mini-game", ui::kVkF4, [](ui::Menu& m) { m.EnableItem(3, ui::MenuBy::Position, false); }, 1, {}},
        {"F5", ui::kVkF5, nullptr, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpName);
        // A fresh menu per row keeps one row's greying out of the next. The assignment frees the
        // previous menu, so the window has to get the new pointer right away.
        m_menu = ui::Menu::LoadResource(112);
        ui::SetWindowMenu(m_menu.get());
        // Rows that use the menu as loaded have no setup, and calling an empty std::function would
        // throw.
        if (c.setup) c.setup(*m_menu);
        m_lpData->m_System.m_byFullScreen = c.byFullScreen;
        CMenuBarDlg bar;
        ui::DialogHandle h = bar.Create(nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        bar.AttachMenu(m_menu.get());
        // Creating the bar and attaching the menu may queue messages, so the queue is emptied just
        // before the key press.
        Drain();
        ui::input::PressKey(h, c.nKey);
        EXPECT_EQ(Drain(), c.want);
        bar.Destroy();
    }
}

}  // namespace
