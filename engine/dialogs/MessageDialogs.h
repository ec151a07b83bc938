// The message dialog of the ranking screen, the name dialog and the ranking-entry
// dialog.
#pragma once

#include <string>

#include "engine/dialogs/DialogBase.h"
#include "platform/codepage.h"

class CMessageDlg : public CDialogBase {
public:
    intptr_t DlgProc(platform::ui::DialogHandle hDlg, const platform::ui::Message& msg) override;
    uint32_t GetTemplateID() override;
    // Template 0 shows nothing and returns -1.
    int _RunModal(KRINSTANCE hInstance, KRWINDOW hOwner) override;

    // Layout 125 (yes/no), 127 (with the web address) or 128 (OK), and the text in
    // the code page given (converted for the dialog when it differs).
    void SetMessage(uint16_t wTemplateId, const char* lpText, platform::CodePage cp = platform::CodePage::CP936);

    uint16_t m_wTemplateId = 0;
    char m_szMessage[256] = {};
    platform::CodePage m_nCodePage = platform::CodePage::CP936;
};

class CNameSettingDlg : public CDialogBase {
public:
    intptr_t DlgProc(platform::ui::DialogHandle hDlg, const platform::ui::Message& msg) override;
    uint32_t GetTemplateID() override;

private:
    bool _StoreNames(platform::ui::DialogHandle hDlg);
};

// The name dialog's messages for the setter codes 1..4 (UTF-8); nullptr otherwise.
const char* KRFamilyNameMessage(int nCode);
const char* KRGivenNameMessage(int nCode);

class CRankingEntryDlg : public CDialogBase {
public:
    intptr_t DlgProc(platform::ui::DialogHandle hDlg, const platform::ui::Message& msg) override;
    uint32_t GetTemplateID() override;

    // The refusal (UTF-8) for a user name or address (code-page bytes), nullptr when it
    // may be stored.
    static const char* CheckName(const std::string& name);
    static const char* CheckMail(const std::string& mail);

private:
    bool _Store(platform::ui::DialogHandle hDlg);
};
