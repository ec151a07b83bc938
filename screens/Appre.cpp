/*
 * Builds the screen's 29 buttons and turns a click into a posted result code. The test _IsOpen
 * runs three times over a button's life: it picks the heroine pictures in OnCreate, enables
 * buttons in OnStart and guards clicks in OnReceiveEvent. Without game data the heroine buttons
 * stay closed while the others work.
 */
#include "screens/Appre.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"

namespace {

// Left edges for ids 12 to 23, indexed by id - 12: id 14 stands at x 414, y 82 + 22 * 2 = 126.
constexpr int32_t kSceneBX[12] = {466, 472, 414, 376, 528, 460, 528, 402, 462, 494, 402, 494};

struct Heroine {
    // Passed to GamIsEndingSeen; the order differs from the buttons', so id 24 waits for ending 3
    // and id 26 for ending 1.
    int32_t nEnding;
    int32_t x;  // when seen; the closed picture stands at kClosedX
};
// Ids 24 to 28, one line each from y 346.
constexpr Heroine kHeroines[5] = {{3, 482}, {4, 492}, {1, 436}, {2, 442}, {5, 460}};
constexpr int32_t kClosedX = 402;
constexpr int32_t HeroineY(int32_t id) { return 346 + 22 * (id - CAppre::kFirstHeroine); }

}  // namespace

int32_t CAppre::ReplayCode(int32_t nId) {
    // The codes run on as if id 11 were absent: id 10 gives 860, id 12 gives 870 and id 28 gives
    // 1030.
    if (nId >= 1 && nId <= 10) return 770 + 10 * (nId - 1);
    if (nId == 11) return kOpeningCode;
    if (nId >= 12 && nId <= kReplays) return 870 + 10 * (nId - 12);
    return 0;
}

int32_t CAppre::HeroineEnding(int32_t nId) {
    return nId >= kFirstHeroine && nId <= kReplays ? kHeroines[nId - kFirstHeroine].nEnding : 0;
}

bool CAppre::_IsOpen(int32_t nId) const {
    if (nId < kFirstHeroine) return nId >= 1;
    return nId <= kReplays && m_lpData && m_lpData->GamIsEndingSeen(HeroineEnding(nId));
}

int CAppre::OnCreate() {
    _LoadBackground(m_Background, "f_appre_bg.cgf");
    for (int32_t id = 1; id <= 11; ++id)
        _AddButton(m_Replay[id - 1], id, KRNumberedName("f_appre_scene_a", id), 72, 152 + 22 * (id - 1));
    for (int32_t id = 12; id < kFirstHeroine; ++id)
        _AddButton(m_Replay[id - 1], id, KRNumberedName("f_appre_scene_b", id - 11), kSceneBX[id - 12],
                   82 + 22 * (id - 12));
    for (int32_t id = kFirstHeroine; id <= kReplays; ++id) {
        // The picture is chosen once, here; closed buttons share one picture and one x.
        if (_IsOpen(id))
            _AddButton(m_Replay[id - 1], id, KRNumberedName("f_appre_scene_c", id - kFirstHeroine + 1),
                       kHeroines[id - kFirstHeroine].x, HeroineY(id));
        else
            _AddButton(m_Replay[id - 1], id, "f_appre_scene_d01.cgf", kClosedX, HeroineY(id));
    }
    _AddButton(m_Return, BTN_RETURN, "f_appre_return.cgf", 288, 424);
    _SetBackResult(0, BTN_RETURN);
    _StartFadeIn();
    return 1;
}

void CAppre::OnStart() {
    for (int32_t id = 1; id <= kReplays; ++id)
        if (_IsOpen(id)) _EnableButton(m_Replay[id - 1]);
    _EnableButton(m_Return);
    if (m_lpAudioManager && m_lpData) m_lpAudioManager->PlayBGM(m_lpData->m_nTitleBgm);
}

void CAppre::OnReceiveEvent(KREVENT event) {
    if (event.nCode != KRE_BUTTON_CLICK) return;
    const int32_t id = event.nSender;
    if (id == BTN_RETURN) {
        _PostResult(0, BTN_RETURN);
        return;
    }
    if (!_IsOpen(id)) return;
    _SilenceMusic(true, true);
    // The second argument is BTN_RETURN for replays too, so only the code tells which was chosen.
    _PostResult(ReplayCode(id), BTN_RETURN);
}

void CAppre::OnRelease() {
    m_Background.Release();
    for (CButtonGraphic& b : m_Replay) b.OnRelease();
    m_Return.OnRelease();
}

void CAppre::Register() {
    GetTaskFactory().Register(krs::Game::Extended, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CAppre; });
}
