/*
 * Offers the scenes of a layout table for replay, with a preview that follows the pointer.
 * OnCreate asks IsOpen once per scene and keeps the answers in m_bOpen; OnStart and OnReceiveEvent
 * rely on those flags rather than asking again. A scene's place in the table gives its button id,
 * picture number and array index, so these move together. Leaving is by a posted result: the
 * return id, or the scenario to replay with the scene's id.
 */
#include "screens/RecallScreen.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIScreenManager.h"

namespace {

// Four scenes a column, each a step right of the one above.
constexpr int32_t SceneX(int k) { return 304 * (k / 4) + 14 * (k % 4) + 40; }
// The remainder restarts the rows in each column: k = 3 gives 384, k = 4 is back at 264.
constexpr int32_t SceneY(int k) { return 40 * (k % 4) + 264; }

// Order matters: entry k becomes scene k + 1, with that picture number. Scenarios not listed are
// zero and are skipped by IsOpen.
constexpr KRRECALLSCENE kExtendedScenes[] = {
    {{180, 183}, 2, 700, SceneX(0), SceneY(0)}, {{260, 267}, 2, 711, SceneX(1), SceneY(1)},
    {{290}, 1, 720, SceneX(2), SceneY(2)},      {{320, 323}, 2, 730, SceneX(3), SceneY(3)},
    {{500, 503}, 2, 740, SceneX(4), SceneY(4)}, {{540}, 1, 750, SceneX(5), SceneY(5)},
    {{620, 623}, 2, 760, SceneX(6), SceneY(6)},
};

// The return id 8 must stay outside the scene ids 1 to 7, since events are told apart by id alone.
// The restore rectangle starts at the preview's position, so the background goes back in its own
// place.
constexpr KRRECALLLAYOUT kExtendedLayout = {
    kExtendedScenes,
    "f_recall_bg.cgf",
    "f_recall_scene_",
    "f_recall_scene_00.cgf",
    "f_recall_movie_",
    "f_recall_return.cgf",
    8, 288, 424,
    29, 158,
    {29, 158, 369, 233},
    {29, 158, 608, 408},
};
// Index 6 is the second column, third row: 304 + 28 + 40 = 372 and 80 + 264 = 344.
static_assert(kExtendedScenes[6].x == 372 && kExtendedScenes[6].y == 344);

}  // namespace

// Only a reference is kept, so the layout must outlive the screen.
CRecallScreen::CRecallScreen(const KRRECALLLAYOUT& layout) : m_Layout(layout) {}

const KRRECALLLAYOUT& CRecallScreen::ExtendedLayout() { return kExtendedLayout; }

bool CRecallScreen::IsOpen(const KRRECALLSCENE& scene, CGameData* lpData) {
    if (!lpData) return false;
    int32_t read = 0;
    for (int16_t n : scene.wScenarios)
        if (n != 0 && lpData->GamIsScenarioSeen(n)) ++read;
    // The count must match exactly: scene 1 lists 180 and 183, and with just one of them read, 1
    // is not 2 and it stays closed.
    return read == scene.nMustRead;
}

int CRecallScreen::OnCreate() {
    for (int32_t& open : m_bOpen) open = 0;
    m_nShown = 0;
    _LoadBackground(m_Background, m_Layout.lpszBackground);
    for (int32_t n = 1; n <= _SceneCount(); ++n) {
        const KRRECALLSCENE& scene = m_Layout.scenes[size_t(n - 1)];
        m_bOpen[n - 1] = IsOpen(scene, m_lpData);
        const KRNumberedName open(m_Layout.lpszScenePrefix, n);
        // A closed scene gets a button too, but OnStart does not enable it.
        _AddButton(m_Scene[n - 1], n, m_bOpen[n - 1] ? open.c_str() : m_Layout.lpszClosed, scene.x, scene.y);
        // Only an open scene ever shows its preview.
        if (m_bOpen[n - 1]) m_Preview[n - 1].Load(KRNumberedName(m_Layout.lpszPreviewPrefix, n));
    }
    _AddButton(m_Return, m_Layout.nReturnId, m_Layout.lpszReturn, m_Layout.nReturnX, m_Layout.nReturnY);
    // A right click thus posts the same result as the return button.
    _SetBackResult(0, m_Layout.nReturnId);
    _StartFadeIn();
    return 1;
}

void CRecallScreen::OnStart() {
    for (int32_t n = 1; n <= _SceneCount(); ++n)
        if (m_bOpen[n - 1]) _EnableButton(m_Scene[n - 1]);
    _EnableButton(m_Return);
    if (m_lpAudioManager && m_lpData) m_lpAudioManager->PlayBGM(m_lpData->m_nTitleBgm);
}

void CRecallScreen::_PresentPanel() {
    const platform::gfx::Rect& rc = m_Layout.rcPanel;
    CExtraScreen::_PresentPanel(rc.left, rc.top, rc.right, rc.bottom);
}

void CRecallScreen::OnReceiveEvent(KREVENT event) {
    const int32_t id = event.nSender;
    if (id == m_Layout.nReturnId) {
        if (event.nCode == KRE_BUTTON_CLICK) _PostResult(0, m_Layout.nReturnId);
        return;
    }
    // The range test comes first because the id indexes m_bOpen.
    if (!_IsScene(id) || !m_bOpen[id - 1]) return;
    if (event.nCode == KRE_BUTTON_ENTER) {
        m_nShown = id;
        CGDIGraphic& preview = m_Preview[id - 1];
        // A preview that did not load leaves the background showing.
        if (m_lpScreenManager && preview.m_lpBits)
            m_lpScreenManager->Draw(m_Layout.nPreviewX, m_Layout.nPreviewY, &preview, preview.m_rcSrc.left,
                                    preview.m_rcSrc.top, preview.m_rcSrc.right, preview.m_rcSrc.bottom);
        _PresentPanel();
    } else if (event.nCode == KRE_BUTTON_LEAVE) {
        // Moving straight onto another scene enters it before this one is left.
        if (id != m_nShown) return;
        m_nShown = 0;
        if (m_lpScreenManager && m_Background.m_lpBits)
            m_lpScreenManager->Draw(m_Layout.nPreviewX, m_Layout.nPreviewY, &m_Background, m_Layout.rcRestore.left,
                                    m_Layout.rcRestore.top, m_Layout.rcRestore.right, m_Layout.rcRestore.bottom);
        _PresentPanel();
    } else if (event.nCode == KRE_BUTTON_CLICK) {
        // The music is faded and all sound stopped before the result asks for the replay.
        _SilenceMusic(true, true);
        _PostResult(m_Layout.scenes[size_t(id - 1)].nReplay, id);
    }
}

void CRecallScreen::OnRelease() {
    m_Background.Release();
    for (CButtonGraphic& b : m_Scene) b.OnRelease();
    for (CGDIGraphic& p : m_Preview) p.Release();
    m_Return.OnRelease();
}

void CRecallScreen::Register(krs::Game game, const KRRECALLLAYOUT& layout) {
    // The lambda keeps this address and uses it at each creation, so the layout must live as long
    // as the registration.
    const KRRECALLLAYOUT* lpLayout = &layout;
    GetTaskFactory().Register(game, kTaskId,
                              [lpLayout](int32_t) -> CKRTaskGroup* { return new CRecallScreen(*lpLayout); });
}

void CRecallScreen::Register() { Register(krs::Game::Extended, kExtendedLayout); }
