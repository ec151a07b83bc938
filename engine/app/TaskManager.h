// The root of the task tree: owns the one current screen and picks the next
// screen when a screen reports its result. The choice is a table per game of
// (sender, result, parameter) rows, each with the effects it has on the game data
// and on audio before the next screen is made.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/config/game_variant.h"
#include "engine/core/KRTask.h"
#include "engine/core/Random.h"
#include "engine/core/TaskFactory.h"

// Task ids of the extended edition (a screen's index in the root).
enum : int32_t {
    KRT_LOGO = 1,
    KRT_OPENING = 2,
    KRT_STORY_ENDING = 3,
    KRT_REPLAY_ENDING = 4,
    KRT_TITLE = 5,
    KRT_UNUSED = 6,
    KRT_CG_CHARA = 7,
    KRT_CG_VIEWER = 8,
    KRT_MUSIC_ROOM = 9,
    KRT_RECALL = 10,
    KRT_APPRE = 11,
    KRT_FASHION_SELECT = 12,
    KRT_FASHION = 13,
    KRT_LOAD = 14,
    KRT_SAVE = 15,
    KRT_STORY = 16,
    KRT_RECALL_STORY = 17,
    KRT_APPRE_STORY = 18,
    KRT_BACKLOG = 19,
    KRT_MINIGAME_MENU = 20,
    KRT_ENDING_NJ = 21,
    KRT_MINIGAME_STORY = 22,
    KRT_RANKING = 23,
    KRT_MINIGAME_FREE = 24,
    KRT_MINIGAME_STAGE = 25,
};

// The ids the window procedure and the menu refresh test, per game (0: none).
struct KRFLOWIDS {
    int32_t nLogo;
    int32_t nOpening;
    int32_t nTitle;
    int32_t nStory;
    int32_t nLoad;
    int32_t nSave;
    int32_t nMiniGameFree;
    int32_t nMiniGameStage;
    bool IsMiniGame(int32_t nId) const { return nId != 0 && (nId == nMiniGameFree || nId == nMiniGameStage); }
};
const KRFLOWIDS& KRGetFlowIds(krs::Game game = krs::CurrentGame());

// Effects of a flow row, applied in this order.
enum KRFLOWEFFECT : uint32_t {
    KRF_FADE_MUSIC = 0x001,    // fade out and stop the music
    KRF_STOP_AUDIO = 0x002,    // stop all audio
    KRF_MERGE_FLAGS = 0x004,   // play flags into the persistent flags
    KRF_SAVE_SYSTEM = 0x008,   // write the system file
    KRF_CG_RESET = 0x010,      // gallery category and page 0
    KRF_START_STORY = 0x020,   // new play state, message log cleared, scenario set
    KRF_CLEAR_LOG = 0x040,     // message log cleared
    KRF_RESUME = 0x080,        // the story player restores the scene of the play state
    KRF_MINIGAME_MODE = 0x100, // m_nMiniGameMode set
    KRF_WALLPAPER = 0x200,     // a gift wallpaper exported
    KRF_CONTINUE_STORY = 0x400, // same play: message log cleared, scenario set from its first command
};

// A number a row computes: nAdd + nMul * (the result, the parameter, or nothing).
enum class KRFrom : uint8_t { None, Result, Param };
struct KRFLOWVALUE {
    KRFrom from = KRFrom::None;
    int32_t nAdd = 0;
    int32_t nMul = 0;
    int32_t Eval(int32_t r, int32_t p) const {
        const int32_t x = from == KRFrom::Result ? r : from == KRFrom::Param ? p : 0;
        return nAdd + nMul * x;
    }
};

class CKRTaskManager;

// What a matched row comes to: the next screen (0: none), its variant, the effects and
// the scenario number the story effects set.
struct KRFLOWDECISION {
    int32_t nNext;
    int32_t nVariant;
    uint32_t dwEffects;
    int32_t nScenario;
};

// A game's own steps for what the row model cannot say. decide may change the
// decision before anything is done; apply runs once the next screen is known to exist
// (or when there is none), before the effects.
struct KRFLOWACTION {
    void (*decide)(CKRTaskManager& manager, const KREVENT& event, KRFLOWDECISION& decision) = nullptr;
    void (*apply)(CKRTaskManager& manager, const KREVENT& event, const KRFLOWDECISION& decision) = nullptr;
};

// One row: for this sender, a result in [nRLo, nRHi] and a parameter in [nPLo,
// nPHi]. The first matching row of the sender is taken; a row with nNext 0 changes
// no screen but still has its effects and action.
struct KRFLOWROW {
    int32_t nSender;
    int32_t nRLo, nRHi;
    int32_t nPLo, nPHi;
    uint32_t dwEffects;
    KRFLOWVALUE story;      // scenario number for KRF_START_STORY
    KRFLOWVALUE mode;       // value for KRF_MINIGAME_MODE
    KRFLOWVALUE wallpaper;  // number for KRF_WALLPAPER
    int32_t nNext;
    int32_t nVariant;       // KRENDING for the ending ids
    KRFLOWACTION action;
};

struct KRFLOWTABLE {
    std::span<const KRFLOWROW> rows;
    int32_t nUnknownSender;  // next screen for a sender without rows
};
// nullptr when the game's flow is not part of this build yet.
const KRFLOWTABLE* KRGetFlowTable(krs::Game game = krs::CurrentGame());
// A game's program installs its own table (the extended edition's is built in);
// nullptr takes it out again.
void KRSetFlowTable(krs::Game game, const KRFLOWTABLE* table);
// The row a result picks (nullptr: none).
const KRFLOWROW* KRFindFlowRow(const KRFLOWTABLE& table, int32_t nSender, int32_t r, int32_t p);

// What the flow does outside the game data. Empty members use the program's
// services; a test puts its own in to see them.
struct KRFLOWHOOKS {
    std::function<void()> fadeOutMusic;
    std::function<void()> stopAllAudio;
    std::function<void()> clearMessageLog;
    std::function<void(int32_t)> exportWallpaper;
    std::function<void()> destroyWindow;
    std::function<double()> drawRandom;               // the route draw, 0 to 1
    std::function<void(const std::string&)> report;   // each report, UTF-8, beside the trace
};

class CKRTaskManager : public CKRTaskRoot {
public:
    int OnCreate() override;
    void OnRelease() override;
    void OnReceiveEvent(KREVENT event) override;

    // Writes gift wallpaper n (0 to 7) in both sizes into the wallpaper folder.
    void _ExportWallpaper(int32_t n);

    // Makes the screen of the id through the factory and makes it current; false
    // (reported, nothing changed) when the screen is not built.
    bool _ChangeTask(int32_t nId, int32_t nVariant);

    // A draw from 0 to 1 (both ends possible) of the manager's own generator.
    double _Draw();
    // A report of a result the flow does not know: traced in CP932, no visible effect.
    void _Report(const std::string& utf8);

    CRandom m_Random;
    KRFLOWHOOKS m_Hooks;

private:
    // Events still queued from the screen the last change replaced: its results are
    // dropped (two clicks in one turn must not act twice).
    int32_t m_nStaleEvents = 0;

    void _OnResult(const KREVENT& event);
    void _StopAllAudio();
    void _ClearMessageLog();
};
