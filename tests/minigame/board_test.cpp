// The board model without walkers moving: stage table and layouts, the list's room,
// the player's input, the status arithmetic, the banner drop, the tick cadence and
// the order of the sounds.
#include <gtest/gtest.h>

#include <string>

#include "minigame/MiniGameBoard.h"
#include "platform/clock.h"
#include "platform/ui/events.h"
#include "tests/minigame/board_fixture.h"

namespace {

using mgtest::ScriptedBoard;
namespace ui = platform::ui;

// One row of the expected stage table. blocks, items and gates are object counts after Setup;
// cellX, cellY and code sample one cell, so a layout that shifted but kept its counts still fails.
struct StageCase {
    int stage, time, limit, set;
    const char* background;
    int blocks, items, gates;
    int cellX, cellY;
    uint8_t code;
};

TEST(MiniGameBoard, StagesAreLaidOutFromTheTable) {
    const StageCase cases[] = {
        {1, 10800, 7, 0, "mgStage01.cgf", 8, 2, 1, 6, 4, MGC_GATE_ANY},
        {2, 10800, 7, 1, "mgStage01.cgf", 18, 3, 3, 2, 7, MGC_ITEM + 3},
        {3, 10800, 8, 2, "mgStage02.cgf", 12, 4, 4, 0, 0, MGC_BLOCK + 5},
        {4, 10800, 8, 3, "mgStage01.cgf", 25, 4, 2, 6, 4, MGC_BLOCK + 2},
        {5, 10800, 9, 4, "mgStage02.cgf", 0, 5, 19, 6, 3, MGC_GATE_ANY},
        {6, 10800, 9, 5, "mgStage02.cgf", 21, 15, 3, 11, 7, MGC_BLOCK + 5},
        {7, 10800, 10, 6, "mgStage01.cgf", 10, 5, 4, 8, 4, MGC_ITEM + 4},
        {8, 18000, 10, 3, "mgStage01.cgf", 14, 3, 2, 10, 6, MGC_GATE_ANY},
    };
    for (const StageCase& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        ScriptedBoard s;
        // Only stage 8 takes its set from the draw (3.5 truncates to 3); stages 1 to 7 expect
        // stage - 1 whatever is drawn.
        s.draws = {0.5};  // the free game's set: trunc(7 x 0.5)
        s.board.Setup(c.stage);
        EXPECT_EQ(s.board.m_nTime, c.time);
        EXPECT_EQ(s.board.m_nLimit, c.limit);
        EXPECT_EQ(s.board.m_nSet, c.set);
        EXPECT_STREQ(CMiniGameBoard::Stage(c.stage).lpszBackground, c.background);
        EXPECT_EQ(s.board.Count(MGO_BLOCK), c.blocks);
        EXPECT_EQ(s.board.Count(MGO_ITEM), c.items);
        EXPECT_EQ(s.board.Count(MGO_GATE), c.gates);
        EXPECT_EQ(s.board.Count(MGO_CURSOR), 1);
        EXPECT_EQ(s.board.Cell(c.cellX, c.cellY), c.code);
        // The wall ring stays round the board, and beyond it every read is a wall.
        EXPECT_EQ(s.board.Cell(-1, 4), MGC_WALL);
        // Cells run 0..12 across and 0..8 down, so (13, 9) is the ring's far corner, while (-2, 0)
        // and (5, 40) lie outside the ring as well and must be answered without a stored cell.
        EXPECT_EQ(s.board.Cell(13, 9), MGC_WALL);
        EXPECT_EQ(s.board.Cell(-2, 0), MGC_WALL);
        EXPECT_EQ(s.board.Cell(5, 40), MGC_WALL);
        EXPECT_EQ(s.board.EndState(), 0);
    }
}

TEST(MiniGameBoard, GateCountersAndFreeGameSets) {
    ScriptedBoard s;
    s.board.Setup(1);
    EXPECT_EQ(s.board.FindOnCell(MGO_GATE, 6, 4)->nCounter, 7);
    s.board.Setup(2);
    EXPECT_EQ(s.board.FindOnCell(MGO_GATE, 6, 1)->nCounter, 3);
    s.board.Setup(5);
    EXPECT_EQ(s.board.FindOnCell(MGO_GATE, 6, 3)->nCounter, 7);
    EXPECT_EQ(s.board.FindOnCell(MGO_GATE, 9, 6)->nCounter, 1);
    // The set is trunc(7 x r) held to 6: 0.99 gives 6.93 and so 6, 0.3 gives 2.1 and so 2, and a
    // draw of exactly 1.0 would give 7, one past the last set. The gate at (2, 2) has the same
    // counter in each set tried.
    for (auto [r, set] : {std::pair{0.0, 0}, {0.99, 6}, {1.0, 6}, {0.3, 2}}) {
        s.draws = {r};
        s.board.Setup(8);
        EXPECT_EQ(s.board.m_nSet, set) << r;
        EXPECT_EQ(s.board.FindOnCell(MGO_GATE, 2, 2)->nCounter, 10);
    }
}

TEST(MiniGameBoard, PlacementOntoATakenCellIsSkipped) {
    ScriptedBoard s;
    s.board.Setup(1);
    EXPECT_FALSE(s.board.PlaceItem(6, 4, 0));  // the gate's cell
    EXPECT_TRUE(s.board.PlaceBlock(0, 0, 1));
    // The block just placed holds (0, 0), so the refused gate must leave both the cell code and
    // the gate count as they were.
    EXPECT_FALSE(s.board.PlaceGate(0, 0, 3));
    EXPECT_EQ(s.board.Cell(0, 0), MGC_BLOCK + 1);
    EXPECT_EQ(s.board.Count(MGO_GATE), 1);
    EXPECT_FALSE(s.board.PlaceBlock(-1, 0, 1));  // the ring takes nothing
    EXPECT_FALSE(s.board.PlaceBlock(13, 0, 1));
}

TEST(MiniGameBoard, StageOutsideTheTablePlaysStageOne) {
    // 0 and 9 are the nearest values on either side of the table's 1..8; Setup has to store the
    // corrected stage in m_nStage, not the number it was given.
    for (int mode : {0, 9, -1, 1000}) {
        EXPECT_EQ(CMiniGameBoard::ValidStage(mode), 1) << mode;
        ScriptedBoard s;
        s.board.Setup(mode);
        EXPECT_EQ(s.board.m_nStage, 1);
        EXPECT_EQ(s.board.Count(MGO_BLOCK), 8);
    }
    EXPECT_EQ(CMiniGameBoard::ValidStage(8), 8);
}

// Every empty cell of the free game's board takes an arrow, and the walkers, the held
// arrow and pop-ups still find room; a full list refuses rather than half-adds.
TEST(MiniGameBoard, ObjectListHoldsTheWorstStage) {
    for (int stage : {6, 8}) {
        ScriptedBoard s;
        s.board.Setup(stage);
        int laid = 0;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 13; ++x)
                if (s.board.Cell(x, y) == MGC_EMPTY) {
                    ASSERT_TRUE(s.board.Lay(x, y, MGD_RIGHT));
                    ++laid;
                }
        // The board has 13 x 9 = 117 cells. Stage 8 with set 0 fills 14 + 3 + 2 = 19 of them and
        // leaves 98; stage 6 fills 21 + 15 + 3 = 39 and leaves 78. A change to either layout
        // changes these numbers.
        EXPECT_EQ(laid, stage == 8 ? 98 : 78);
        for (int i = 0; i < 10; ++i) ASSERT_NE(s.board.AddWalker(i % 7, -1, 1 + i % 7, MGD_RIGHT), nullptr);
        s.board.LButtonUp(20, 10);
        EXPECT_TRUE(s.board.m_bHolding);
        EXPECT_NE(s.board.m_lpHeld, nullptr);
        for (int i = 0; i < 20; ++i) s.board.Popup(1000, 6, 4, 0, 0);
        EXPECT_EQ(s.board.Count(MGO_POPUP), 20);
        // The cell codes and the object list describe the same arrows twice, so each arrow object
        // must match the code of the cell it stands on.
        for (const auto& o : s.board.Objects())
            if (o->nType == MGO_ARROW) { EXPECT_EQ(s.board.Cell(o->cx, o->cy), MGC_ARROW + o->nKind); }
        s.board.Refresh();
        EXPECT_EQ(s.board.DrawList().size(), s.board.Objects().size());
    }
}

TEST(MiniGameBoard, FullListRefusesEveryAddition) {
    ScriptedBoard s;
    s.board.Setup(1);
    // Pop-ups fill the list without taking board cells, so (0, 0) is still empty for the Lay
    // below. The loop ends only when Add refuses at kMaxObjects.
    while (s.board.Add(MGO_POPUP)) {
    }
    ASSERT_EQ(s.board.Objects().size(), CMiniGameBoard::kMaxObjects);
    EXPECT_FALSE(s.board.Lay(0, 0, MGD_UP));
    EXPECT_EQ(s.board.Cell(0, 0), MGC_EMPTY);  // no arrow cell without its object
    s.board.LButtonUp(20, 10);
    EXPECT_FALSE(s.board.m_bHolding);
    // An entry that finds no room must not leave traces: the walker count, the last side and the
    // first presence flag keep their starting values.
    s.board.Entry();
    EXPECT_EQ(s.board.m_nWalkers, 0);
    EXPECT_EQ(s.board.m_nLastSide, 0);
    EXPECT_EQ(s.board.m_bPresent[0], 0);
    s.board.Popup(5000, 1, 1, 0, 0);
    EXPECT_EQ(s.board.Objects().size(), CMiniGameBoard::kMaxObjects);
}

TEST(MiniGameBoard, ToolbarPicks) {
    struct Case {
        int x, y, dir;  // -1: nothing picked
    };
    // Five buttons of 34 x 32 pixels stand side by side from x = 8: 8..41, 42..75, 76..109,
    // 110..143 and 144..177, with y in 0..31. The cases take edge pixels of each button and points
    // just outside the strip.
    const Case cases[] = {
        {7, 0, -1},  {8, 0, MGD_UP},      {41, 31, MGD_UP},     {42, 0, MGD_DOWN},   {75, 31, MGD_DOWN},
        {76, 0, MGD_LEFT}, {109, 0, MGD_LEFT}, {110, 0, MGD_RIGHT}, {143, 31, MGD_RIGHT}, {144, 0, MGD_STOP},
        {177, 31, MGD_STOP}, {178, 0, -1}, {20, 32, -1}, {20, -1, -1}, {300, 10, -1},
    };
    for (const Case& c : cases) {
        ScriptedBoard s;
        s.board.Setup(1);
        s.board.LButtonUp(c.x, c.y);
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(s.board.m_bHolding, c.dir >= 0);
        EXPECT_EQ(s.board.Count(MGO_HELD), c.dir >= 0 ? 1 : 0);
        if (c.dir >= 0) { EXPECT_EQ(s.board.m_lpHeld->nKind, c.dir); }
    }
}

TEST(MiniGameBoard, BoardClicksWhileHolding) {
    struct Case {
        int x, y;
        bool laid;
        int cx, cy;
    };
    // The board covers x 8..631 (13 x 48) and y 40..471 (9 x 48). The last pixel (631, 471) gives
    // 623 / 48 = 12 and 431 / 48 = 8. Just left of the board, (7 - 8) / 48 truncates to 0 in C++,
    // so the division alone would report column 0; the edge has to be tested before dividing.
    const Case cases[] = {
        {8, 40, true, 0, 0}, {631, 471, true, 12, 8}, {632, 100, false, 0, 0}, {100, 472, false, 0, 0},
        {7, 100, false, 0, 0}, {100, 39, false, 0, 0}, {-3, -3, false, 0, 0},
    };
    for (const Case& c : cases) {
        ScriptedBoard s;
        s.board.Setup(8);
        s.board.Clear();  // an empty board: every cell takes an arrow
        s.board.LButtonUp(120, 5);  // right
        ASSERT_TRUE(s.board.m_bHolding);
        s.board.LButtonUp(c.x, c.y);
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // A click that misses the board keeps the arrow in hand; only a successful lay ends the
        // holding and removes the held object.
        EXPECT_EQ(s.board.m_bHolding, !c.laid);
        EXPECT_EQ(s.board.Count(MGO_HELD), c.laid ? 0 : 1);
        EXPECT_EQ(s.board.Count(MGO_ARROW), c.laid ? 1 : 0);
        if (c.laid) { EXPECT_EQ(s.board.Cell(c.cx, c.cy), MGC_ARROW + MGD_RIGHT); }
    }
    ScriptedBoard s;
    s.board.Setup(1);
    s.board.LButtonUp(150, 5);
    // (100, 100) lies on cell (1, 1), so this also shows that dropping the held arrow does not lay
    // it.
    s.board.RButtonUp(100, 100);  // a right click drops what is held
    EXPECT_FALSE(s.board.m_bHolding);
    EXPECT_EQ(s.board.Count(MGO_HELD), 0);
    EXPECT_EQ(s.board.Count(MGO_ARROW), 0);
}

TEST(MiniGameBoard, RightClickTakesAnArrowAway) {
    ScriptedBoard s;
    s.board.Setup(1);
    ASSERT_TRUE(s.board.Lay(0, 0, MGD_DOWN));
    s.board.RButtonUp(7, 41);  // off the board by a pixel: nothing
    EXPECT_EQ(s.board.Cell(0, 0), MGC_ARROW + MGD_DOWN);
    s.board.RButtonUp(8, 40);
    EXPECT_EQ(s.board.Cell(0, 0), MGC_EMPTY);
    EXPECT_EQ(s.board.Count(MGO_ARROW), 0);
    s.board.RButtonUp(ScriptedBoard::X(6), ScriptedBoard::Y(4));  // a gate stays
    EXPECT_EQ(s.board.Cell(6, 4), MGC_GATE_ANY);
    EXPECT_EQ(s.board.Count(MGO_GATE), 1);
}

// A key acts on the cell under the pointer: it lays its arrow on an empty cell, turns an arrow of
// another direction, and takes away one of its own direction. Return and Space both mean stop, so
// one removes what the other laid.
TEST(MiniGameBoard, KeysLayTurnAndTakeAway) {
    struct Step {
        uint32_t vk;
        int x, y;
        uint8_t code;  // the cell (3, 3) after the key
        int arrows;
    };
    // The middle of cell (3, 3) is x = 8 + 144 + 24 = 176 and y = 40 + 144 + 24 = 208.
    const int x = ScriptedBoard::X(3), y = ScriptedBoard::Y(3);
    const std::vector<std::vector<Step>> scripts = {
        {{ui::kVkRight, x, y, MGC_ARROW + MGD_RIGHT, 1}, {ui::kVkRight, x, y, MGC_EMPTY, 0}},
        {{ui::kVkRight, x, y, MGC_ARROW + MGD_RIGHT, 1}, {ui::kVkLeft, x, y, MGC_ARROW + MGD_LEFT, 1}},
        {{ui::kVkReturn, x, y, MGC_ARROW + MGD_STOP, 1}, {ui::kVkSpace, x, y, MGC_EMPTY, 0}},
        {{ui::kVkUp, x, y, MGC_ARROW + MGD_UP, 1}, {ui::kVkDown, x, y, MGC_ARROW + MGD_DOWN, 1}},
        {{ui::kVkRight, 5, 100, MGC_EMPTY, 0}, {ui::kVkRight, -3, -3, MGC_EMPTY, 0}, {ui::kVkA, x, y, MGC_EMPTY, 0}},
    };
    for (size_t i = 0; i < scripts.size(); ++i) {
        ScriptedBoard s;
        // With no scripted draws the fixture returns 0, which selects set 0; the scripts need (3,
        // 3) to be empty in that layout.
        s.board.Setup(8);
        // The steps of one script share a board, so each key meets the arrow left by the key
        // before it.
        for (const Step& st : scripts[i]) {
            s.board.KeyUp(st.vk, st.x, st.y);
            SCOPED_TRACE("script " + std::to_string(i));
            EXPECT_EQ(s.board.Cell(3, 3), st.code);
            EXPECT_EQ(s.board.Count(MGO_ARROW), st.arrows);
        }
    }
    // Gates, items and blocks refuse arrows.
    ScriptedBoard s;
    s.board.Setup(1);
    for (auto [cx, cy] : {std::pair{6, 4}, {5, 7}, {4, 7}}) {
        const uint8_t before = s.board.Cell(cx, cy);
        s.board.KeyUp(ui::kVkUp, ScriptedBoard::X(cx), ScriptedBoard::Y(cy));
        EXPECT_EQ(s.board.Cell(cx, cy), before);
    }
    EXPECT_EQ(s.board.Count(MGO_ARROW), 0);
}

TEST(MiniGameBoard, TakenArrowFadesWhileANewOneIsLaid) {
    ScriptedBoard s;
    s.board.Setup(1);
    s.board.Lay(0, 0, MGD_UP);
    MGOBJECT* taken = s.board.FindOnCell(MGO_ARROW, 0, 0);
    taken->nLife = 18;  // a walker took it
    // The object stays in the list while its cell is emptied, as for an arrow that is fading out.
    // Without this the Lay below would find the cell occupied.
    s.board.SetCell(0, 0, MGC_EMPTY);
    s.board.Lay(0, 0, MGD_LEFT);
    EXPECT_EQ(s.board.Count(MGO_ARROW), 2);
    EXPECT_EQ(taken->nKind, MGD_UP);
    s.board.RButtonUp(8, 40);  // takes the cell's arrow, not the fading one
    EXPECT_EQ(s.board.Count(MGO_ARROW), 1);
    // Two arrows shared these coordinates, so a count of 1 does not tell which one went; comparing
    // the pointer does.
    EXPECT_EQ(s.board.FindOnCell(MGO_ARROW, 0, 0), taken);
}

TEST(MiniGameBoard, TimeDigits) {
    struct Case {
        int t;
        int col[5];
    };
    // Time is in ticks, 60 to the second: three digits of seconds, then two of the fraction.
    // Column 10 replaces a leading zero in the first two places, and a negative time reads as 0.
    // The last digit follows the ticks modulo 6, with 0 1 2 3 4 5 shown as 0 1 4 5 6 9: 62 ends in
    // 04, 10 in 16 and 5999 in 99.
    const Case cases[] = {
        {18000, {3, 0, 0, 0, 0}}, {6000, {1, 0, 0, 0, 0}},   {5999, {10, 9, 9, 9, 9}}, {600, {10, 1, 0, 0, 0}},
        {61, {10, 10, 1, 0, 1}},  {62, {10, 10, 1, 0, 4}},   {63, {10, 10, 1, 0, 5}},  {10, {10, 10, 0, 1, 6}},
        {0, {10, 10, 0, 0, 0}},   {10800, {1, 8, 0, 0, 0}},  {-5, {10, 10, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        int32_t col[5];
        KRMiniGameTimeDigits(c.t, col);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(col[i], c.col[i]) << "t " << c.t << " digit " << i;
    }
}

TEST(MiniGameBoard, ScoreDigits) {
    struct Case {
        int score;
        std::vector<int> x, col;
    };
    // Digits are right-aligned: the last stands at x = 596 and each one before it 15 pixels
    // further left, so seven digits start at 596 - 6 x 15 = 506. A negative score shows a single
    // 0.
    const Case cases[] = {
        {0, {596}, {0}},
        {12345, {536, 551, 566, 581, 596}, {1, 2, 3, 4, 5}},
        {9999999, {506, 521, 536, 551, 566, 581, 596}, {9, 9, 9, 9, 9, 9, 9}},
        {-250, {596}, {0}},
        {100, {566, 581, 596}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        int32_t x[7], col[7];
        const int n = KRMiniGameScoreDigits(c.score, x, col);
        // This has to be an ASSERT, since n bounds the indexing into the expected vectors below.
        ASSERT_EQ(n, int(c.x.size())) << c.score;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(x[i], c.x[i]) << c.score;
            EXPECT_EQ(col[i], c.col[i]) << c.score;
        }
    }
}

TEST(MiniGameBoard, TimeBonus) {
    // The expected bonus is 1000 a second, cut to a multiple of 10: 59 ticks are worth 983.3 and
    // give 980, 61 are worth 1016.7 and give 1010. Time below 0 earns nothing.
    for (auto [t, bonus] : {std::pair{0, 0}, {59, 980}, {60, 1000}, {61, 1010}, {10800, 180000}, {-1, 0}})
        EXPECT_EQ(KRMiniGameTimeBonus(t), bonus) << t;
}

TEST(MiniGameBoard, TickCadenceAcrossTheWrap) {
    int32_t phase = 0;
    uint32_t now = 0xFFFFFFF0u;
    // The steps repeat 16, 15, 15, with the place in the cycle carried in phase between calls. The
    // first step from 0xFFFFFFF0 lands exactly on 0.
    const int steps[] = {16, 15, 15, 16, 15, 15};
    for (int step : steps) {
        const uint32_t next = KRMiniGameNextTick(now, phase);
        EXPECT_EQ(uint32_t(next - now), uint32_t(step));
        // When next is 0, next - 1 is 0xFFFFFFFF, and a plain "now >= due" would call it reached.
        // The check has to work on the wrapped difference.
        EXPECT_FALSE(platform::TickReached(next - 1, next));
        EXPECT_TRUE(platform::TickReached(next, next));
        now = next;
    }
    EXPECT_LT(now, 0x100u);  // went past the wrap and keeps counting
}

TEST(MiniGameBoard, BannerDrop) {
    // The top is 192, so the way in is 192 + 96 = 288 and the way out 480 - 192 = 288. The drops
    // checked below agree with (n + 2) squared, 4 at 0 and 961 at 29; step 15 gives 289, the first
    // to cover 288.
    const MGBANNERDROP sample = KRMiniGameBannerDrop((480 - 96) / 2, 96, 480);
    EXPECT_EQ(sample.nIn, 15);
    EXPECT_EQ(sample.nOut, 15);
    for (int h : {1500, 2000}) {
        // A banner of 1500 has its top at -510 and 990 to travel, more than the largest drop of
        // 961, so the step stays at the last one, 29.
        const MGBANNERDROP d = KRMiniGameBannerDrop((480 - h) / 2, h, 480);
        EXPECT_EQ(d.nIn, 29) << h;
        EXPECT_EQ(d.nOut, 29) << h;
    }
    const MGBANNERDROP empty = KRMiniGameBannerDrop(240, 0, 480);
    EXPECT_GE(empty.nIn, 0);
    EXPECT_LE(empty.nIn, 29);
    EXPECT_EQ(KRMiniGameDrop(0), 4);
    EXPECT_EQ(KRMiniGameDrop(29), 961);
    EXPECT_EQ(KRMiniGameDrop(40), 961);
}

TEST(MiniGameBoard, OneSoundATickInItsOrder) {
    ScriptedBoard s;
    s.board.Setup(1);
    // The flags are raised in the reverse of the expected order, which shows that PickSound goes
    // by its own priority. Each call clears the flag it returns, and -1 means none is left.
    s.board.m_bSound[MGS_LOST] = 1;
    s.board.m_bSound[MGS_CHAIN] = 1;
    s.board.m_bSound[MGS_ENTRY] = 1;
    EXPECT_EQ(s.board.PickSound(), MGS_ENTRY);
    EXPECT_EQ(s.board.PickSound(), MGS_CHAIN);
    EXPECT_EQ(s.board.PickSound(), MGS_LOST);
    EXPECT_EQ(s.board.PickSound(), -1);
}

TEST(MiniGameBoard, HeldArrowAndCursorFollowThePointer) {
    ScriptedBoard s;
    s.board.Setup(1);
    s.board.LButtonUp(20, 10);
    s.board.TickBegin(300, 200);
    // Held positions are relative to the board's origin at (8, 40), with 16 more taken off to
    // centre the arrow on the pointer: (276, 144) here. The marker's cell is 292 / 48 = 6 and 160
    // / 48 = 3.
    EXPECT_EQ(s.board.m_lpHeld->x, 300 - 16 - 8);
    EXPECT_EQ(s.board.m_lpHeld->y, 200 - 16 - 40);
    EXPECT_EQ(s.board.m_lpCursor->cx, (300 - 8) / 48);
    EXPECT_EQ(s.board.m_lpCursor->cy, (200 - 40) / 48);
    s.board.TickEnd();
    s.board.TickBegin(3, 20);  // off the board: the marker stays where it was
    EXPECT_EQ(s.board.m_lpCursor->cx, (300 - 8) / 48);
    EXPECT_EQ(s.board.m_lpCursor->cy, (200 - 40) / 48);
    // Drawn in layer order: gate first, the held arrow last.
    EXPECT_EQ(s.board.DrawList().front()->nType, MGO_GATE);
    EXPECT_EQ(s.board.DrawList().back()->nType, MGO_HELD);
}

TEST(MiniGameBoard, EndStates) {
    ScriptedBoard s;
    s.board.Setup(1);
    s.board.m_nLimit = 0;
    // Two ticks remain: the first leaves 1 and the game goes on, the second reaches 0 and gives
    // end state 2.
    s.board.m_nTime = 2;
    s.board.TickBegin(0, 0);
    s.board.TickEnd();
    EXPECT_EQ(s.board.EndState(), 0);
    s.board.TickBegin(0, 0);
    s.board.TickEnd();
    EXPECT_EQ(s.board.m_nTime, 0);
    EXPECT_EQ(s.board.EndState(), 2);
    s.board.TickBegin(0, 0);
    EXPECT_EQ(s.board.m_nTime, 0);  // never below 0
    s.board.Setup(1);
    // Stage 1 has a single gate. Marking it is not enough: Removal takes it off the list, and with
    // no gate left the end state is 1 although time remains.
    s.board.FindOnCell(MGO_GATE, 6, 4)->bRemove = 1;
    s.board.Removal();
    EXPECT_EQ(s.board.EndState(), 1);
}

}  // namespace
