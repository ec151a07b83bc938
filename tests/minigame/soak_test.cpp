// Random games on the board model with a scripted player laying and clearing arrows;
// after every tick the chains, the counts and the list must still hold together.
// Run under AddressSanitizer, a link left to a deleted walker shows as a use after free.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>
#include <string>

#include "minigame/MiniGameBoard.h"
#include "platform/ui/events.h"

namespace {

namespace ui = platform::ui;

// The draw source the screen's generator would be: [0, 1] with both ends possible.
struct Draws {
    std::mt19937 rng;
    explicit Draws(uint32_t seed) : rng(seed) {}
    double operator()() {
        const uint32_t v = rng();
        // The standard distribution leaves out 1.0, so both ends are forced here: about one draw
        // in 97 gives exactly 1 and one in 89 exactly 0. These are the values at which scaling a
        // draw to an index can run over.
        if (v % 97 == 0) return 1.0;
        if (v % 89 == 0) return 0.0;
        return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
    }
};

::testing::AssertionResult Consistent(const CMiniGameBoard& b) {
    // The first pass only gathers addresses, counts and laid arrows. Links are followed in the
    // second pass, when every address can be checked against the full list.
    std::vector<const MGOBJECT*> alive;
    bool arrowOn[CMiniGameBoard::kCols * CMiniGameBoard::kRows] = {};
    int walkers = 0;
    for (const auto& o : b.Objects()) {
        alive.push_back(o.get());
        // A negative life marks an arrow still lying on its cell; one that is fading out has a
        // positive life and no longer owns the cell.
        if (o->nType == MGO_ARROW && o->nLife < 0) arrowOn[o->cy * CMiniGameBoard::kCols + o->cx] = true;
        if (o->bRemove) return ::testing::AssertionFailure() << "a marked object outlived the removal pass";
        if (o->nType == MGO_WALKER) ++walkers;
    }
    if (b.Objects().size() > CMiniGameBoard::kMaxObjects) return ::testing::AssertionFailure() << "list overrun";
    if (walkers != b.m_nWalkers)
        return ::testing::AssertionFailure() << "walkers on the board " << b.m_nWalkers << ", in the list " << walkers;
    if (walkers > b.m_nLimit) return ::testing::AssertionFailure() << "over the limit";
    std::sort(alive.begin(), alive.end());
    auto isAlive = [&alive](const MGOBJECT* p) { return std::binary_search(alive.begin(), alive.end(), p); };
    for (const auto& o : b.Objects()) {
        if (o->nType != MGO_WALKER) continue;
        const MGOBJECT& w = *o;
        if (w.nDir < 0 || w.nDir > 3) return ::testing::AssertionFailure() << "direction " << w.nDir;
        if (w.nKind < 0 || w.nKind > 6) return ::testing::AssertionFailure() << "kind " << w.nKind;
        // The board is 13 by 9 cells of 48 pixels, 624 by 432, and walkers may stand one full cell
        // outside it while entering.
        if (w.x < -48 || w.x > 624 || w.y < -48 || w.y > 432)
            return ::testing::AssertionFailure() << "off the board at " << w.x << "," << w.y;
        // The address is looked up before the lines below read through it; in the other order a
        // dangling link would be dereferenced.
        if (w.lpLeader && !isAlive(w.lpLeader)) return ::testing::AssertionFailure() << "leader deleted";
        if (w.lpFollower && !isAlive(w.lpFollower)) return ::testing::AssertionFailure() << "follower deleted";
        if (w.lpLeader && w.lpLeader->lpFollower != &w) return ::testing::AssertionFailure() << "leader link one-sided";
        if (w.lpFollower && w.lpFollower->lpLeader != &w)
            return ::testing::AssertionFailure() << "follower link one-sided";
        if (!w.bMember && (w.lpLeader || w.lpFollower)) return ::testing::AssertionFailure() << "links outside a chain";
        if (w.bHead && w.lpLeader) return ::testing::AssertionFailure() << "head with a leader";
        if (w.bTail && w.lpFollower) return ::testing::AssertionFailure() << "tail with a follower";
        if (w.bMember && !w.bHead && !w.lpLeader) return ::testing::AssertionFailure() << "follower without a leader";
        if (w.lpFollower && w.lpFollower->nPos != w.nPos + 1)
            return ::testing::AssertionFailure() << "positions " << w.nPos << " then " << w.lpFollower->nPos;
        if (w.bHead) {
            // More steps than there are objects means some walker was visited twice, so the walk
            // ends even on a closed loop.
            size_t n = 0;
            for (const MGOBJECT* m = &w; m; m = m->lpFollower)
                if (++n > b.Objects().size()) return ::testing::AssertionFailure() << "a ring";
        }
    }
    for (int y = 0; y < CMiniGameBoard::kRows; ++y)
        for (int x = 0; x < CMiniGameBoard::kCols; ++x) {
            const uint8_t c = b.Cell(x, y);
            // Checked in one direction only: a fading arrow may remain in the list after its cell
            // has been emptied.
            if (c >= MGC_ARROW && c <= MGC_ARROW_LAST && !arrowOn[y * CMiniGameBoard::kCols + x])
                return ::testing::AssertionFailure() << "arrow cell without its arrow at " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

// The player: now and then picks an arrow and lays it, presses keys over the board,
// or right-clicks a cell.
void Play(CMiniGameBoard& b, std::mt19937& rng, int& px, int& py) {
    // Of 100 values, 0 to 3 click the toolbar, 4 to 7 left-click, 8 and 9 right-click and 10 to 13
    // press a key; the other 86 do nothing. The pointer moves every tick and may lie outside the
    // board, which the input code must tolerate.
    const uint32_t v = rng() % 100;
    px = int(rng() % 660) - 10;
    py = int(rng() % 500) - 10;
    if (v < 4) {
        b.LButtonUp(8 + int(rng() % 170), int(rng() % 32));
    } else if (v < 8) {
        b.LButtonUp(px, py);
    } else if (v < 10) {
        b.RButtonUp(px, py);
    } else if (v < 14) {
        static constexpr uint32_t kKeys[] = {ui::kVkUp, ui::kVkDown, ui::kVkLeft, ui::kVkRight, ui::kVkReturn,
                                             ui::kVkSpace, ui::kVkA};
        b.KeyUp(kKeys[rng() % 7], px, py);
    }
}

void Soak(int stage, uint32_t seed, int ticks) {
    Draws draws(seed);
    // The player has its own generator, so its actions do not use up draws from the board's
    // sequence. Both derive from the seed, which makes a reported failure repeatable.
    std::mt19937 player(seed * 7919u + 1);
    // Captured by reference, so draws must outlive the board; being declared first, it is
    // destroyed after it.
    CMiniGameBoard b([&draws] { return draws(); });
    b.Setup(stage);
    int px = 0, py = 0, gates = b.Count(MGO_GATE);
    for (int t = 0; t < ticks && b.EndState() == 0; ++t) {
        Play(b, player, px, py);
        b.TickBegin(px, py);
        b.TickEnd();
        // Checked after TickEnd, when marked objects must be gone. A failed assertion leaves only
        // this function, hence the HasFatalFailure tests in the callers.
        ASSERT_TRUE(Consistent(b)) << "stage " << stage << " seed " << seed << " tick " << t;
        ASSERT_LE(b.Count(MGO_GATE), gates);
    }
}

TEST(MiniGameSoak, ManyShortGames) {
    // 2000 games, each ended after 800 ticks at the latest.
    for (int stage = 1; stage <= 8; ++stage)
        for (uint32_t seed = 1; seed <= 250; ++seed) {
            Soak(stage, seed, 800);
            if (HasFatalFailure()) return;
        }
}

TEST(MiniGameSoak, LongGames) {
    for (int stage = 1; stage <= 8; ++stage)
        for (uint32_t seed = 1000; seed < 1002; ++seed) {
            // 20000 ticks exceed the free game's 18000, so that stage can also run to its end by
            // time.
            Soak(stage, seed, 20000);
            if (HasFatalFailure()) return;
        }
}

}  // namespace
