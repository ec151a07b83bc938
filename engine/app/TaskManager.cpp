/*
 * Decides which screen follows when the current one reports a result. OnReceiveEvent takes the
 * queued events and passes results to _OnResult, which looks up the first matching row of the
 * game's flow table, applies the row's effects to the game data and audio, and then calls
 * _ChangeTask to make the next screen. Quit and title requests bypass the table. After a change,
 * the events left in the ring are counted as stale, so that results of the replaced screen do not
 * act on the new one. Hooks, where set, stand in for the program's own services.
 */
#include "engine/app/TaskManager.h"

#include <climits>
#include <string>

#include "engine/audio/AudioManager.h"
#include "engine/data/GameData.h"
#include "engine/scenario/MessageLog.h"
#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/ui/window.h"

namespace {

constexpr int32_t kAnyLo = INT32_MIN, kAnyHi = INT32_MAX;

struct Cond {
    int32_t lo, hi;
};
// Spans the whole int32 range, so a row with Any for both conditions catches whatever earlier rows
// of its sender left.
constexpr Cond Any{kAnyLo, kAnyHi};
constexpr Cond Is(int32_t v) { return {v, v}; }
constexpr Cond Range(int32_t lo, int32_t hi) { return {lo, hi}; }

constexpr KRFLOWVALUE Fixed(int32_t v) { return {KRFrom::None, v, 0}; }
// The number is add + mul * result; OfP does the same with the parameter. The mini-game story uses
// OfP(1052 - 2 * 11, 2): parameter 11 gives 1030 + 22 = 1052, and 16 gives 1062.
constexpr KRFLOWVALUE OfR(int32_t add, int32_t mul) { return {KRFrom::Result, add, mul}; }
constexpr KRFLOWVALUE OfP(int32_t add, int32_t mul) { return {KRFrom::Param, add, mul}; }

// Row builders: a plain transition, one with effects, and "nothing".
constexpr KRFLOWROW Go(int32_t sender, Cond r, Cond p, int32_t next, int32_t variant = KREND_NONE) {
    // The fields are positional: the three empty braces are story, mode and wallpaper, which then
    // evaluate to 0. The trailing action is left out, so both of its pointers stay null. A field
    // added to KRFLOWROW before them shifts all the builders.
    return {sender, r.lo, r.hi, p.lo, p.hi, 0, {}, {}, {}, next, variant};
}
constexpr KRFLOWROW Do(int32_t sender, Cond r, Cond p, uint32_t effects, int32_t next) {
    return {sender, r.lo, r.hi, p.lo, p.hi, effects, {}, {}, {}, next, KREND_NONE};
}
constexpr KRFLOWROW Story(int32_t sender, Cond r, Cond p, KRFLOWVALUE s, int32_t next) {
    return {sender, r.lo, r.hi, p.lo, p.hi, KRF_START_STORY, s, {}, {}, next, KREND_NONE};
}
constexpr KRFLOWROW Mode(int32_t sender, Cond r, Cond p, KRFLOWVALUE m, int32_t next) {
    return {sender, r.lo, r.hi, p.lo, p.hi, KRF_MINIGAME_MODE, {}, m, {}, next, KREND_NONE};
}
// Next screen 0 means stay. Such a row is needed to stop the search before a wider row: story
// result 3 with parameter 9 stops at its Nothing row, and without that would fall through to the
// last story row and go to the title.
constexpr KRFLOWROW Nothing(int32_t sender, Cond r, Cond p) { return Go(sender, r, p, 0); }

constexpr uint32_t kLeaveMusic = KRF_FADE_MUSIC | KRF_STOP_AUDIO;

// The extended edition's flow.
constexpr KRFLOWROW kExtendedRows[] = {
    Go(KRT_LOGO, Any, Any, KRT_TITLE),
    Do(KRT_OPENING, Any, Any, kLeaveMusic, KRT_APPRE),
    Do(KRT_STORY_ENDING, Any, Any, KRF_MERGE_FLAGS | KRF_SAVE_SYSTEM, KRT_LOGO),
    Do(KRT_REPLAY_ENDING, Any, Any, kLeaveMusic, KRT_APPRE),

    Do(KRT_TITLE, Is(6), Any, KRF_CG_RESET, KRT_CG_CHARA),
    Go(KRT_TITLE, Is(9), Any, KRT_MUSIC_ROOM),
    Go(KRT_TITLE, Is(10), Any, KRT_RECALL),
    Go(KRT_TITLE, Is(11), Any, KRT_APPRE),
    Go(KRT_TITLE, Is(12), Any, KRT_FASHION_SELECT),
    Go(KRT_TITLE, Is(14), Any, KRT_LOAD),
    Story(KRT_TITLE, Is(16), Is(1), Fixed(100), KRT_STORY),
    Story(KRT_TITLE, Is(16), Is(2), Fixed(450), KRT_STORY),
    Story(KRT_TITLE, Is(16), Any, Fixed(1), KRT_STORY),
    Go(KRT_TITLE, Is(20), Any, KRT_MINIGAME_MENU),
    Nothing(KRT_TITLE, Any, Any),

    Go(KRT_CG_CHARA, Is(1), Any, KRT_CG_VIEWER),
    Go(KRT_CG_CHARA, Any, Any, KRT_TITLE),
    Go(KRT_CG_VIEWER, Any, Any, KRT_CG_CHARA),
    Go(KRT_MUSIC_ROOM, Any, Any, KRT_TITLE),
    Go(KRT_RECALL, Is(0), Any, KRT_TITLE),
    Story(KRT_RECALL, Any, Any, OfR(0, 1), KRT_RECALL_STORY),
    Go(KRT_APPRE, Is(1100), Any, KRT_OPENING),
    Go(KRT_APPRE, Is(0), Any, KRT_TITLE),
    Story(KRT_APPRE, Any, Any, OfR(0, 1), KRT_APPRE_STORY),
    Go(KRT_FASHION_SELECT, Is(1), Any, KRT_FASHION),
    Go(KRT_FASHION_SELECT, Any, Any, KRT_TITLE),
    Go(KRT_FASHION, Any, Any, KRT_FASHION_SELECT),

    // A loaded slot has already replaced the play state: the story resumes it.
    Do(KRT_LOAD, Any, Is(1), KRF_CLEAR_LOG | KRF_RESUME, KRT_STORY),
    Go(KRT_LOAD, Is(KRT_TITLE), Any, KRT_TITLE),
    Do(KRT_LOAD, Is(KRT_STORY), Any, KRF_RESUME, KRT_STORY),
    Nothing(KRT_LOAD, Any, Any),
    Do(KRT_SAVE, Is(KRT_STORY), Any, KRF_RESUME, KRT_STORY),
    Nothing(KRT_SAVE, Any, Any),

    Go(KRT_STORY, Is(1), Any, KRT_TITLE),
    Go(KRT_STORY, Is(3), Range(1, 2), KRT_LOGO),
    Go(KRT_STORY, Is(3), Is(3), KRT_STORY_ENDING, KREND_SZ_TRUE),
    Go(KRT_STORY, Is(3), Is(4), KRT_STORY_ENDING, KREND_SZ_GOOD),
    Go(KRT_STORY, Is(3), Is(5), KRT_STORY_ENDING, KREND_FT),
    Nothing(KRT_STORY, Is(3), Any),
    Go(KRT_STORY, Is(4), Any, KRT_BACKLOG),
    Go(KRT_STORY, Is(5), Any, KRT_LOAD),
    Go(KRT_STORY, Is(14), Any, KRT_LOAD),
    Go(KRT_STORY, Is(6), Any, KRT_SAVE),
    Go(KRT_STORY, Is(15), Any, KRT_SAVE),
    Go(KRT_STORY, Any, Any, KRT_TITLE),

    Do(KRT_RECALL_STORY, Any, Any, kLeaveMusic, KRT_RECALL),
    Go(KRT_APPRE_STORY, Any, Is(870), KRT_REPLAY_ENDING, KREND_YUZ1),
    Go(KRT_APPRE_STORY, Any, Is(880), KRT_REPLAY_ENDING, KREND_YUZ2),
    Go(KRT_APPRE_STORY, Any, Is(890), KRT_REPLAY_ENDING, KREND_YUZ3),
    Go(KRT_APPRE_STORY, Any, Is(900), KRT_REPLAY_ENDING, KREND_YUZ4),
    Go(KRT_APPRE_STORY, Any, Is(910), KRT_REPLAY_ENDING, KREND_MID1),
    Go(KRT_APPRE_STORY, Any, Is(920), KRT_REPLAY_ENDING, KREND_MID2),
    Go(KRT_APPRE_STORY, Any, Is(930), KRT_REPLAY_ENDING, KREND_MID3),
    Go(KRT_APPRE_STORY, Any, Is(940), KRT_REPLAY_ENDING, KREND_MID4),
    Go(KRT_APPRE_STORY, Any, Is(950), KRT_REPLAY_ENDING, KREND_SUZ1),
    Go(KRT_APPRE_STORY, Any, Is(960), KRT_REPLAY_ENDING, KREND_HAG1),
    Go(KRT_APPRE_STORY, Any, Is(970), KRT_REPLAY_ENDING, KREND_HAG2),
    Go(KRT_APPRE_STORY, Any, Is(980), KRT_REPLAY_ENDING, KREND_FUT1),
    Go(KRT_APPRE_STORY, Any, Is(990), KRT_REPLAY_ENDING, KREND_SZ_TRUE),
    Go(KRT_APPRE_STORY, Any, Is(1000), KRT_REPLAY_ENDING, KREND_SZ_GOOD),
    Go(KRT_APPRE_STORY, Any, Is(1030), KRT_REPLAY_ENDING, KREND_FT),
    Go(KRT_APPRE_STORY, Any, Any, KRT_APPRE),
    Do(KRT_BACKLOG, Any, Any, KRF_RESUME, KRT_STORY),

    Go(KRT_MINIGAME_MENU, Is(5), Any, KRT_TITLE),
    Story(KRT_MINIGAME_MENU, Is(22), Any, Fixed(1040), KRT_MINIGAME_STORY),
    Go(KRT_MINIGAME_MENU, Is(23), Any, KRT_RANKING),
    Mode(KRT_MINIGAME_MENU, Is(24), Any, Fixed(8), KRT_MINIGAME_FREE),
    Nothing(KRT_MINIGAME_MENU, Any, Any),
    Story(KRT_ENDING_NJ, Any, Any, Fixed(1042), KRT_MINIGAME_STORY),
    Go(KRT_MINIGAME_STORY, Is(1), Any, KRT_MINIGAME_MENU),
    Mode(KRT_MINIGAME_STORY, Is(2), Range(11, 17), OfP(-10, 1), KRT_MINIGAME_STAGE),
    Go(KRT_MINIGAME_STORY, Is(2), Is(19), KRT_MINIGAME_STAGE),  // the mode is kept
    Go(KRT_MINIGAME_STORY, Is(2), Is(20), KRT_MINIGAME_MENU),
    Nothing(KRT_MINIGAME_STORY, Is(2), Any),
    {KRT_MINIGAME_STORY, 3, 3, 11, 16, KRF_WALLPAPER | KRF_START_STORY, OfP(1052 - 2 * 11, 2), {}, OfP(-11, 1),
     KRT_MINIGAME_STORY, KREND_NONE},
    {KRT_MINIGAME_STORY, 3, 3, 17, 17, KRF_WALLPAPER, {}, {}, Fixed(6), KRT_ENDING_NJ, KREND_NJ},
    {KRT_MINIGAME_STORY, 3, 3, 18, 18, KRF_WALLPAPER, {}, {}, Fixed(7), KRT_MINIGAME_MENU, KREND_NONE},
    Nothing(KRT_MINIGAME_STORY, Is(3), Any),
    Go(KRT_MINIGAME_STORY, Any, Any, KRT_MINIGAME_MENU),
    Go(KRT_RANKING, Any, Any, KRT_MINIGAME_MENU),
    Go(KRT_MINIGAME_FREE, Any, Any, KRT_MINIGAME_MENU),
    Story(KRT_MINIGAME_STAGE, Is(1), Range(1, 7), OfP(1049, 2), KRT_MINIGAME_STORY),
    Nothing(KRT_MINIGAME_STAGE, Is(1), Any),
    Story(KRT_MINIGAME_STAGE, Any, Any, Fixed(1043), KRT_MINIGAME_STORY),
};

// A sender that has no rows at all leads to the title.
constexpr KRFLOWTABLE kExtendedFlow{kExtendedRows, KRT_TITLE};

// The order is that of KRFLOWIDS, not of the task ids. A game without mini-games puts 0 in the
// last two, which IsMiniGame never matches.
constexpr KRFLOWIDS kExtendedIds{KRT_LOGO, KRT_OPENING, KRT_TITLE, KRT_STORY,
                                 KRT_LOAD, KRT_SAVE,    KRT_MINIGAME_FREE, KRT_MINIGAME_STAGE};
// The main game's ids (its flow table comes with its own screens).
constexpr KRFLOWIDS kMainIds{1, 2, 4, 13, 11, 12, 0, 0};

// Both ends are inclusive, which lets Is(v) be the range from v to v.
bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

}  // namespace

const KRFLOWIDS& KRGetFlowIds(krs::Game game) { return game == krs::Game::Main ? kMainIds : kExtendedIds; }

namespace {
// Index 1 is the main game, 0 any other. Only the pointer is kept, so an installed table must live
// until it is taken out or replaced.
const KRFLOWTABLE* g_installed[2] = {nullptr, nullptr};
}

// An installed table wins over the built-in one. Without one, a game other than the extended
// edition gets nullptr, and _OnResult then does nothing beyond recording the sender.
const KRFLOWTABLE* KRGetFlowTable(krs::Game game) {
    const KRFLOWTABLE* installed = g_installed[game == krs::Game::Main ? 1 : 0];
    if (installed) return installed;
    return game == krs::Game::Extended ? &kExtendedFlow : nullptr;
}

void KRSetFlowTable(krs::Game game, const KRFLOWTABLE* table) { g_installed[game == krs::Game::Main ? 1 : 0] = table; }

// Order in the table decides, so narrow rows must stand before wide ones. Title result 16 with
// parameter 2 meets the row for scenario 450; with parameter 7 it passes the rows for 1 and 2 and
// gets scenario 1. The pointer returned points into the table.
const KRFLOWROW* KRFindFlowRow(const KRFLOWTABLE& table, int32_t nSender, int32_t r, int32_t p) {
    for (const KRFLOWROW& row : table.rows)
        if (row.nSender == nSender && InRange(r, row.nRLo, row.nRHi) && InRange(p, row.nPLo, row.nPHi)) return &row;
    return nullptr;
}

int CKRTaskManager::OnCreate() {
    // Cleared before the first screen is made, as no screen has reported yet.
    if (m_lpData) m_lpData->m_nLastSender = 0;
    _ChangeTask(KRGetFlowIds().nLogo, KREND_NONE);
    return 1;
}

void CKRTaskManager::OnRelease() { _StopAllAudio(); }

void CKRTaskManager::_StopAllAudio() {
    if (m_Hooks.stopAllAudio) {
        m_Hooks.stopAllAudio();
    } else if (m_lpAudioManager) {
        m_lpAudioManager->StopAll();
    }
}

void CKRTaskManager::_ClearMessageLog() {
    if (m_Hooks.clearMessageLog) {
        m_Hooks.clearMessageLog();
    } else if (m_lpMessageLog) {
        m_lpMessageLog->Clear();
    }
}

bool CKRTaskManager::_ChangeTask(int32_t nId, int32_t nVariant) {
    const krs::Game game = krs::CurrentGame();
    // Made before SetTask is called, so when the factory has no such screen the current one stays
    // in place.
    CKRTaskGroup* screen = GetTaskFactory().Make(game, nId, nVariant);
    if (!screen) {
        platform::TraceLog("CKRTaskManager::_ChangeTask", "no screen for task id %ld (variant %ld)",
                           static_cast<long>(nId), static_cast<long>(nVariant));
        return false;
    }
    SetTask(screen, nId);
    // Everything still in the ring was queued before the change.
    m_nStaleEvents = (m_nWrite - 1 - m_nRead) & (KR_EVENT_RING - 1);
    // The mask wraps the difference when the write index has passed the end of the ring: with 8
    // slots, write 2 and read 6 give (2 - 1 - 6) & 7 = 3. This needs KR_EVENT_RING to be a power
    // of two.
    return true;
}

void CKRTaskManager::OnReceiveEvent(KREVENT event) {
    const bool stale = m_nStaleEvents > 0;
    // Counted down for an event of any kind, since the count covers whatever was queued. Only
    // results are dropped for being stale; quit, menu and title requests still act.
    if (stale) --m_nStaleEvents;
    switch (event.nCode) {
    case KRE_QUIT:
        _StopAllAudio();
        if (m_Hooks.destroyWindow) {
            m_Hooks.destroyWindow();
        } else if (m_lpData && m_lpData->m_hWnd) {
            platform::ui::DestroyMainWindow();
        }
        break;
    case KRE_RESULT:
        if (stale) {
            platform::TraceLog("CKRTaskManager::OnReceiveEvent", "result %ld of a replaced screen dropped",
                               static_cast<long>(event.nParam1));
            break;
        }
        _OnResult(event);
        break;
    case KRE_UPDATE_MENU:
        // Only raises the flag; the menu itself is not touched here.
        m_bTaskChanged = 1;
        break;
    case KRE_TITLE:
        _StopAllAudio();
        // Goes round the flow table, so no row effects apply and m_nLastSender keeps its value.
        _ChangeTask(KRGetFlowIds().nTitle, KREND_NONE);
        break;
    default: {
        // Static, so the conversion to CP932 runs only the first time an unknown event arrives.
        static const std::string where = "CKRTaskManager::OnReceiveEvent";
        static const std::string text = platform::FromUtf8(
            "処理コードが設定されていないイベント番号です\n[Event No = %ld]", platform::CodePage::CP932);
        platform::TraceLog(where.c_str(), text.c_str(), static_cast<long>(event.nCode));
        break;
    }
    }
}

double CKRTaskManager::_Draw() { return m_Hooks.drawRandom ? m_Hooks.drawRandom() : m_Random.NextDouble(); }

void CKRTaskManager::_Report(const std::string& utf8) {
    const std::string text = platform::FromUtf8(utf8, platform::CodePage::CP932);
    // Passed as an argument of "%s", so a percent sign in the report is not read as a conversion.
    // The hook gets the UTF-8 text, not the converted one.
    platform::TraceLog("CKRTaskManager::OnReceiveEvent", "%s", text.c_str());
    if (m_Hooks.report) m_Hooks.report(utf8);
}

// Works in a fixed order: find the row, let decide alter the decision, check that the next screen
// exists, run apply, carry out the effects, change the screen. Nothing but m_nLastSender and what
// decide itself does may change before the check, or a missing screen would leave the data half
// altered.
void CKRTaskManager::_OnResult(const KREVENT& event) {
    if (m_lpData) m_lpData->m_nLastSender = event.nSender;
    const KRFLOWTABLE* table = KRGetFlowTable();
    if (!table) return;
    const int32_t r = event.nParam1, p = event.nParam2;
    const KRFLOWROW* row = KRFindFlowRow(*table, event.nSender, r, p);
    KRFLOWDECISION decision{0, KREND_NONE, 0, 0};
    if (row) {
        // The scenario number is evaluated before decide runs, so decide can replace it. Wallpaper
        // and mode are evaluated from the row later and cannot be changed through the decision.
        decision = {row->nNext, row->nVariant, row->dwEffects, row->story.Eval(r, p)};
        if (row->action.decide) row->action.decide(*this, event, decision);
    } else {
        bool known = false;
        for (const KRFLOWROW& any : table->rows) known = known || any.nSender == event.nSender;
        // A sender that has rows, none of which match, keeps next screen 0 and nothing happens.
        // Only a sender absent from the table goes to nUnknownSender.
        if (!known) decision.nNext = table->nUnknownSender;
    }
    const int32_t next = decision.nNext;
    // A screen that is not part of the build leaves everything as it was.
    if (next != 0 && !GetTaskFactory().Has(krs::CurrentGame(), next)) {
        platform::TraceLog("CKRTaskManager::OnReceiveEvent", "no screen for task id %ld (sender %ld, %ld, %ld)",
                           static_cast<long>(next), static_cast<long>(event.nSender), static_cast<long>(r),
                           static_cast<long>(p));
        return;
    }
    if (row && row->action.apply) row->action.apply(*this, event, decision);

    CGameData* data = m_lpData;
    const uint32_t effects = decision.dwEffects;
    if (effects & KRF_FADE_MUSIC) {
        if (m_Hooks.fadeOutMusic) {
            m_Hooks.fadeOutMusic();
        } else if (m_lpAudioManager) {
            m_lpAudioManager->StopFadeOutBGM();
        }
    }
    // Comes after the fade, as rows such as the one for the opening ask for both.
    if (effects & KRF_STOP_AUDIO) _StopAllAudio();
    // Merged before the system file is written, so that a row with both effects saves after the
    // merge.
    if (data && (effects & KRF_MERGE_FLAGS)) data->GamMergeFlags();
    if (data && (effects & KRF_SAVE_SYSTEM)) data->SaveSystemFile();
    if (data && (effects & KRF_CG_RESET)) {
        data->m_nCgCategory = 0;
        data->m_nCgPage = 0;
    }
    if (row && (effects & KRF_WALLPAPER)) {
        // Gift parameters 11 to 16 give numbers 0 to 5 through OfP(-11, 1); the rows for 17 and 18
        // give a fixed 6 and 7.
        const int32_t n = row->wallpaper.Eval(r, p);
        if (m_Hooks.exportWallpaper) {
            m_Hooks.exportWallpaper(n);
        } else {
            _ExportWallpaper(n);
        }
    }
    if (data && (effects & KRF_START_STORY)) {
        // The new play state has to come first, since the scenario number is stored inside m_Play.
        // Resume is cleared so the story starts at the scenario instead of restoring a scene.
        data->GamNewPlayState();
        _ClearMessageLog();
        data->m_bResume = 0;
        data->m_Play.m_Scene.m_wScenarioNo = static_cast<uint16_t>(decision.nScenario);
    }
    if (data && (effects & KRF_CONTINUE_STORY)) {
        _ClearMessageLog();
        data->m_bResume = 0;
        data->m_Play.m_Scene.m_wScenarioNo = static_cast<uint16_t>(decision.nScenario);
        // The play state is kept here, so the command index of the previous scenario must be reset
        // by hand.
        data->m_Play.m_Scene.m_dwCommandIndex = 0;
    }
    if (effects & KRF_CLEAR_LOG) _ClearMessageLog();
    // Comes after the story effects, which clear the flag; a row that had both would end with
    // resume set.
    if (data && (effects & KRF_RESUME)) data->m_bResume = 1;
    if (data && row && (effects & KRF_MINIGAME_MODE)) data->m_nMiniGameMode = row->mode.Eval(r, p);

    // Last, so the new screen is made with the scenario, resume flag and mini-game mode already in
    // place.
    if (next != 0) _ChangeTask(next, decision.nVariant);
}
