/*
 * Holds the main game's recall screen as constant data, the scenes and the layout around them, and
 * registers the shared CRecallScreen with it. The layout has static storage, so the reference
 * handed out stays valid.
 */
#include "games/main/MainRecall.h"

#include <iterator>

namespace {

constexpr int32_t kColumnX = 368;
// Rows are 23 apart from 76 on, so scene 15 sits at y 398.
constexpr int32_t SceneY(int n) { return 76 + 23 * (n - 1); }

// The number after each id list is that list's length and has to change with it.
constexpr KRRECALLSCENE kMainScenes[] = {
    {{207, 208, 209, 213}, 4, 900, kColumnX, SceneY(1)},
    {{227}, 1, 907, kColumnX, SceneY(2)},
    {{230, 231, 235}, 3, 908, kColumnX, SceneY(3)},
    {{243, 246}, 2, 915, kColumnX, SceneY(4)},
    {{754, 757}, 2, 919, kColumnX, SceneY(5)},
    {{763, 766}, 2, 923, kColumnX, SceneY(6)},
    {{769}, 1, 927, kColumnX, SceneY(7)},
    {{772, 777, 780}, 3, 928, kColumnX, SceneY(8)},
    {{783, 785, 788}, 3, 937, kColumnX, SceneY(9)},
    {{384}, 1, 943, kColumnX, SceneY(10)},
    {{447, 450}, 2, 944, kColumnX, SceneY(11)},
    {{480, 483}, 2, 946, kColumnX, SceneY(12)},
    {{489, 492}, 2, 950, kColumnX, SceneY(13)},
    {{495, 498}, 2, 954, kColumnX, SceneY(14)},
    {{585, 591, 594}, 3, 958, kColumnX, SceneY(15)},
};
static_assert(std::size(kMainScenes) == CRecallScreen::kMaxScenes);

constexpr KRRECALLLAYOUT kMainLayout = {
    kMainScenes,
    "recall_bg.cgf",
    "recall_scene",
    "recall_scene00.cgf",
    "recall_movie",
    "recall_return.cgf",
    16, 291, 428,
    92, 76,
    {92, 76, 316, 420},
    {92, 76, 588, 420},
};

}  // namespace

const KRRECALLLAYOUT& KRMainRecallLayout() { return kMainLayout; }

void KRRegisterMainRecall() { CRecallScreen::Register(krs::Game::Main, kMainLayout); }
