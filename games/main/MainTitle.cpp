/*
 * Builds the title menu from the persistent flags and the endings seen, then turns a click into a
 * result or a quit. OnCreate draws the background first, which also works out the music index; it
 * then adds the buttons the flags allow. OnStart enables those buttons and plays the track for
 * that index. A click looks up its entry in kClicks, silences the music as the entry says and
 * posts the outcome.
 */
#include "games/main/MainTitle.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"

namespace {

struct TitleButton {
    int32_t nId;
    const char* lpszName;
    int32_t xRow, yRow;    // no item held: a row along the bottom
    int32_t xCol, yCol;    // an item held: columns on the left
    int nFlag;             // the persistent flag that shows it; 0: always, -1: any item
};

// Entry n - 1 has to hold button id n, because _Shown looks the flag up by id. The extra buttons
// have no place in the bottom row and need none: their flags 5, 6 and 8 are among the 1 to 10 that
// _ItemHeld checks, so whenever one of them shows, the column layout is in use.
constexpr TitleButton kTitleButtons[CMainTitle::kButtons] = {
    {CMainTitle::BTN_START, "menu_start.cgf", 190, 428, 148, 340, 0},
    {CMainTitle::BTN_CONTINUE, "menu_continue.cgf", 294, 428, 148, 364, 0},
    {CMainTitle::BTN_END, "menu_end.cgf", 406, 428, 148, 428, 0},
    {CMainTitle::BTN_ITEM, "menu_item.cgf", 0, 0, 148, 388, -1},
    {CMainTitle::BTN_CG, "menu_cg.cgf", 0, 0, 404, 384, 6},
    {CMainTitle::BTN_MUSIC, "menu_music.cgf", 0, 0, 404, 408, 8},
    {CMainTitle::BTN_RECALL, "menu_recall.cgf", 0, 0, 404, 432, 5},
};

struct TitleClick {
    bool bFadeOut;
    bool bStopAll;
    int32_t nCode;
    int32_t nResult;
};

// In the order of the button ids, since a click picks its entry by id - 1.
constexpr TitleClick kClicks[CMainTitle::kButtons] = {
    {true, true, KRE_RESULT, 13},    // a new play
    {false, false, KRE_RESULT, 11},  // the load screen
    {false, true, KRE_QUIT, 0},      // the program ends
    {false, false, KRE_RESULT, 5},   // the item viewer
    {false, false, KRE_RESULT, 6},   // the picture gallery
    {false, true, KRE_RESULT, 9},    // the music room
    {false, false, KRE_RESULT, 10},  // the recall screen
};

}  // namespace

bool CMainTitle::_Seen(int nEnding) const { return m_lpData && m_lpData->GamIsEndingSeen(nEnding); }

bool CMainTitle::_ItemHeld() const {
    if (!m_lpData) return false;
    for (int n = 1; n <= 10; ++n)
        if (m_lpData->GamIsPersistentFlag(n)) return true;
    return false;
}

// OnCreate and OnStart both ask this, so the buttons enabled match the buttons created as long as
// the flags stay the same in between.
bool CMainTitle::_Shown(int nButtonId) const {
    if (nButtonId < 1 || nButtonId > kButtons) return false;
    const int flag = kTitleButtons[nButtonId - 1].nFlag;
    if (flag == 0) return true;
    if (flag < 0) return _ItemHeld();
    return m_lpData && m_lpData->GamIsPersistentFlag(flag);
}

void CMainTitle::_DrawBackground() {
    m_Background.Load("menu_bg.cgf");
    bool firstEleven = true;
    for (int n = 1; n <= 11; ++n) firstEleven = firstEleven && _Seen(n);

    const char* fut = nullptr;
    // Ending 12 is tested first and wins over the picture for the first eleven. Drawing the title
    // also writes to the game data here.
    if (_Seen(12)) {
        fut = "menu_fut02.cgf";
        if (m_lpData) m_lpData->GamSetCgSeen(kLastEndingCg);
    } else if (firstEleven) {
        fut = "menu_fut01.cgf";
    }
    // In these chains the furthest stage is tested first: with endings 5 and 11 both seen, the
    // picture for 11 is used.
    const char* hag = _Seen(11) ? "menu_hag02.cgf" : _Seen(5) ? "menu_hag01.cgf" : nullptr;
    const char* suz = _Seen(9) ? "menu_suz02.cgf" : _Seen(1) ? "menu_suz01.cgf" : nullptr;
    const char* mid = (_Seen(7) && _Seen(8))   ? "menu_mid03.cgf"
                      : (_Seen(7) || _Seen(8)) ? "menu_mid02.cgf"
                      : _Seen(6)               ? "menu_mid01.cgf"
                                               : nullptr;
    const char* yuz = _Seen(2) ? "menu_yuz03.cgf" : _Seen(3) ? "menu_yuz02.cgf" : _Seen(4) ? "menu_yuz01.cgf" : nullptr;
    // The list order is the drawing order, so a later figure covers an earlier one and the title
    // lettering lies on top.
    for (const char* layer : {fut, hag, suz, mid, yuz})
        if (layer) _BlendLayer(m_Background, layer);
    _BlendLayer(m_Background, "menu_title.cgf");
    CScreenPattern::_DrawBackground(m_Background);

    // Any ending at all counts once; the first, fifth and last count again.
    bool any = false;
    for (int n = 1; n <= 31; ++n) any = any || _Seen(n);
    // With endings 1 and 5 seen the sum is 3, which picks track 37; with none it is 0 and picks
    // track 19. Four is the most it can reach, the last index of kTitleTracks.
    m_nTitleMusic = int32_t(any) + int32_t(_Seen(1)) + int32_t(_Seen(5)) + int32_t(_Seen(12));
}

int CMainTitle::OnCreate() {
    _DrawBackground();
    const bool column = _ItemHeld();
    for (const TitleButton& b : kTitleButtons)
        if (_Shown(b.nId))
            _AddButton(m_Button[b.nId - 1], b.nId, b.lpszName, column ? b.xCol : b.xRow, column ? b.yCol : b.yRow);
    _StartFadeIn();
    return 1;
}

void CMainTitle::OnStart() {
    for (const TitleButton& b : kTitleButtons)
        if (_Shown(b.nId)) _EnableButton(m_Button[b.nId - 1]);
    const int32_t track = kTitleTracks[m_nTitleMusic];
    if (m_lpData) m_lpData->m_nTitleBgm = track;
    if (m_lpAudioManager) m_lpAudioManager->PlayBGM(track);
}

void CMainTitle::OnReceiveEvent(KREVENT event) {
    if (event.nCode != KRE_BUTTON_CLICK) return;
    if (event.nSender < 1 || event.nSender > kButtons) return;
    const TitleClick& click = kClicks[event.nSender - 1];
    _SilenceMusic(click.bFadeOut, click.bStopAll);
    if (click.nCode == KRE_QUIT)
        _PostQuit();
    else
        _PostResult(click.nResult, 0);
}

void CMainTitle::OnRelease() {
    m_Background.Release();
    m_Button[BTN_START - 1].OnRelease();
    m_Button[BTN_CONTINUE - 1].OnRelease();
    m_Button[BTN_END - 1].OnRelease();
}

void CMainTitle::Register() {
    GetTaskFactory().Register(krs::Game::Main, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CMainTitle; });
}
