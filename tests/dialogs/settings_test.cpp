// The dialog base, the settings dialogs, the version box and the confirmation.
#include <gtest/gtest.h>

#include "engine/config/game_variant.h"
#include "engine/dialogs/MenuBarDialog.h"
#include "engine/dialogs/SettingDialogs.h"
#include "platform/ui/dialog_impl.h"
#include "tests/dialogs/dialog_fixture.h"

using namespace dlgtest;

namespace {

// ---- placement and designations ----

TEST_F(DialogTest, DialogSitsCentredAboveTheMiddleAndEndsUndesignated) {
    CSystemSettingDlg dlg;
    ui::Rect rc;
    CDialogBase* lpDuring = nullptr;
    Run(dlg, KR_IDD_SYSTEM_SETTING, [&](ui::DialogHandle h) {
        rc = ui::GetDialogRect(h);
        lpDuring = CDialogBase::GetCurrentModal();
    });
    // The window is 640 by 480. A dialog of 300 by 200 would sit at left (640 - 300) / 2 = 170 and
    // at top (480 - 200) / 2 = 140, less one caption height.
    EXPECT_EQ(rc.left, (640 - rc.Width()) / 2);
    EXPECT_EQ(rc.top, (480 - rc.Height()) / 2 - ui::GetCaptionHeight());
    EXPECT_EQ(lpDuring, &dlg);
    // The designation lasts only as long as the modal loop. Outside it there is no current modal
    // object.
    EXPECT_EQ(CDialogBase::GetCurrentModal(), nullptr);
}

TEST_F(DialogTest, ModalDialogLeavesTheMenuBarItsObject) {
    CMenuBarDlg bar;
    ASSERT_NE(bar.Create(nullptr, nullptr), nullptr);
    CConfirmDlg confirm;
    CDialogBase* lpModeless = nullptr;
    // The modal and the modeless object are designated separately, so running a modal dialog must
    // not replace the bar, neither during the loop nor after it.
    Run(confirm, KR_IDD_CONFIRM, [&](ui::DialogHandle) { lpModeless = CDialogBase::GetCurrentModeless(); });
    EXPECT_EQ(lpModeless, &bar);
    EXPECT_EQ(CDialogBase::GetCurrentModeless(), &bar);
    // The bar still answers: its item reaches the main window.
    while (ui::QueuedMessageCount()) {
        // Empties the queue, so a command 40009 found below can only come from the choice made
        // next.
        ui::Message m;
        ui::PeekMessage(m);
    }
    ui::input::ChooseMenuItem(bar.m_hDlg, 40009);
    ui::Message m;
    // Other messages may be queued around the command, so the whole queue is read and the flag
    // stays set once the command has been seen.
    bool bPosted = false;
    while (ui::PeekMessage(m)) bPosted |= m.kind == ui::MsgKind::Command && ui::LoWord(m.wParam) == 40009;
    EXPECT_TRUE(bPosted);
    EXPECT_EQ(bar.Destroy(), 1);
    EXPECT_EQ(CDialogBase::GetCurrentModeless(), nullptr);
}

TEST_F(DialogTest, ObjectGoneIsNoLongerDesignated) {
    {
        // The bar leaves its scope without a call to Destroy, so its destructor alone has to clear
        // the designation.
        CMenuBarDlg bar;
        ASSERT_NE(bar.Create(nullptr, nullptr), nullptr);
    }
    EXPECT_EQ(CDialogBase::GetCurrentModeless(), nullptr);
    // F1 is a key a living bar answers. With no object designated, the procedure must return 0 and
    // not reach for the one that is gone.
    ui::Message msg;
    msg.kind = ui::MsgKind::KeyUp;
    msg.wParam = ui::kVkF1;
    EXPECT_EQ(CDialogBase::ModelessDlgProc(nullptr, msg), 0);
}

// ---- system settings ----

struct LeaveCase {
    Leave leave;
    // Enter counts as OK, while Escape and the close box both count as Cancel.
    int nCode;
    bool bStored;
};
// The five ways out of the dialog, with the result and whether the record may change.
const LeaveCase kSettingLeaves[] = {
    {Leave::OkButton, KR_ID_OK, true},        {Leave::Enter, KR_ID_OK, true},
    {Leave::CancelButton, KR_ID_CANCEL, false}, {Leave::Escape, KR_ID_CANCEL, false},
    {Leave::CloseBox, KR_ID_CANCEL, false},
};

TEST_F(DialogTest, SystemSettingsStoreOnlyOnOk) {
    for (const LeaveCase& c : kSettingLeaves) {
        SCOPED_TRACE(Name(c.leave));
        // The OK rows store flipped values, so each row goes back to the defaults first. The
        // snapshot is taken after that, because Unchanged() compares the record with it.
        m_lpData->_SetDefaultSystem();
        Snapshot();
        CSystemSettingDlg dlg;
        bool bShown[4] = {};
        int nCode = Run(dlg, KR_IDD_SYSTEM_SETTING, [&](ui::DialogHandle h) {
            int ids[4] = {KR_IDC_START_WINDOWED, KR_IDC_SAVE_WINDOW_POS, KR_IDC_EFFECT_NO_WAIT, KR_IDC_USE_DIRECTDRAW};
            for (int i = 0; i < 4; ++i) {
                // The state is read before the click, as the click flips it. Each box is flipped
                // once, so the stored result is the opposite of the defaults: 0, 1, 0, 0 becomes
                // 1, 0, 1, 1.
                bShown[i] = ui::IsButtonChecked(h, ids[i]);
                ui::input::ClickButton(h, ids[i]);
            }
            DoLeave(h, c.leave);
        });
        EXPECT_EQ(nCode, c.nCode);
        // The defaults are 0, 1, 0, 0.
        EXPECT_FALSE(bShown[0]);
        EXPECT_TRUE(bShown[1]);
        EXPECT_FALSE(bShown[2]);
        EXPECT_FALSE(bShown[3]);
        const SYSTEMDATA& s = m_lpData->m_System;
        if (c.bStored) {
            EXPECT_EQ(s.m_byStartWindowed, 1);
            EXPECT_EQ(s.m_bySaveWindowPos, 0);
            EXPECT_EQ(s.m_byEffectNoWait, 1);
            EXPECT_EQ(s.m_byUseDirectDraw, 1);
        } else {
            // The clicks changed the controls only. Without OK nothing of them may reach the
            // record.
            EXPECT_TRUE(Unchanged());
        }
    }
}

TEST_F(DialogTest, TemplatesCarryEachGamesWording) {
    struct {
        krs::Game game;
        const char* lpCheck;
        const char* lpSoundCaption;
    } cases[] = {{krs::Game::Extended, "总是以窗口模式启动", "音效设置"}, {krs::Game::Main, "始终以窗口模式启动", "音频设置"}};
    for (const auto& c : cases) {
        // The game is set before either dialog runs, since the wording of both follows it, and the
        // choice lasts for this pass of the loop.
        krs::ScopedGame game(c.game);
        CSystemSettingDlg sys;
        std::string text;
        Run(sys, KR_IDD_SYSTEM_SETTING, [&](ui::DialogHandle h) { text = ui::GetItemText(h, KR_IDC_START_WINDOWED); });
        EXPECT_EQ(text, Cp936(c.lpCheck));
        CSoundSettingDlg sound;
        std::string caption;
        Run(sound, KR_IDD_SOUND_SETTING, [&](ui::DialogHandle h) { caption = ui::GetDialogCaption(h); });
        EXPECT_EQ(caption, Cp936(c.lpSoundCaption));
    }
}

TEST(Templates, HoldEveryControlTheProceduresAddress) {
    struct {
        uint32_t nTemplate;
        // The controls a template must have at least; others may be there too. The empty list for
        // the menu bar checks only that its template exists.
        std::vector<int> ids;
    } cases[] = {
        {KR_IDD_SYSTEM_SETTING, {1010, 1011, 1012, 1036, 1002, 1003}},
        {KR_IDD_TEXT_SETTING, {1060, 1080, 1040, 1050, 1051, 1052, 1053, 1054, 1055, 1038, 1002, 1003}},
        {KR_IDD_TEXT_SETTING_COPY, {1060, 1080, 1040, 1050, 1055, 1002, 1003}},
        {KR_IDD_SOUND_SETTING, {1020, 1021, 1022, 1023, 1070, 1071, 1072, 1073, 1002, 1003}},
        {KR_IDD_SOUND_SETTING_COPY, {1020, 1073, 1002, 1003}},
        {KR_IDD_VERSION, {KR_IDC_VERSION_PICTURE}},
        {KR_IDD_CONFIRM, {1039, 1040, 1041}},
        {KR_IDD_MESSAGE_URL, {1039, 1044, 1040}},
        {KR_IDD_MESSAGE_OK, {1039, 1040}},
        {KR_IDD_NAME_SETTING, {1030, 1031, 1032, 1033, 1004, 1002, 1003}},
        {KR_IDD_RANKING_ENTRY, {1042, 1043, 1002, 1003}},
        {KR_IDD_MENU_BAR, {}},
    };
    for (krs::Game game : {krs::Game::Extended, krs::Game::Main}) {
        krs::ScopedGame g(game);
        // Registered again after the game has changed, so the templates found below are those of
        // the game under test.
        KRRegisterDialogResources();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.nTemplate);
            const ui::DialogTemplate* t = ui::FindDialogTemplate(c.nTemplate);
            ASSERT_NE(t, nullptr);
            for (int id : c.ids) {
                bool bFound = false;
                // Searches the controls for the id. The id is added to the failure message,
                // because the trace names only the template.
                for (const ui::ControlDef& d : t->controls) bFound |= d.id == id;
                EXPECT_TRUE(bFound) << id;
            }
        }
        // The copy of the text template has no check box 1038.
        for (const ui::ControlDef& d : ui::FindDialogTemplate(KR_IDD_TEXT_SETTING_COPY)->controls) EXPECT_NE(d.id, 1038);
        // The ranking entry is the template that works in CP932, and the names typed into it are
        // stored in that code page.
        EXPECT_EQ(ui::FindDialogTemplate(KR_IDD_RANKING_ENTRY)->codePage, CodePage::CP932);
    }
}

TEST_F(DialogTest, MainGameTextDialogWording) {
    krs::ScopedGame game(krs::Game::Main);
    // No installed faces at all, so whatever the list shows must come from the stored setting.
    CTextSettingDlg::SetFontEnumerator([] { return std::vector<platform::gfx::FontFamily>{}; });
    CTextSettingDlg dlg;
    std::string shadow, dim;
    // Starts at a value other than the expected 0, so the check fails if the callback never sets
    // it.
    int nSel = -2;
    Run(dlg, KR_IDD_TEXT_SETTING, [&](ui::DialogHandle h) {
        shadow = ui::GetItemText(h, KR_IDC_STYLE_SHADOW);
        dim = ui::GetItemText(h, KR_IDC_DIM_WINDOW);
        nSel = ui::ListGetCurSel(h, KR_IDC_FONT_LIST);
        DoLeave(h, Leave::OkButton);
    });
    // The enumerator belongs to the class and not to the dialog object, so it would stay in force
    // for the tests that follow if it were not removed.
    CTextSettingDlg::SetFontEnumerator(nullptr);
    EXPECT_EQ(shadow, Cp936("阴影"));
    EXPECT_EQ(dim, Cp936("降低对话框部分背景亮度"));
    EXPECT_EQ(nSel, 0);
    // No face installed: the stored default is listed and OK keeps it.
    EXPECT_EQ(std::string(m_lpData->m_System.m_szFontName), Cp932("ＭＳ ゴシック"));
}

// ---- text settings ----

platform::gfx::FontFamily Face(const char* utf8, bool bFixed = true, bool bCjk = true) {
    // The name is given twice, in CP932 and in UTF-8. By default a face is fixed-width and
    // Japanese-capable, so a row that leaves the flags out is judged by its name alone.
    return {Cp932(utf8), utf8, bFixed, bCjk};
}

// Ten faces go in and three come out. Two fail by their flags: DejaVu Sans Mono is not marked as
// CJK, and the plain WenQuanYi Zen Hei is not fixed-width. The other five fail by name, for a "P"
// in either width, an "@" or a "$"; the "JP" in the Noto name is enough.
TEST(FontFilter, KeepsFixedJapaneseFacesWithoutMarkedNames) {
    std::vector<platform::gfx::FontFamily> faces = {
        Face("ＭＳ ゴシック"),          Face("ＭＳ Ｐゴシック"),   Face("@ＭＳ ゴシック"),
        Face("WenQuanYi Zen Hei Mono"), Face("Noto Sans Mono CJK JP"), Face("Mono$Sub"),
        Face("DejaVu Sans Mono", true, false), Face("WenQuanYi Zen Hei", false, true),
        Face("ＭＳ　明朝"),  // the full-width space's second byte is "@", which does not count
        Face("ｶP Mono"),     // a half-width katakana is one byte: the "P" after it counts
    };
    // The faces that are kept stay in the order in which they were listed.
    std::vector<std::string> want = {Cp932("ＭＳ ゴシック"), Cp932("WenQuanYi Zen Hei Mono"), Cp932("ＭＳ　明朝")};
    EXPECT_EQ(KRFilterFontFaces(faces), want);
}

// The labels of the table are not in one code page: entry 0 is CP932 and entry 5 is CP936. A
// caller has to know which one it holds before showing it. KRTextSpeedPos goes from a stored speed
// to its trackbar position, 33 to 2, and gives -1 for a speed the table does not have.
TEST(TextSpeeds, LabelsKeepTheirOwnCodePages) {
    EXPECT_EQ(KRTextSpeedLabel(0), std::string("10\x95\xB6\x8E\x9A/\x95\x62"));  // CP932
    EXPECT_EQ(KRTextSpeedLabel(5), Cp936("最高速度"));
    EXPECT_EQ(KRTextSpeedPos(33), 2);
    EXPECT_EQ(KRTextSpeedPos(40), -1);
}

class TextDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The proportional face is filtered out, which leaves three list entries: the default face
        // at 0, WenQuanYi Zen Hei Mono at 1 and the overlong name at 2. The tests below select by
        // these positions.
        CTextSettingDlg::SetFontEnumerator([] {
            return std::vector<platform::gfx::FontFamily>{
                Face("ＭＳ ゴシック"), Face("ＭＳ Ｐゴシック"), Face("WenQuanYi Zen Hei Mono"),
                Face("Long Mono Face Long Mono Face Long Mono Face Long Mono Face Long Mono Face Long Mono")};
        });
    }
    void TearDown() override {
        // Removed before the base fixture is taken down, since the enumerator is shared by the
        // whole class.
        CTextSettingDlg::SetFontEnumerator(nullptr);
        DialogTest::TearDown();
    }
};

TEST_F(TextDialogTest, SpeedOutsideTheTableIsCorrectedOnlyInTheDialog) {
    // 40 is not in the speed table, so the dialog falls back to position 2, which stands for 33.
    // Snapshot() comes after this line so that the 40 counts as the unchanged state.
    m_lpData->m_System.m_wTextSpeed = 40;
    Snapshot();
    // OK has to come last. It replaces the 40 with 33, and the two other ways out are compared
    // with a snapshot that still holds 40.
    for (Leave leave : {Leave::CancelButton, Leave::CloseBox, Leave::OkButton}) {
        SCOPED_TRACE(Name(leave));
        CTextSettingDlg dlg;
        int nPos = -1;
        std::string label;
        Run(dlg, KR_IDD_TEXT_SETTING, [&](ui::DialogHandle h) {
            nPos = ui::TrackbarGetPos(h, KR_IDC_TEXT_SPEED);
            label = ui::GetItemText(h, KR_IDC_SPEED_LABEL);
            DoLeave(h, leave);
        });
        EXPECT_EQ(nPos, 2);
        EXPECT_EQ(label, Cp936("30文字/秒"));  // shown in the dialog's own code page
        if (leave == Leave::OkButton) {
            EXPECT_EQ(m_lpData->m_System.m_wTextSpeed, 33);
        } else {
            EXPECT_TRUE(Unchanged());
        }
    }
}

TEST_F(TextDialogTest, OkStoresSpeedStyleDimAndFace) {
    CTextSettingDlg dlg;
    std::vector<std::string> list;
    int nInitialSel = -2;
    bool bStyleShown = false;
    int nCode = Run(dlg, KR_IDD_TEXT_SETTING, [&](ui::DialogHandle h) {
        // The list is copied while the dialog is open and before anything is selected, so it shows
        // the initial contents.
        for (int i = 0; i < ui::ListGetCount(h, KR_IDC_FONT_LIST); ++i) list.push_back(ui::ListGetText(h, KR_IDC_FONT_LIST, i));
        nInitialSel = ui::ListGetCurSel(h, KR_IDC_FONT_LIST);
        bStyleShown = ui::IsButtonChecked(h, KR_IDC_STYLE_SMOOTH_OUTLINE);  // default style 5
        // Moving the trackbar updates the label at once, without waiting for OK, which the next
        // check reads back.
        ui::input::MoveTrackbar(h, KR_IDC_TEXT_SPEED, 5);
        EXPECT_EQ(ui::GetItemText(h, KR_IDC_SPEED_LABEL), Cp936("最高速度"));
        ui::input::ClickButton(h, KR_IDC_STYLE_OUTLINE);
        ui::input::ClickButton(h, KR_IDC_DIM_WINDOW);
        ui::input::SelectListItem(h, KR_IDC_FONT_LIST, 1);
        DoLeave(h, Leave::OkButton);
    });
    EXPECT_EQ(nCode, KR_ID_OK);
    ASSERT_EQ(list.size(), 3u);
    // The list shows names in the dialog's CP936, while the record keeps them in CP932. The code
    // must therefore convert, or remember the original name, when OK stores the selection.
    EXPECT_EQ(list[0], Cp936("ＭＳ ゴシック"));
    EXPECT_EQ(nInitialSel, 0);  // the stored default face
    EXPECT_TRUE(bStyleShown);
    const SYSTEMDATA& s = m_lpData->m_System;
    // The record holds the table's speed value and not the position: position 5 is stored as 0.
    EXPECT_EQ(s.m_wTextSpeed, 0);
    EXPECT_EQ(s.m_byTextStyle, 4);  // the outline button is style 4
    EXPECT_EQ(s.m_byDimWindow, 1);
    // The name is plain ASCII, which has the same bytes in both code pages, so it can be compared
    // directly.
    EXPECT_STREQ(s.m_szFontName, "WenQuanYi Zen Hei Mono");
}

// The stored default face has no installed family of its name (the text layer maps it):
// the list shows it first, as it stands, and OK keeps it.
TEST_F(DialogTest, DefaultFaceIsListedAndKeptWhereOnlyRealFamiliesAreInstalled) {
    // This test uses the base fixture, so it installs its own enumerator and has to remove it
    // again after the run.
    CTextSettingDlg::SetFontEnumerator([] {
        return std::vector<platform::gfx::FontFamily>{Face("WenQuanYi Zen Hei Mono")};
    });
    // The whole test rests on this default being the stored face, so it stops here if that no
    // longer holds.
    ASSERT_EQ(std::string(m_lpData->m_System.m_szFontName), Cp932("ＭＳ ゴシック"));
    CTextSettingDlg dlg;
    std::vector<std::string> list;
    int nSel = -2;
    Run(dlg, KR_IDD_TEXT_SETTING, [&](ui::DialogHandle h) {
        for (int i = 0; i < ui::ListGetCount(h, KR_IDC_FONT_LIST); ++i) list.push_back(ui::ListGetText(h, KR_IDC_FONT_LIST, i));
        nSel = ui::ListGetCurSel(h, KR_IDC_FONT_LIST);
        DoLeave(h, Leave::OkButton);
    });
    CTextSettingDlg::SetFontEnumerator(nullptr);
    // One installed face and the stored default placed before it make two entries.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], Cp936("ＭＳ ゴシック"));
    EXPECT_EQ(nSel, 0);
    EXPECT_EQ(std::string(m_lpData->m_System.m_szFontName), Cp932("ＭＳ ゴシック"));
}

TEST_F(TextDialogTest, UnlistedFaceFallsToTheFirstAndLongFaceIsNotStored) {
    // Unlike the default face, any other stored name that is not installed gets no entry of its
    // own. The selection falls to entry 0, and OK then writes that face over the old name.
    KRCopyField(m_lpData->m_System.m_szFontName, "Gone Face");
    CTextSettingDlg dlg;
    int nSel = -2;
    Run(dlg, KR_IDD_TEXT_SETTING, [&](ui::DialogHandle h) {
        nSel = ui::ListGetCurSel(h, KR_IDC_FONT_LIST);
        DoLeave(h, Leave::OkButton);
    });
    EXPECT_EQ(nSel, 0);
    EXPECT_EQ(std::string(m_lpData->m_System.m_szFontName), Cp932("ＭＳ ゴシック"));

    CTextSettingDlg again;
    Run(again, KR_IDD_TEXT_SETTING, [&](ui::DialogHandle h) {
        ui::input::SelectListItem(h, KR_IDC_FONT_LIST, 2);  // 86 bytes: more than the field holds
        DoLeave(h, Leave::OkButton);
    });
    // A name too long for the field is not cut short to fit, as the cut name would match no face.
    // The previous face stays in the record.
    EXPECT_EQ(std::string(m_lpData->m_System.m_szFontName), Cp932("ＭＳ ゴシック"));
}

TEST_F(TextDialogTest, StyleButtonsMapToStyleNumbers) {
    // Indexed by style number, with the button's control id as the value. The order is not the
    // same: style 2 is button 1053, style 3 is 1054 and style 4 is 1052.
    const int kButtonOfStyle[6] = {1050, 1051, 1053, 1054, 1052, 1055};
    for (int style = 0; style < 6; ++style) {
        SCOPED_TRACE(style);
        // Starts from the next style, wrapping from 5 to 0, so the expected number can only come
        // from the click.
        m_lpData->m_System.m_byTextStyle = uint8_t((style + 1) % 6);
        CTextSettingDlg dlg;
        Run(dlg, KR_IDD_TEXT_SETTING, [&](ui::DialogHandle h) {
            ui::input::ClickButton(h, kButtonOfStyle[style]);
            DoLeave(h, Leave::OkButton);
        });
        EXPECT_EQ(m_lpData->m_System.m_byTextStyle, style);
    }
}

// ---- sound settings ----

TEST_F(DialogTest, SoundTrackbarsFollowTheirCheckBoxes) {
    SYSTEMDATA& s = m_lpData->m_System;
    // BGM starts switched off but with a level of 7, to show that its trackbar is greyed when the
    // dialog opens and that the level survives.
    s.m_byBgmOn = 0;
    s.m_byBgmVolume = 7;
    s.m_bySeVolume = 3;
    Snapshot();
    // OK comes last because it changes the record, while the other two ways out are compared with
    // the snapshot.
    for (Leave leave : {Leave::CancelButton, Leave::CloseBox, Leave::OkButton}) {
        SCOPED_TRACE(Name(leave));
        CSoundSettingDlg dlg;
        // Both flags and the range start opposite to or away from what is expected, so a callback
        // that did not run is noticed.
        bool bBgmEnabledFirst = true, bSeEnabled = false;
        int nRange = -1;
        Run(dlg, KR_IDD_SOUND_SETTING, [&](ui::DialogHandle h) {
            bBgmEnabledFirst = ui::IsItemEnabled(h, KR_IDC_BGM_VOLUME);
            bSeEnabled = ui::IsItemEnabled(h, KR_IDC_SE_VOLUME);
            ui::input::MoveTrackbar(h, KR_IDC_SE_VOLUME, 99);  // clamped to the top level
            nRange = ui::TrackbarGetPos(h, KR_IDC_SE_VOLUME);
            ui::input::ClickButton(h, KR_IDC_MALE_VOICE_ON);  // off: its trackbar greys
            EXPECT_FALSE(ui::IsItemEnabled(h, KR_IDC_MALE_VOICE_VOLUME));
            // BGM was off, so this click switches it on and its trackbar has to be enabled at
            // once, before OK.
            ui::input::ClickButton(h, KR_IDC_BGM_ON);
            EXPECT_TRUE(ui::IsItemEnabled(h, KR_IDC_BGM_VOLUME));
            DoLeave(h, leave);
        });
        EXPECT_FALSE(bBgmEnabledFirst);
        EXPECT_TRUE(bSeEnabled);
        EXPECT_EQ(nRange, 19);
        if (leave != Leave::OkButton) {
            EXPECT_TRUE(Unchanged());
            // The checks below describe the stored result and apply to OK alone.
            continue;
        }
        EXPECT_EQ(s.m_byBgmOn, 1);
        // Switching BGM on keeps the level it had, although the trackbar was greyed at first.
        EXPECT_EQ(s.m_byBgmVolume, 7);
        EXPECT_EQ(s.m_bySeVolume, 19);
        EXPECT_EQ(s.m_byMaleVoiceOn, 0);
        EXPECT_EQ(s.m_byMaleVoiceVolume, 19);  // a greyed trackbar's level is stored anyway
    }
}

// ---- version and confirmation ----

TEST_F(DialogTest, VersionBoxShowsItsPictureAndEndsOnAnyRelease) {
    // Releasing either mouse button ends the box like Enter, with KR_ID_OK. Escape and the close
    // box end it as a cancel.
    struct {
        const char* lpName;
        std::function<void(ui::DialogHandle)> act;
        int nCode;
    } cases[] = {
        {"left", [](ui::DialogHandle h) { ui::input::ReleaseMouse(h, true, 10, 10); }, KR_ID_OK},
        {"right", [](ui::DialogHandle h) { ui::input::ReleaseMouse(h, false, 10, 10); }, KR_ID_OK},
        {"enter", [](ui::DialogHandle h) { ui::input::PressKey(h, ui::kVkReturn); }, KR_ID_OK},
        {"escape", [](ui::DialogHandle h) { ui::input::PressKey(h, ui::kVkEscape); }, KR_ID_CANCEL},
        {"close", [](ui::DialogHandle h) { ui::input::CloseBox(h); }, KR_ID_CANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpName);
        CVersionDlg dlg;
        // Holds a share in the image, so it can still be compared after the dialog and its
        // controls are gone.
        std::shared_ptr<const ui::Image> shown;
        int nCode = Run(dlg, KR_IDD_VERSION, [&](ui::DialogHandle h) {
            // Reads the control list of the dialog itself, which dialog_impl.h makes available, to
            // find the picture placed in the control.
            const ui::Dialog* d = h;
            for (const auto& ctl : d->controls)
                if (ctl.def.id == KR_IDC_VERSION_PICTURE) shown = ctl.image;
            c.act(h);
        });
        EXPECT_EQ(nCode, c.nCode);
        // This compares pointers, not pixels: the control must show the very image object that the
        // resource lookup returns.
        EXPECT_EQ(shown, KRGetBitmapResource(KR_IDB_VERSION));
    }
}

TEST(Bitmaps, CheckMarkAndVersionPictureAreOurs) {
    auto check = KRGetBitmapResource(KR_IDB_CHECK);
    ASSERT_TRUE(check && check->Valid());
    EXPECT_EQ(check->width, 13);
    EXPECT_EQ(check->pixels.front(), 0x00FFFFFFu);
    // Pixels are stored row by row, so the index is row times width plus column: row 9, column 5
    // gives 9 * 13 + 5 = 122.
    EXPECT_EQ(check->pixels[size_t(9) * 13 + 5], 0x00202020u);  // the stroke's low point
    std::shared_ptr<const ui::Image> ext, main;
    {
        // The lookup depends on the current game, so each picture is fetched inside its own scope
        // and kept in a shared pointer beyond it.
        krs::ScopedGame g(krs::Game::Extended);
        ext = KRGetBitmapResource(KR_IDB_VERSION);
    }
    {
        krs::ScopedGame g(krs::Game::Main);
        main = KRGetBitmapResource(KR_IDB_VERSION);
    }
    ASSERT_TRUE(ext && ext->Valid() && main && main->Valid());
    EXPECT_NE(ext->pixels, main->pixels);  // each names its own game
    // An unknown number gives a null pointer, so callers have to check before they use the image.
    EXPECT_EQ(KRGetBitmapResource(999), nullptr);
}

// The Y and N keys work like the two buttons, and Enter means yes. The close box counts as no
// here, so closing the question never confirms it.
TEST_F(DialogTest, ConfirmationAsksUnderTheWindowTitle) {
    struct {
        const char* lpName;
        std::function<void(ui::DialogHandle)> act;
        int nCode;
    } cases[] = {
        {"yes", [](ui::DialogHandle h) { ui::input::ClickButton(h, KR_IDC_YES); }, KR_ID_YES},
        {"Y key", [](ui::DialogHandle h) { ui::input::PressKey(h, 'Y'); }, KR_ID_YES},
        {"enter", [](ui::DialogHandle h) { ui::input::PressKey(h, ui::kVkReturn); }, KR_ID_YES},
        {"no", [](ui::DialogHandle h) { ui::input::ClickButton(h, KR_IDC_NO); }, KR_ID_NO},
        {"N key", [](ui::DialogHandle h) { ui::input::PressKey(h, 'N'); }, KR_ID_NO},
        {"close", [](ui::DialogHandle h) { ui::input::CloseBox(h); }, KR_ID_NO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpName);
        CConfirmDlg dlg;
        dlg.SetText(Cp936("确定要退出游戏吗？").c_str());
        std::string caption, text;
        // The beep counter runs on from row to row, so it is read first and each dialog is
        // expected to add exactly one.
        int nBeeps = ui::headless::BeepCount();
        int nCode = Run(dlg, KR_IDD_CONFIRM, [&](ui::DialogHandle h) {
            caption = ui::GetDialogCaption(h);
            text = ui::GetItemText(h, KR_IDC_MESSAGE);
            c.act(h);
        });
        EXPECT_EQ(nCode, c.nCode);
        EXPECT_EQ(caption, kTitle);
        EXPECT_EQ(text, Cp936("确定要退出游戏吗？"));
        EXPECT_EQ(ui::headless::BeepCount(), nBeeps + 1);
        // The dialog only reports the answer. Whichever way it ends, the record stays as it was.
        EXPECT_TRUE(Unchanged());
    }
}

}  // namespace
