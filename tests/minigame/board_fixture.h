// A board with scripted draws: each draw takes the next value, then 0 once they run out.
#pragma once

#include <deque>

#include "minigame/MiniGameBoard.h"

namespace mgtest {

struct ScriptedBoard {
    std::deque<double> draws;
    int drawn = 0;
    CMiniGameBoard board{[this] {
        ++drawn;
        if (draws.empty()) return 0.0;
        const double r = draws.front();
        draws.pop_front();
        return r;
    }};
    // Client coordinates of the middle of board cell (x, y).
    static int X(int cx) { return 8 + 48 * cx + 24; }
    static int Y(int cy) { return 40 + 48 * cy + 24; }
};

}  // namespace mgtest
