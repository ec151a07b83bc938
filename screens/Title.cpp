/*
 * Draws a title menu that grows with the endings the player has seen. _Seen reads the marks, and
 * _Unlocked turns them into a yes or no per button, which OnCreate and OnStart both use.
 * _DrawBackground also picks the title music from the marks, so it runs before OnStart plays it. A
 * click is looked up in a table that says which sound to stop and which event to post.
 */
#include "screens/Title.h"

#include "engine/audio/AudioManager.h"
#include "engine/config/game_variant.h"
#include "engine/config/title_layers.h"
#include "engine/data/GameData.h"
#include "engine/core/TaskFactory.h"

namespace {

struct TitleButton {
    int32_t nId;
    const char* lpszName;
    int32_t x, y;
    int nEnding;  // the ending that unlocks it; 0: always there
};

// Sorted by id: _Unlocked looks a button up at index id - 1, so an entry out of order would take
// another button's condition.
constexpr TitleButton kTitleButtons[CTitle::kButtons] = {
    {CTitle::BTN_S_START, "f_menu_s_start.cgf", 27, 27, 0},
    {CTitle::BTN_F_START, "f_menu_f_start.cgf", 27, 66, 0},
    {CTitle::BTN_CONTINUE, "f_menu_continue.cgf", 27, 105, 0},
    {CTitle::BTN_O_START, "f_menu_o_start.cgf", 27, 144, 5},
    {CTitle::BTN_END, "f_menu_end.cgf", 27, 183, 0},
    {CTitle::BTN_CG, "f_menu_cg.cgf", 361, 27, 1},
    {CTitle::BTN_MUSIC, "f_menu_music.cgf", 491, 27, 2},
    {CTitle::BTN_RECALL, "f_menu_recall.cgf", 361, 66, 5},
    {CTitle::BTN_APPRE, "f_menu_appre.cgf", 491, 66, 3},
    {CTitle::BTN_FASHION, "f_menu_fashion.cgf", 361, 105, 4},
};

// What a click does: the sound first, then the event.
struct TitleClick {
    bool bFadeOut;
    bool bStopAll;
    int32_t nCode;
    int32_t nResult, nParam;
};

// Parallel to the button table, also indexed by id - 1; a new button needs a row at the same place
// in both.
constexpr TitleClick kClicks[CTitle::kButtons] = {
    {true, true, KRE_RESULT, 16, 1},    // a new play from the first story start
    {true, true, KRE_RESULT, 16, 2},    // from the second story start
    {false, false, KRE_RESULT, 14, 0},  // the load screen (the title music goes on)
    {true, true, KRE_RESULT, 20, 4},    // the mini-game menu
    {false, true, KRE_QUIT, 0, 0},      // the program ends
    {false, false, KRE_RESULT, 6, 0},   // the picture gallery
    {true, true, KRE_RESULT, 9, 0},     // the music room
    {false, false, KRE_RESULT, 10, 0},  // the recall screen
    {false, false, KRE_RESULT, 11, 0},  // the appreciation screen
    {false, false, KRE_RESULT, 12, 0},  // the costume screens
};

constexpr int kEndings = 5;

}  // namespace

// Without game data no ending counts as seen, which leaves just the buttons that need none.
bool CTitle::_Seen(int nEnding) const { return m_lpData && m_lpData->GamIsEndingSeen(nEnding); }

bool CTitle::_Unlocked(int nButtonId) const {
    if (nButtonId < 1 || nButtonId > kButtons) return false;
    const int ending = kTitleButtons[nButtonId - 1].nEnding;
    return ending == 0 || _Seen(ending);
}

void CTitle::_DrawBackground() {
    bool all = true;
    for (int n = 1; n <= kEndings; ++n) all = all && _Seen(n);
    if (all) {
        m_Background.Load("f_menu_bg02.cgf");
        // Showing the full background also marks its picture as seen.
        if (m_lpData) m_lpData->GamSetCgSeen(kAllEndingsCg);
    } else {
        m_Background.Load("f_menu_bg01.cgf");
        // The figures of heroines whose ending has been seen in their "@s" form.
        for (const auto& layer : krs::title_layers::kLayers)
            _BlendLayer(m_Background, layer.ending != 0 && _Seen(layer.ending) ? layer.seen : layer.unseen);
    }
    _BlendLayer(m_Background, "f_menu_title.cgf");
    // The qualifier is needed: this class's own function of the same name hides the base one.
    CScreenPattern::_DrawBackground(m_Background);

    // Gives 0 to 4: endings 3 and 5 alone make 2, endings 3 to 5 make 3, and all five make 4.
    // kTitleTracks therefore needs five entries.
    m_nTitleMusic = int32_t(_Seen(3)) + int32_t(_Seen(4)) + int32_t(_Seen(5)) + int32_t(all);
    // Kept in the game data because the recall screen plays this track too.
    if (m_lpData) m_lpData->m_nTitleBgm = kTitleTracks[m_nTitleMusic];
}

int CTitle::OnCreate() {
    _DrawBackground();
    for (const TitleButton& b : kTitleButtons)
        if (_Unlocked(b.nId)) _AddButton(m_Button[b.nId - 1], b.nId, b.lpszName, b.x, b.y);
    m_bCgOpen = _Unlocked(BTN_CG);
    m_bMusicOpen = _Unlocked(BTN_MUSIC);
    m_bMiniGameOpen = _Unlocked(BTN_O_START);
    m_bAppreOpen = _Unlocked(BTN_APPRE);
    m_bFashionOpen = _Unlocked(BTN_FASHION);
    _StartFadeIn();
    return 1;
}

void CTitle::OnStart() {
    // The same test as in OnCreate, so only buttons that were created and added are enabled; a
    // locked one is not on the screen at all.
    for (const TitleButton& b : kTitleButtons)
        if (_Unlocked(b.nId)) _EnableButton(m_Button[b.nId - 1]);
    if (m_lpAudioManager) m_lpAudioManager->PlayBGM(kTitleTracks[m_nTitleMusic]);
}

void CTitle::OnReceiveEvent(KREVENT event) {
    if (event.nCode != KRE_BUTTON_CLICK) return;
    if (event.nSender < 1 || event.nSender > kButtons) return;
    const TitleClick& click = kClicks[event.nSender - 1];
    // Sound is dealt with before the event is posted. Rows with both flags false let the title
    // music run on into the next screen.
    _SilenceMusic(click.bFadeOut, click.bStopAll);
    if (click.nCode == KRE_QUIT)
        _PostQuit();
    else
        _PostResult(click.nResult, click.nParam);
}

void CTitle::OnRelease() {
    m_Background.Release();
    for (CButtonGraphic& b : m_Button) b.OnRelease();
}

void CTitle::Register() {
    GetTaskFactory().Register(krs::Game::Extended, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CTitle; });
}
