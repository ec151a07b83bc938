/*
 * Runs five modal boxes: system, text and sound settings, the version box and a yes/no question.
 * Each DlgProc first offers the message to _EndBy, and one handled there goes no further; the rest
 * reach a switch that fills the controls on InitDialog. The three settings dialogs write to
 * m_lpData->m_System only in their OK branch, before EndDialog, so cancelling leaves the record as
 * it was. The text dialog collects speed and style in members until then, while the other two read
 * their controls at OK. Strings carry a code page and are converted to the dialog's for display.
 */
#include "engine/dialogs/SettingDialogs.h"

#include <algorithm>

#include <cstring>

#include "engine/audio/AudioManager.h"
#include "engine/dialogs/DialogResources.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"

using namespace platform::ui;
using platform::CodePage;

namespace {

// Reduces the button state to exactly 0 or 1, the form in which the record's switch bytes are
// written.
uint8_t Checked(DialogHandle hDlg, int id) { return IsButtonChecked(hDlg, id) ? 1 : 0; }

// Text in one code page, as the bytes a dialog of another shows.
std::string ForDialog(DialogHandle hDlg, const std::string& bytes, CodePage from) {
    // UTF-8 is the pivot between the two code pages. Equal pages skip the round trip, so those
    // bytes reach the control unchanged.
    CodePage to = GetDialogCodePage(hDlg);
    return from == to ? bytes : platform::FromUtf8(platform::ToUtf8(bytes, from), to);
}

}  // namespace

// ---- system settings ----

uint32_t CSystemSettingDlg::GetTemplateID() { return KR_IDD_SYSTEM_SETTING; }

intptr_t CSystemSettingDlg::DlgProc(DialogHandle hDlg, const Message& msg) {
    SYSTEMDATA& s = m_lpData->m_System;
    // Comes before the switch, so a cancel never reaches the branch that writes the record.
    if (_EndBy(hDlg, msg, {{KR_IDC_CANCEL, KR_ID_CANCEL}}, KR_ID_CANCEL)) return 1;
    switch (msg.kind) {
        case MsgKind::InitDialog:
            _PlaceDialog(hDlg);
            CheckButton(hDlg, KR_IDC_START_WINDOWED, s.m_byStartWindowed != 0);
            CheckButton(hDlg, KR_IDC_SAVE_WINDOW_POS, s.m_bySaveWindowPos != 0);
            CheckButton(hDlg, KR_IDC_EFFECT_NO_WAIT, s.m_byEffectNoWait != 0);
            CheckButton(hDlg, KR_IDC_USE_DIRECTDRAW, s.m_byUseDirectDraw != 0);
            return 1;
        case MsgKind::Command:
            if (KRIsClick(msg, KR_IDC_OK)) {
                s.m_byStartWindowed = Checked(hDlg, KR_IDC_START_WINDOWED);
                s.m_bySaveWindowPos = Checked(hDlg, KR_IDC_SAVE_WINDOW_POS);
                s.m_byEffectNoWait = Checked(hDlg, KR_IDC_EFFECT_NO_WAIT) & 1;
                s.m_byUseDirectDraw = Checked(hDlg, KR_IDC_USE_DIRECTDRAW);
                EndDialog(hDlg, KR_ID_OK);
                return 1;
            }
            return 0;
        default: return 0;
    }
}

// ---- text settings ----

const KRTEXTSPEED g_TextSpeeds[KR_TEXT_SPEEDS] = {
    {100, "10文字/秒", CodePage::CP932}, {50, "20文字/秒", CodePage::CP932}, {33, "30文字/秒", CodePage::CP932},
    {25, "40文字/秒", CodePage::CP932},  {20, "50文字/秒", CodePage::CP932}, {0, "最高速度", CodePage::CP936},
};

// Only an exact match counts: 33 gives position 2, 40 gives -1. 0 is a real entry, the fastest one
// at position 5, and not a mark for an unset speed.
int KRTextSpeedPos(uint16_t wSpeed) {
    for (int i = 0; i < KR_TEXT_SPEEDS; ++i)
        if (g_TextSpeeds[i].wMsPerChar == wSpeed) return i;
    return -1;
}

// The table keeps its labels in UTF-8, and the result is in the entry's own page: CP932 for
// positions 0 to 4, CP936 for 5. A caller converting further must therefore take nCodePage from
// the same entry. A position outside the table gives an empty string.
std::string KRTextSpeedLabel(int nPos) {
    if (nPos < 0 || nPos >= KR_TEXT_SPEEDS) return {};
    return platform::FromUtf8(g_TextSpeeds[nPos].lpLabel, g_TextSpeeds[nPos].nCodePage);
}

std::vector<std::string> KRFilterFontFaces(const std::vector<platform::gfx::FontFamily>& families) {
    std::vector<std::string> out;
    for (const auto& f : families) {
        // Japanese-capable outline faces of fixed pitch (every face fontconfig lists is an outline face).
        if (!f.cjk || !f.fixed_pitch || f.face_cp932.empty()) continue;
        // The name is walked by character, not by byte, because a CP932 trail byte can equal one
        // of the refused letters. "ケ" is 0x83 0x50, and 0x50 alone is "P"; a plain byte search
        // would drop faces for such a character. A lead byte at the very end has no partner and is
        // taken as a single byte, so s[i + 1] stays inside the string.
        const std::string& s = f.face_cp932;
        bool bRefused = false;
        for (size_t i = 0; i < s.size() && !bRefused;) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (KRIsCp932LeadByte(c) && i + 1 < s.size()) {
                // The full-width "Ｐ" of proportional faces.
                bRefused = c == 0x82 && static_cast<unsigned char>(s[i + 1]) == 0x6F;
                i += 2;
            } else {
                // Vertical faces ("@"), substitutes ("$") and proportional ones ("P").
                bRefused = c == '@' || c == '$' || c == 'P';
                i += 1;
            }
        }
        if (!bRefused) out.push_back(s);
    }
    return out;
}

namespace {
// One function shared by all text dialogs. Being a local static, it is built on first use, so it
// can be set even while other files' globals are still being initialized.
CTextSettingDlg::FontEnumerator& Enumerator() {
    static CTextSettingDlg::FontEnumerator fn;
    return fn;
}
}  // namespace

// Takes effect the next time a text dialog is initialized, since the families are fetched anew
// there. An empty function restores the system's list.
void CTextSettingDlg::SetFontEnumerator(FontEnumerator fn) { Enumerator() = std::move(fn); }

uint32_t CTextSettingDlg::GetTemplateID() { return KR_IDD_TEXT_SETTING; }

// Style numbers of the buttons 1050..1055.
static constexpr int kStyleOfButton[6] = {0, 1, 4, 2, 3, 5};

// The range check guards the table index and relies on the six button ids being consecutive.
// Button order and style number differ in the middle: the third button is style 4, the fourth
// style 2, the fifth style 3.
int KRStyleOfButton(int nId) {
    return nId >= KR_IDC_STYLE_NORMAL && nId <= KR_IDC_STYLE_SMOOTH_OUTLINE ? kStyleOfButton[nId - KR_IDC_STYLE_NORMAL] : -1;
}

// Searches the same table backwards, so the two directions cannot drift apart: style 4 gives the
// third button. A number above 5 has no button and gives -1.
int KRButtonOfStyle(int nStyle) {
    for (int i = 0; i < 6; ++i)
        if (kStyleOfButton[i] == nStyle) return KR_IDC_STYLE_NORMAL + i;
    return -1;
}

// nPos must be a valid table position: KRTextSpeedLabel tolerates others, but the code page is
// read from g_TextSpeeds[nPos] directly. Both callers make sure of it beforehand.
void CTextSettingDlg::_ShowSpeed(DialogHandle hDlg, int nPos) {
    SetItemText(hDlg, KR_IDC_SPEED_LABEL, ForDialog(hDlg, KRTextSpeedLabel(nPos), g_TextSpeeds[nPos].nCodePage));
}

intptr_t CTextSettingDlg::DlgProc(DialogHandle hDlg, const Message& msg) {
    SYSTEMDATA& s = m_lpData->m_System;
    if (_EndBy(hDlg, msg, {{KR_IDC_CANCEL, KR_ID_CANCEL}}, KR_ID_CANCEL)) return 1;
    switch (msg.kind) {
        case MsgKind::InitDialog: {
            _PlaceDialog(hDlg);
            // A stored speed the slider lacks is shown, and kept if OK is chosen, as 33;
            // the record itself changes only on OK.
            int nPos = KRTextSpeedPos(s.m_wTextSpeed);
            if (nPos < 0) nPos = KR_DEFAULT_SPEED_POS;
            m_wTextSpeed = g_TextSpeeds[nPos].wMsPerChar;
            // The slider counts table positions 0 to 5, not milliseconds, since the steps between
            // speeds are uneven.
            TrackbarSetRange(hDlg, KR_IDC_TEXT_SPEED, 0, KR_TEXT_SPEEDS - 1);
            TrackbarSetPos(hDlg, KR_IDC_TEXT_SPEED, nPos);
            _ShowSpeed(hDlg, nPos);

            // The first pair of parentheses fetches the stored function, the second runs it.
            auto families = Enumerator() ? Enumerator()() : platform::gfx::EnumFontFamilies();
            std::vector<std::string> faces = KRFilterFontFaces(families);
            // strnlen stops at the field's size, so a name that fills the field without a
            // terminator is not read past its end.
            std::string stored(s.m_szFontName, strnlen(s.m_szFontName, sizeof(s.m_szFontName)));
            // The default face is drawn through the text layer's mapping, so no installed
            // family carries its name: it is listed first as it stands, or OK would
            // silently replace it with whatever face came first.
            static const std::string kDefaultFace = platform::FromUtf8("ＭＳ ゴシック", CodePage::CP932);
            // The search keeps the default face from being listed twice when an installed family
            // does carry its name.
            if (stored == kDefaultFace && std::find(faces.begin(), faces.end(), stored) == faces.end())
                faces.insert(faces.begin(), stored);
            for (const std::string& face : faces)
                ListAddString(hDlg, KR_IDC_FONT_LIST, ForDialog(hDlg, face, CodePage::CP932));
            // The stored name goes through the same conversion as the list entries; compared in
            // CP932 it would miss them in a dialog of another code page.
            int nSel = ListFindStringExact(hDlg, KR_IDC_FONT_LIST, -1, ForDialog(hDlg, stored, CodePage::CP932));
            ListSetCurSel(hDlg, KR_IDC_FONT_LIST, nSel >= 0 ? nSel : 0);

            m_byTextStyle = s.m_byTextStyle;
            // A stored style without a button leaves all six unchecked, and m_byTextStyle still
            // holds the number, so OK writes it back unless a button is clicked.
            int nButton = KRButtonOfStyle(m_byTextStyle);
            if (nButton >= 0) CheckRadioButton(hDlg, KR_IDC_STYLE_NORMAL, KR_IDC_STYLE_SMOOTH_OUTLINE, nButton);
            CheckButton(hDlg, KR_IDC_DIM_WINDOW, s.m_byDimWindow != 0);
            return 1;
        }
        case MsgKind::HScroll:
            // For this message lParam is compared with the slider's control id, not with a window
            // handle.
            if (msg.lParam == KR_IDC_TEXT_SPEED) {
                int nPos = TrackbarGetPos(hDlg, KR_IDC_TEXT_SPEED);
                // The position indexes the table here and in _ShowSpeed, so anything outside 0..5
                // is dropped.
                if (nPos >= 0 && nPos < KR_TEXT_SPEEDS) {
                    m_wTextSpeed = g_TextSpeeds[nPos].wMsPerChar;
                    _ShowSpeed(hDlg, nPos);
                }
                return 1;
            }
            return 0;
        case MsgKind::Command: {
            int nId = int(KRCommandId(msg));
            // The id comes from the message itself, so this accepts a click on any control, and
            // KRStyleOfButton then narrows it to the six style buttons. The choice stays in the
            // working copy until OK.
            if (KRIsClick(msg, uint32_t(nId)) && KRStyleOfButton(nId) >= 0) {
                m_byTextStyle = uint8_t(KRStyleOfButton(nId));
                return 1;
            }
            if (KRIsClick(msg, KR_IDC_OK)) {
                s.m_wTextSpeed = m_wTextSpeed;
                s.m_byTextStyle = m_byTextStyle;
                s.m_byDimWindow = Checked(hDlg, KR_IDC_DIM_WINDOW);
                int nSel = ListGetCurSel(hDlg, KR_IDC_FONT_LIST);
                // With nothing selected the stored font name is left alone, while the other
                // settings are still saved.
                if (nSel >= 0) {
                    std::string face = ListGetText(hDlg, KR_IDC_FONT_LIST, nSel);
                    // Undoes the conversion made when the list was filled: the control returns
                    // text in the dialog's code page, and the record keeps the name in CP932.
                    if (GetDialogCodePage(hDlg) != CodePage::CP932)
                        face = platform::FromUtf8(platform::ToUtf8(face, GetDialogCodePage(hDlg)), CodePage::CP932);
                    // Only a face that fits the field with its terminator is stored.
                    if (face.size() < sizeof(s.m_szFontName)) KRCopyField(s.m_szFontName, face.c_str());
                }
                EndDialog(hDlg, KR_ID_OK);
                return 1;
            }
            return 0;
        }
        default: return 0;
    }
}

// ---- sound settings ----

uint32_t CSoundSettingDlg::GetTemplateID() { return KR_IDD_SOUND_SETTING; }

namespace {
// Ties a channel's check box and slider to its two bytes in the record. The pointers to members
// let one loop serve all four channels, both for filling the controls and for saving them.
struct SOUNDROW {
    int nCheck, nTrack;
    uint8_t SYSTEMDATA::*lpOn;
    uint8_t SYSTEMDATA::*lpLevel;
};
constexpr SOUNDROW kSoundRows[4] = {
    {KR_IDC_BGM_ON, KR_IDC_BGM_VOLUME, &SYSTEMDATA::m_byBgmOn, &SYSTEMDATA::m_byBgmVolume},
    {KR_IDC_SE_ON, KR_IDC_SE_VOLUME, &SYSTEMDATA::m_bySeOn, &SYSTEMDATA::m_bySeVolume},
    {KR_IDC_MALE_VOICE_ON, KR_IDC_MALE_VOICE_VOLUME, &SYSTEMDATA::m_byMaleVoiceOn, &SYSTEMDATA::m_byMaleVoiceVolume},
    {KR_IDC_FEMALE_VOICE_ON, KR_IDC_FEMALE_VOICE_VOLUME, &SYSTEMDATA::m_byFemaleVoiceOn,
     &SYSTEMDATA::m_byFemaleVoiceVolume},
};
// The highest slider position, not the number of positions: 0..19 makes twenty steps.
constexpr int kVolumeLevels = 19;
}  // namespace

intptr_t CSoundSettingDlg::DlgProc(DialogHandle hDlg, const Message& msg) {
    SYSTEMDATA& s = m_lpData->m_System;
    if (_EndBy(hDlg, msg, {{KR_IDC_CANCEL, KR_ID_CANCEL}}, KR_ID_CANCEL)) return 1;
    switch (msg.kind) {
        case MsgKind::InitDialog:
            _PlaceDialog(hDlg);
            for (const SOUNDROW& r : kSoundRows) {
                CheckButton(hDlg, r.nCheck, s.*r.lpOn != 0);
                TrackbarSetRange(hDlg, r.nTrack, 0, kVolumeLevels);
                TrackbarSetPos(hDlg, r.nTrack, s.*r.lpLevel);
                // A channel that is off shows its level but the slider cannot be moved.
                EnableItem(hDlg, r.nTrack, s.*r.lpOn != 0);
            }
            return 1;
        case MsgKind::Command:
            for (const SOUNDROW& r : kSoundRows)
                if (KRIsClick(msg, uint32_t(r.nCheck))) {
                    // Only the slider follows the click; neither the record nor the sound changes
                    // before OK.
                    EnableItem(hDlg, r.nTrack, IsButtonChecked(hDlg, r.nCheck));
                    return 1;
                }
            if (KRIsClick(msg, KR_IDC_OK)) {
                for (const SOUNDROW& r : kSoundRows) {
                    s.*r.lpOn = Checked(hDlg, r.nCheck);
                    // The level is saved even for a channel that is off, so switching it on later
                    // brings back the old volume.
                    s.*r.lpLevel = uint8_t(TrackbarGetPos(hDlg, r.nTrack));
                }
                // ApplySetting is given no values, so all four rows must be in the record before
                // it is called.
                if (m_lpAudioManager) m_lpAudioManager->ApplySetting();
                EndDialog(hDlg, KR_ID_OK);
                return 1;
            }
            return 0;
        default: return 0;
    }
}

// ---- version ----

uint32_t CVersionDlg::GetTemplateID() { return KR_IDD_VERSION; }

intptr_t CVersionDlg::DlgProc(DialogHandle hDlg, const Message& msg) {
    // No button is listed here; besides what _EndBy handles, the box closes on a mouse release or
    // on Enter, as below.
    if (_EndBy(hDlg, msg, {}, KR_ID_CANCEL)) return 1;
    switch (msg.kind) {
        case MsgKind::InitDialog:
            _PlaceDialog(hDlg);
            SetPictureImage(hDlg, KR_IDC_VERSION_PICTURE, KRGetBitmapResource(KR_IDB_VERSION));
            return 1;
        // The coordinates are not looked at, so releasing either button anywhere the dialog
        // receives it closes the box.
        case MsgKind::LButtonUp:
        case MsgKind::RButtonUp:
            EndDialog(hDlg, KR_ID_OK);
            return 1;
        case MsgKind::KeyUp:
            // Enter is the box's OK.
            if (msg.wParam == kVkReturn) {
                EndDialog(hDlg, KR_ID_OK);
                return 1;
            }
            return 0;
        default: return 0;
    }
}

// ---- confirmation ----

uint32_t CConfirmDlg::GetTemplateID() { return KR_IDD_CONFIRM; }

// Must be called before the dialog opens: m_szText is read once, on InitDialog, and a later change
// would not show.
void CConfirmDlg::SetText(const char* lpText) { KRCopyField(m_szText, lpText); }

intptr_t CConfirmDlg::DlgProc(DialogHandle hDlg, const Message& msg) {
    if (_EndBy(hDlg, msg, {{KR_IDC_YES, KR_ID_YES}, {KR_IDC_NO, KR_ID_NO}}, KR_ID_NO)) return 1;
    switch (msg.kind) {
        case MsgKind::InitDialog:
            _PlaceDialog(hDlg);
            // Passed on without ForDialog, so the bytes must already be in the dialog's code page.
            SetItemText(hDlg, KR_IDC_MESSAGE, m_szText);
            SetDialogCaption(hDlg, GetWindowTitle());
            MessageBeep();
            return 1;
        default: return 0;
    }
}
