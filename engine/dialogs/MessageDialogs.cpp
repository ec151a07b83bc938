/*
 * Implements three modal dialogs: a message box with a choice of layouts, the entry of the
 * player's names, and the entry of a ranking name and mail address. In each, DlgProc first lets
 * _EndBy deal with the close box and the plain closing buttons, then fills the controls on
 * InitDialog. The two entry dialogs handle OK themselves: a store method reads the fields, checks
 * them and writes them to the game data, and the dialog ends only if it returns true. Refusals are
 * explained in a message while the dialog stays open.
 */
#include "engine/dialogs/MessageDialogs.h"

#include <string>

#include "engine/config/dialogs.h"
#include "engine/dialogs/DialogResources.h"
#include "platform/diag.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"

using namespace platform::ui;
using platform::CodePage;

// ---- message ----

uint32_t CMessageDlg::GetTemplateID() { return m_wTemplateId; }

// To be called before DoModal. The text is kept together with its code page because the conversion
// waits until the dialog exists and its own code page is known.
void CMessageDlg::SetMessage(uint16_t wTemplateId, const char* lpText, CodePage cp) {
    m_wTemplateId = wTemplateId;
    KRCopyField(m_szMessage, lpText);
    m_nCodePage = cp;
}

int CMessageDlg::_RunModal(KRINSTANCE hInstance, KRWINDOW hOwner) {
    // Id 0 stands for no template: the call gives -1 and nothing opens.
    if (m_wTemplateId == 0) return -1;
    return CDialogBase::_RunModal(hInstance, hOwner);
}

intptr_t CMessageDlg::DlgProc(DialogHandle hDlg, const Message& msg) {
    // The close box has its own result, KR_ID_CLOSED (2), so a caller can tell it from No (7).
    if (_EndBy(hDlg, msg, {{KR_IDC_YES, KR_ID_YES}, {KR_IDC_NO, KR_ID_NO}}, KR_ID_CLOSED)) return 1;
    switch (msg.kind) {
        case MsgKind::InitDialog: {
            _PlaceDialog(hDlg);
            std::string text = m_szMessage;
            // Text already in the dialog's code page is passed on byte for byte; other text goes
            // through UTF-8, the common form of the two conversions.
            if (m_nCodePage != GetDialogCodePage(hDlg))
                text = platform::FromUtf8(platform::ToUtf8(text, m_nCodePage), GetDialogCodePage(hDlg));
            SetItemText(hDlg, KR_IDC_MESSAGE, text);
            if (HasControl(hDlg, KR_IDC_WEB_ADDRESS))
                SetItemText(hDlg, KR_IDC_WEB_ADDRESS, krs::dialogs::kMakerWebAddress);
            SetDialogCaption(hDlg, GetWindowTitle());
            MessageBeep();
            return 1;
        }
        default: return 0;
    }
}

// ---- names ----

namespace {

// Indexed by result code less one: 1 not set, 2 too long, 3 half-width characters, 4 half-width
// katakana. The order must follow the codes of GamSetFamilyName, and kGivenMessages keeps the same
// order.
constexpr const char* kFamilyMessages[4] = {
    "未设置姓氏\n请在全角3个字符以内设置姓氏",
    "设置的姓氏过长\n请在全角3个字符以内设置姓氏",
    "姓氏中使用了半角字符\n请仅使用全角字符设置姓氏",
    "姓氏中使用了半角假名字符\n请仅使用全角字符设置姓氏",
};
constexpr const char* kGivenMessages[4] = {
    "未设置名字\n请在全角3个字符以内设置名字",
    "设置的名字过长\n请在全角3个字符以内设置名字",
    "名字中使用了半角字符\n请仅使用全角字符设置名字",
    "名字中使用了半角假名字符\n请仅使用全角字符设置名字",
};

constexpr size_t kNameReadBytes = 254;

void ShowNameMessage(DialogHandle hDlg, const char* caption, const char* text) {
    MsgBoxDesc d;
    d.owner = MsgBoxOwner::Of(hDlg);
    // The literals are UTF-8, while the box is told to read CP936, so caption and text are both
    // converted to match codePage.
    d.caption = platform::FromUtf8(caption, CodePage::CP936);
    d.text = platform::FromUtf8(text, CodePage::CP936);
    d.codePage = CodePage::CP936;
    d.icon = MsgBoxIcon::Question;
    d.buttons = MsgBoxButtons::Ok;
    d.foreground = true;
    MessageBox(d);
}

}  // namespace

// Code 2 gives entry 1, the message for a name that is too long. 0, which means accepted, and
// codes above 4 give nullptr, so callers must test the result before using it.
const char* KRFamilyNameMessage(int nCode) { return nCode >= 1 && nCode <= 4 ? kFamilyMessages[nCode - 1] : nullptr; }
const char* KRGivenNameMessage(int nCode) { return nCode >= 1 && nCode <= 4 ? kGivenMessages[nCode - 1] : nullptr; }

uint32_t CNameSettingDlg::GetTemplateID() { return KR_IDD_NAME_SETTING; }

// Handles the family name first and stops at the first refusal, so the player gets one message at
// a time.
bool CNameSettingDlg::_StoreNames(DialogHandle hDlg) {
    std::string family = GetItemText(hDlg, KR_IDC_FAMILY_NEW, kNameReadBytes);
    // An empty field is given code 1 here and does not reach the setter.
    int nCode = family.empty() ? 1 : m_lpData->GamSetFamilyName(family.c_str());
    if (nCode != 0) {
        // A code without a message still refuses the name; only the message box is left out.
        if (const char* text = KRFamilyNameMessage(nCode)) ShowNameMessage(hDlg, "姓氏设置", text);
        return false;
    }
    std::string given = GetItemText(hDlg, KR_IDC_GIVEN_NEW, kNameReadBytes);
    nCode = given.empty() ? 1 : m_lpData->GamSetGivenName(given.c_str());
    if (nCode != 0) {
        if (const char* text = KRGivenNameMessage(nCode)) ShowNameMessage(hDlg, "名字设置", text);
        return false;
    }
    return true;
}

intptr_t CNameSettingDlg::DlgProc(DialogHandle hDlg, const Message& msg) {
    // Bound on every message, before its kind is looked at, so m_lpData must be set before the
    // dialog opens. _PlaceDialog does accept a null m_lpData, but this procedure does not.
    SYSTEMDATA& s = m_lpData->m_System;
    if (_EndBy(hDlg, msg, {{KR_IDC_CANCEL, KR_ID_CANCEL}}, KR_ID_CANCEL)) return 1;
    switch (msg.kind) {
        case MsgKind::InitDialog: {
            _PlaceDialog(hDlg);
            // The length is bounded by the field's size, so a field filled to its last byte
            // without a terminator is not read past its end.
            std::string family(s.m_szFamilyName, strnlen(s.m_szFamilyName, sizeof(s.m_szFamilyName)));
            std::string given(s.m_szGivenName, strnlen(s.m_szGivenName, sizeof(s.m_szGivenName)));
            SetItemText(hDlg, KR_IDC_FAMILY_NOW, family);
            SetItemText(hDlg, KR_IDC_FAMILY_NEW, family);
            SetItemText(hDlg, KR_IDC_GIVEN_NOW, given);
            SetItemText(hDlg, KR_IDC_GIVEN_NEW, given);
            return 1;
        }
        case MsgKind::Command:
            if (KRIsClick(msg, KR_IDC_DEFAULT_NAME)) {
                // Only the edit fields change here. The default names go through _StoreNames on OK
                // like typed ones, and Cancel drops them.
                SetItemText(hDlg, KR_IDC_FAMILY_NEW, platform::FromUtf8("姓氏", CodePage::CP936));
                SetItemText(hDlg, KR_IDC_GIVEN_NEW, platform::FromUtf8("名字", CodePage::CP936));
                return 1;
            }
            if (KRIsClick(msg, KR_IDC_OK)) {
                if (_StoreNames(hDlg)) EndDialog(hDlg, KR_ID_OK);
                return 1;
            }
            return 0;
        default: return 0;
    }
}

// ---- ranking entry ----

namespace {

// One byte is kept back for the terminator. The assertion below lets this one limit serve both the
// name and the mail field.
constexpr size_t kRankFieldBytes = sizeof(SYSTEMDATA::m_szRankName) - 1;
static_assert(sizeof(SYSTEMDATA::m_szRankName) == sizeof(SYSTEMDATA::m_szRankMail));

// Position of a single-byte character outside two-byte characters, or npos. The
// entry dialog's fields are CP932, where "@" can be the second byte of a character
// and the half-width katakana are single bytes.
size_t FindSingle(const std::string& s, char want, size_t from = 0) {
    // Steps by whole characters. In the bytes 83 40 61 40 the first 40 belongs to a two-byte
    // character, so a search for "@" goes from 0 to 2 to 3 and returns 3. The start position must
    // itself lie on a character boundary.
    for (size_t i = from; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // A lead byte at the very end has no partner and is treated as a single byte, which keeps
        // i within the string.
        if (KRIsCp932LeadByte(c) && i + 1 < s.size()) {
            i += 2;
            continue;
        }
        if (c == static_cast<unsigned char>(want)) return i;
        ++i;
    }
    return std::string::npos;
}

// Line breaks, tabs and other control bytes would end up inside the request's fields.
bool HasControlByte(const std::string& s) {
    // Read as unsigned char, since a signed char would make bytes from 0x80 up negative and so
    // less than 0x20. Testing byte by byte is enough: the second byte of a CP932 character is
    // neither below 0x20 nor 0x7F.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

}  // namespace

// Returns the first objection as UTF-8 text, or nullptr if the name is accepted.
const char* CRankingEntryDlg::CheckName(const std::string& name) {
    if (name.empty()) return "未设置用户名。\n请确认设置后点击发送按钮";
    if (name.find("UNKNOWN-USER-NAME") != std::string::npos) return "用户名设置不正确。\n请确认设置后点击发送按钮";
    if (FindSingle(name, '#') != std::string::npos) return "ユーザー名に半角の「#」はご使用できません。";
    if (HasControlByte(name)) return "用户名中含有控制字符。\n请确认设置后点击发送按钮";
    return nullptr;
}

const char* CRankingEntryDlg::CheckMail(const std::string& mail) {
    if (mail.empty()) return "未设置电子邮件地址。\n请确认设置后点击发送按钮";
    size_t at = FindSingle(mail, '@');
    if (at == std::string::npos || FindSingle(mail, '.', at + 1) == std::string::npos)
        return "电子邮件地址不正确。\n请确认设置后点击发送按钮";
    if (FindSingle(mail, '#') != std::string::npos) return "電子メールアドレスに半角の「#」はご使用できません。";
    if (HasControlByte(mail)) return "电子邮件地址中含有控制字符。\n请确认设置后点击发送按钮";
    return nullptr;
}

uint32_t CRankingEntryDlg::GetTemplateID() { return KR_IDD_RANKING_ENTRY; }

// Each value is copied to the system data only after its own check; the name comes first, and the
// mail field is not read if the name is refused.
bool CRankingEntryDlg::_Store(DialogHandle hDlg) {
    SYSTEMDATA& s = m_lpData->m_System;
    std::string name = GetItemText(hDlg, KR_IDC_RANK_NAME, kRankFieldBytes);
    if (const char* refusal = CheckName(name)) {
        // Passed through "%s" so that a percent sign in the message would not be taken as a
        // format.
        platform::ShowWarning("%s", platform::FromUtf8(refusal, CodePage::CP936).c_str());
        return false;
    }
    KRCopyField(s.m_szRankName, name.c_str());
    std::string mail = GetItemText(hDlg, KR_IDC_RANK_MAIL, kRankFieldBytes);
    if (const char* refusal = CheckMail(mail)) {
        platform::ShowWarning("%s", platform::FromUtf8(refusal, CodePage::CP936).c_str());
        return false;
    }
    KRCopyField(s.m_szRankMail, mail.c_str());
    return true;
}

intptr_t CRankingEntryDlg::DlgProc(DialogHandle hDlg, const Message& msg) {
    SYSTEMDATA& s = m_lpData->m_System;
    if (_EndBy(hDlg, msg, {{KR_IDC_CANCEL, KR_ID_CANCEL}}, KR_ID_CANCEL)) return 1;
    switch (msg.kind) {
        case MsgKind::InitDialog:
            _PlaceDialog(hDlg);
            // The same limit as the one _Store reads with, so whatever can be typed is read back
            // whole and fits the field.
            EditLimitText(hDlg, KR_IDC_RANK_NAME, kRankFieldBytes);
            EditLimitText(hDlg, KR_IDC_RANK_MAIL, kRankFieldBytes);
            SetItemText(hDlg, KR_IDC_RANK_NAME, std::string(s.m_szRankName, strnlen(s.m_szRankName, sizeof(s.m_szRankName))));
            SetItemText(hDlg, KR_IDC_RANK_MAIL, std::string(s.m_szRankMail, strnlen(s.m_szRankMail, sizeof(s.m_szRankMail))));
            return 1;
        case MsgKind::Command:
            if (KRIsClick(msg, KR_IDC_OK)) {
                if (_Store(hDlg)) EndDialog(hDlg, KR_ID_OK);
                return 1;
            }
            return 0;
        default: return 0;
    }
}
