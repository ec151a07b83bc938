#include "minigame/MiniGameMenu.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/TaskFactory.h"

namespace {

struct MenuButton {
    const char* lpszName;
    int32_t y;
    int32_t nResult, nParam;
    bool bSilence;  // the music fades and stops before the result
};

constexpr MenuButton kButtons[4] = {
    {"mg_menu_start.cgf", 300, 22, 0, true},    // story mode
    {"mg_menu_trial.cgf", 345, 24, 1, true},    // the free game
    {"mg_menu_ranking.cgf", 390, 23, 3, false}, // the ranking keeps the music
    {"mg_menu_end.cgf", 435, 5, 4, true},       // back to the title
};

}  // namespace

int CMiniGameMenu::OnCreate() {
    _LoadBackground(m_Background, "mg_menu_bg.cgf");
    for (int i = 0; i < 4; ++i) _AddButton(m_Button[i], i + 1, kButtons[i].lpszName, 0, kButtons[i].y);
    // A right click goes back to the title at once, the music left running.
    _SetBackResult(5, 4);
    _StartFadeIn();
    return 1;
}

void CMiniGameMenu::OnStart() {
    for (CButtonGraphic& b : m_Button) _EnableButton(b);
    if (m_lpAudioManager) m_lpAudioManager->PlayBGM(kMusicTrack);
}

void CMiniGameMenu::OnReceiveEvent(KREVENT event) {
    if (event.nCode != KRE_BUTTON_CLICK || event.nSender < 1 || event.nSender > 4) return;
    const MenuButton& b = kButtons[event.nSender - 1];
    if (b.bSilence) _SilenceMusic(true, true);
    _PostResult(b.nResult, b.nParam);
}

void CMiniGameMenu::OnRelease() {
    for (CButtonGraphic& b : m_Button) b.OnRelease();
    m_Background.Release();
}

void CMiniGameMenu::Register() {
    GetTaskFactory().Register(krs::Game::Extended, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CMiniGameMenu; });
}
