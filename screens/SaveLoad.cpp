/*
 * Shows the save slots as a grid of text buttons and either loads the clicked one or writes to it.
 * Both screens share _BuildSlots, which reads each slot's caption and date and adds the buttons
 * disabled, and _Back, which posts a result to return to the opener. The load screen enables
 * readable slots once in OnStart and remembers them in m_bValid. The save screen enables all
 * slots, and since it rebuilds the list after each save, it does so from OnFrame under the
 * m_bRebuilt flag.
 */
#include "screens/SaveLoad.h"

#include <cstdio>

#include "engine/app/TaskManager.h"
#include "engine/audio/AudioManager.h"
#include "engine/config/game_variant.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIScreenManager.h"
#include "platform/codepage.h"
#include "platform/diag.h"

namespace {

constexpr const char* kSlotPicture = "sl_btn_bg.cgf";
constexpr int32_t kTextSize = 16;
constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr uint32_t kHoverColour = 0x0069FF;
constexpr int32_t kReturnX = 288, kReturnY = 448;

// Converted to code page 936 once, on first use; the static keeps the text alive for callers that
// take its c_str().
const std::string& EmptyCaption() {
    static const std::string text = platform::FromUtf8("未记录", platform::CodePage::CP936);
    return text;
}
constexpr const char* kEmptyDate = "  ";

}  // namespace

// ---- shared ----

void CSlotScreen::_AddSlot(int n, const char* lpszCaption, const char* lpszDate) {
    CButtonText2& slot = m_Slot[n - 1];
    slot.Create(kSlotPicture, lpszCaption, lpszDate, kTextSize, kTextSize, kTextColour, kHoverColour);
    AddTask(&slot, n, SlotX(n), SlotY(n));
}

void CSlotScreen::_BuildSlots(const char* lpszExtendedBackground, const char* lpszMainBackground,
                              int32_t (&bValid)[kSlots]) {
    // The save screen calls this again on a live list, so the old children, ids 1 to 21, are taken
    // out before the same objects are added anew.
    for (int32_t id = 1; id <= kReturnId; ++id) RemoveTask(id);
    const bool extended = krs::IsExtendedEdition();
    _LoadBackground(m_Background, extended ? lpszExtendedBackground : lpszMainBackground);
    for (int n = 1; n <= kSlots; ++n) {
        char title[kTextBytes] = {}, date[kTextBytes] = {};
        // Without game data every slot counts as empty.
        bValid[n - 1] = m_lpData && m_lpData->PeekSaveSlot(n, title, date) ? 1 : 0;
        if (!bValid[n - 1]) {
            _AddSlot(n, EmptyCaption().c_str(), kEmptyDate);
            continue;
        }
        char caption[kTextBytes];
        std::snprintf(caption, sizeof caption, "%s", title);
        _AddSlot(n, caption, date);
    }
    if (extended) {
        _AddButton(m_Return, kReturnId, "f_sl_return.cgf", kReturnX, kReturnY);
    } else {
        // The main game's stands centred at the bottom.
        m_Return.Create("sl_return.cgf");
        // Create comes first because the position depends on the button's size: a button 100 wide
        // on a screen 640 wide stands at x = 270, with 2 pixels left below it.
        AddTask(&m_Return, kReturnId, (m_nWidth - m_Return.m_nWidth) / 2, m_nHeight - m_Return.m_nHeight - 2);
    }
}

void CSlotScreen::_ShowEmptySlot(int n) {
    CButtonText2& slot = m_Slot[n - 1];
    // The id is freed first, as _AddSlot adds the same button under it again.
    RemoveTask(n);
    // The new looks are composed over what lies under the button: the background.
    if (m_lpScreenManager && m_Background.m_lpBits)
        m_lpScreenManager->Draw(SlotX(n), SlotY(n), &m_Background, SlotX(n), SlotY(n), SlotX(n) + slot.m_nWidth - 1,
                                SlotY(n) + slot.m_nHeight - 1);
    _AddSlot(n, EmptyCaption().c_str(), kEmptyDate);
}

void CSlotScreen::_Back() {
    // The task manager keeps the sender of the result that opened this screen.
    _PostResult(m_lpData ? m_lpData->m_nLastSender : 0, 0);
}

void CSlotScreen::OnRButtonUp(KRWPARAM, int, int) { _Back(); }

int CSlotScreen::_ClickedSlot(const KREVENT& event) {
    if (event.nCode != KRE_BUTTON_CLICK) return 0;
    return event.nSender >= 1 && event.nSender <= kSlots ? event.nSender : 0;
}

void CSlotScreen::OnRelease() {
    m_Background.Release();
    for (CButtonText2& slot : m_Slot) slot.OnRelease();
    m_Return.OnRelease();
}

// ---- load ----

int CLoadScreen::OnCreate() {
    _BuildSlots("f_sl_load_bg.cgf", "sl_load_bg.cgf", m_bValid);
    _StartFadeIn();
    return 1;
}

void CLoadScreen::OnStart() {
    for (int n = 1; n <= kSlots; ++n)
        if (m_bValid[n - 1]) _EnableButton(m_Slot[n - 1]);
    _EnableButton(m_Return);
}

void CLoadScreen::OnReceiveEvent(KREVENT event) {
    if (event.nCode == KRE_BUTTON_CLICK && event.nSender == kReturnId) {
        _Back();
        return;
    }
    const int n = _ClickedSlot(event);
    // A valid flag is set only when m_lpData exists, so this test also covers the pointer used
    // below.
    if (!n || !m_bValid[n - 1]) return;
    // A slot that became unreadable since the list was made is no load: the play state
    // stays as it was, and so do the music and this screen, with the slot shut.
    if (!m_lpData->LoadSaveSlot(n)) {
        m_bValid[n - 1] = 0;
        _ShowEmptySlot(n);
        return;
    }
    // Reached only after a successful load. The music fades out, but the other sound is not
    // stopped here.
    _SilenceMusic(true, false);
    _PostResult(KRGetFlowIds().nStory, 1);
}

void CLoadScreen::Register() {
    // One maker serves both games, each under its own task id.
    auto make = [](int32_t) -> CKRTaskGroup* { return new CLoadScreen; };
    GetTaskFactory().Register(krs::Game::Extended, kExtendedId, make);
    GetTaskFactory().Register(krs::Game::Main, kMainId, make);
}

// ---- save ----

void CSaveScreen::_Build() {
    // The flags are not kept, since an empty slot may be saved to as well.
    int32_t valid[kSlots];
    _BuildSlots("f_sl_save_bg.cgf", "sl_save_bg.cgf", valid);
    // The buttons just added are disabled; clearing the flag makes the next OnFrame enable them.
    m_bRebuilt = 0;
}

int CSaveScreen::OnCreate() {
    m_bRebuilt = 0;
    _Build();
    _StartFadeIn();
    return 1;
}

void CSaveScreen::OnFrame() {
    // Enabling resets the cursor for each button, so it is done once per build and not on every
    // frame.
    if (m_bRebuilt) return;
    for (CButtonText2& slot : m_Slot) _EnableButton(slot);
    _EnableButton(m_Return);
    m_bRebuilt = 1;
}

void CSaveScreen::OnReceiveEvent(KREVENT event) {
    if (event.nCode == KRE_BUTTON_CLICK && event.nSender == kReturnId) {
        _Back();
        return;
    }
    const int n = _ClickedSlot(event);
    if (!n) return;
    const int saved = m_lpData->SaveSaveSlot(n);
    // Rebuilt whether or not the save worked, so the list shows what the slots hold now.
    _Build();
    if (saved) {
        if (m_lpScreenManager) m_lpScreenManager->StartEffect(kSavedEffect);
        return;
    }
    // The old file is left as it was; the player must not believe the play is kept.
    static const std::string text = platform::FromUtf8(
        "无法写入第 %d 号存档，本次进度没有保存（文件夹只读或磁盘已满？）。原有存档保持不变。",
        platform::CodePage::CP936);
    // The text is a format string whose %d takes the slot number; a new wording must keep that one
    // placeholder.
    platform::ShowWarning(text.c_str(), n);
}

void CSaveScreen::Register() {
    auto make = [](int32_t) -> CKRTaskGroup* { return new CSaveScreen; };
    GetTaskFactory().Register(krs::Game::Extended, kExtendedId, make);
    GetTaskFactory().Register(krs::Game::Main, kMainId, make);
}
