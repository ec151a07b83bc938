// The dialogs on the headless window layer: a titled window, the game data on its
// defaults, and helpers to script the next dialog of a template.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/data/GameData.h"
#include "engine/dialogs/DialogResources.h"
#include "platform/codepage.h"
#include "platform/ui/dialog.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"

namespace dlgtest {

namespace ui = platform::ui;
using platform::CodePage;

// The same literal gives different bytes in code pages 936 and 932, so a test has to pick the one
// its dialog text uses.
inline std::string Cp936(const char* utf8) { return platform::FromUtf8(utf8, CodePage::CP936); }
inline std::string Cp932(const char* utf8) { return platform::FromUtf8(utf8, CodePage::CP932); }

// The tests work on the one global game data object, so its system record and window size are put
// aside in SetUp and put back in TearDown. Otherwise a change made by one dialog would reach later
// tests.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui::InitUi(ui::Backend::Headless));
        ui::headless::Reset();
        ui::InstallWarningSink();
        ui::WindowDesc d;
        d.title = kTitle;
        ASSERT_TRUE(ui::CreateMainWindow(d, [](const ui::Message&) { return intptr_t(0); }));
        m_lpData = GetGameData();
        // Has to come before the defaults are set, or TearDown would restore the defaults instead
        // of the earlier state.
        m_saved = m_lpData->m_System;
        m_savedWidth = m_lpData->m_nWidth;
        m_savedHeight = m_lpData->m_nHeight;
        m_lpData->_SetDefaultSystem();
        m_lpData->m_nWidth = 640;
        m_lpData->m_nHeight = 480;
        // Taken after the defaults, so Unchanged() compares with them unless the test calls
        // Snapshot() again after its own edits.
        Snapshot();
    }
    void TearDown() override {
        ui::headless::Reset();
        m_lpData->m_System = m_saved;
        m_lpData->m_nWidth = m_savedWidth;
        m_lpData->m_nHeight = m_savedHeight;
    }

    // Runs the dialog with the script as the player; returns its end code.
    template <class D>
    int Run(D& dlg, uint32_t nTemplate, std::function<void(ui::DialogHandle)> script) {
        // The script is registered first because DoModal returns only when the dialog has ended,
        // and it is the script that ends it. nTemplate must be the template that dlg opens, or the
        // script is not run for it.
        ui::headless::ScriptDialog(nTemplate, [script](ui::DialogHandle h) { script(h); });
        return dlg.DoModal(nullptr, nullptr);
    }
    // Remembers the record; Unchanged() compares it byte for byte.
    void Snapshot() { m_before = m_lpData->m_System; }
    bool Unchanged() const { return memcmp(&m_before, &m_lpData->m_System, sizeof m_before) == 0; }

    static constexpr const char* kTitle = "Selvanor ~Ostrelin~";
    CGameData* m_lpData = nullptr;
    // m_saved is for TearDown alone; m_before is the reference for Unchanged() and may be retaken
    // during a test.
    SYSTEMDATA m_saved{}, m_before{};
    int32_t m_savedWidth = 0, m_savedHeight = 0;
};

// How the player leaves a dialog.
enum class Leave { OkButton, CancelButton, CloseBox, Escape, Enter };
inline const char* Name(Leave l) {
    switch (l) {
        case Leave::OkButton: return "ok";
        case Leave::CancelButton: return "cancel";
        case Leave::CloseBox: return "close";
        case Leave::Escape: return "escape";
        case Leave::Enter: return "enter";
    }
    return "?";
}
// Performs the chosen way out as player input, by a button, the close box or a key, so the
// dialog's own handling decides the end code. Meant to be the script's last step.
inline void DoLeave(ui::DialogHandle h, Leave l) {
    switch (l) {
        case Leave::OkButton: ui::input::ClickButton(h, KR_IDC_OK); break;
        case Leave::CancelButton: ui::input::ClickButton(h, KR_IDC_CANCEL); break;
        case Leave::CloseBox: ui::input::CloseBox(h); break;
        case Leave::Escape: ui::input::PressKey(h, ui::kVkEscape); break;
        case Leave::Enter: ui::input::PressKey(h, ui::kVkReturn); break;
    }
}

}  // namespace dlgtest
