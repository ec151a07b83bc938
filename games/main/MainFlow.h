// The main game's flow: its task ids, its table of results, the route a new play
// takes, and the story going on after the opening. Installed into the shared task
// manager by the program (and by tests).
#pragma once

#include <cstdint>

#include "engine/app/TaskManager.h"

class CGameData;

// Task ids of the main game.
enum : int32_t {
    KRM_LOGO = 1,
    KRM_OPENING = 2,
    KRM_ENDING = 3,
    KRM_TITLE = 4,
    KRM_ITEM_VIEWER = 5,
    KRM_CG_CATEGORY = 6,
    KRM_CG_PAGE = 7,
    KRM_CG_VIEWER = 8,
    KRM_MUSIC_ROOM = 9,
    KRM_RECALL = 10,
    KRM_LOAD = 11,
    KRM_SAVE = 12,
    KRM_STORY = 13,
    KRM_RECALL_STORY = 14,
    KRM_BACKLOG = 15,
};

// The scenario that opens a route, and the one that gets the opening first.
constexpr int32_t kMainRouteWithOpening = 39;

// The first scenario of a new play, from the persistent flags; draw (0 to 1, both ends
// possible) decides when no flag does.
int32_t KRMainSelectRoute(CGameData& data, double draw);
// The scenario the story goes on with after the opening, by the scenario the play
// state held; 0 for a number the opening does not know (the caller reports it).
int32_t KRMainScenarioAfterOpening(int32_t nScenario);

const KRFLOWTABLE& KRMainFlowTable();
// Installs the table into the shared manager.
void KRInstallMainFlow();
