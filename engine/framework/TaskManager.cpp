#include "engine/framework/TaskManager.h"

#include "engine/data/GameData.h"
#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/ui/window.h"
#include "engine/audio/AudioManager.h"

namespace {

// Stand-in for the screens and the game flow, which land later: an empty screen,
// so the tree runs one frame per idle pass and the events reach the manager.
class CPlaceholderScreen : public CKRTaskGroup {};

enum : int32_t { kTaskLogo = 1, kTaskTitleExtended = 5, kTaskTitleMain = 4 };

void StopAllAudio() {
    if (CAudioManager* audio = GetAudioManager()) audio->StopAll();
}

}  // namespace

int CKRTaskManager::OnCreate() {
    if (m_lpData) m_lpData->m_nLastSender = 0;
    SetTask(new CPlaceholderScreen, kTaskLogo);
    return 1;
}

void CKRTaskManager::OnRelease() { StopAllAudio(); }

void CKRTaskManager::OnReceiveEvent(KREVENT event) {
    switch (event.nCode) {
    case KRE_QUIT:
        StopAllAudio();
        if (m_lpData && m_lpData->m_hWnd) platform::ui::DestroyMainWindow();
        break;
    case KRE_RESULT:
        if (m_lpData) m_lpData->m_nLastSender = event.nSender;
        break;  // the transition table lands with the screens
    case KRE_UPDATE_MENU:
        m_bTaskChanged = 1;
        break;
    case KRE_TITLE:
        StopAllAudio();
        SetTask(new CPlaceholderScreen, krs::IsExtendedEdition() ? kTaskTitleExtended : kTaskTitleMain);
        break;
    default: {
        static const std::string where = "CKRTaskManager::OnReceiveEvent";
        static const std::string text = platform::FromUtf8(
            "処理コードが設定されていないイベント番号です\n[Event No = %ld]", platform::CodePage::CP932);
        platform::TraceLog(where.c_str(), text.c_str(), static_cast<long>(event.nCode));
        break;
    }
    }
}
