// The settings dialogs (system, text, sound), the version box and the yes/no
// confirmation. Each edits the game data's system record directly; none writes the
// system file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/dialogs/DialogBase.h"
#include "platform/codepage.h"
#include "platform/gfx/gfx.h"

class CSystemSettingDlg : public CDialogBase {
public:
    intptr_t DlgProc(platform::ui::DialogHandle hDlg, const platform::ui::Message& msg) override;
    uint32_t GetTemplateID() override;
};

// The text speeds of the slider, slowest first: milliseconds per character and the
// label text (UTF-8) with the code page its bytes are kept in.
struct KRTEXTSPEED {
    uint16_t wMsPerChar;
    const char* lpLabel;
    platform::CodePage nCodePage;
};
inline constexpr int KR_TEXT_SPEEDS = 6;
extern const KRTEXTSPEED g_TextSpeeds[KR_TEXT_SPEEDS];
inline constexpr int KR_DEFAULT_SPEED_POS = 2;  // 33 ms, for a stored speed not in the table
// Slider position of a speed, or -1 when the table lacks it.
int KRTextSpeedPos(uint16_t wSpeed);
// The label bytes in their own code page.
std::string KRTextSpeedLabel(int nPos);

// Faces the font list offers: Japanese-capable, fixed pitch, and without "@", "$",
// "P" or the full-width "Ｐ" in the name (CP932 bytes, in enumeration order).
std::vector<std::string> KRFilterFontFaces(const std::vector<platform::gfx::FontFamily>& families);

class CTextSettingDlg : public CDialogBase {
public:
    intptr_t DlgProc(platform::ui::DialogHandle hDlg, const platform::ui::Message& msg) override;
    uint32_t GetTemplateID() override;

    // Where the font families come from (tests give a fixed list); nullptr: the system's.
    using FontEnumerator = std::function<std::vector<platform::gfx::FontFamily>()>;
    static void SetFontEnumerator(FontEnumerator fn);

    // Working copies, written back on OK.
    uint16_t m_wTextSpeed = 0;
    uint8_t m_byTextStyle = 0;

private:
    void _ShowSpeed(platform::ui::DialogHandle hDlg, int nPos);
};

// Style number (0..5) of a style button, -1 for other ids; and the reverse.
int KRStyleOfButton(int nId);
int KRButtonOfStyle(int nStyle);

class CSoundSettingDlg : public CDialogBase {
public:
    intptr_t DlgProc(platform::ui::DialogHandle hDlg, const platform::ui::Message& msg) override;
    uint32_t GetTemplateID() override;
};

class CVersionDlg : public CDialogBase {
public:
    intptr_t DlgProc(platform::ui::DialogHandle hDlg, const platform::ui::Message& msg) override;
    uint32_t GetTemplateID() override;
};

class CConfirmDlg : public CDialogBase {
public:
    intptr_t DlgProc(platform::ui::DialogHandle hDlg, const platform::ui::Message& msg) override;
    uint32_t GetTemplateID() override;

    // The question, CP936 bytes (at most 255).
    void SetText(const char* lpText);
    char m_szText[256] = {};
};
