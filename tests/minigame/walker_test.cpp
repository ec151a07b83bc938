// Walkers on hand-made boards with scripted draws: turns, bounces by kind, pauses,
// entry, speed, arrows, collisions, gates and items, and chains formed, split and
// taken apart.
#include <gtest/gtest.h>

#include <string>

#include "minigame/MiniGameBoard.h"
#include "tests/minigame/board_fixture.h"

namespace {

using mgtest::ScriptedBoard;

// An empty walled board with no entries.
struct Field : ScriptedBoard {
    Field() {
        board.Clear();
        board.m_nLimit = 0;
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            board.TickBegin(0, 0);
            board.TickEnd();
        }
    }
    MGOBJECT* Walker(int kind, int cx, int cy, int dir) {
        MGOBJECT* w = board.AddWalker(kind, cx, cy, dir);
        ++board.m_nWalkers;
        return w;
    }
    // Links walkers front to back as one chain.
    void Chain(std::initializer_list<MGOBJECT*> members) {
        MGOBJECT* prev = nullptr;
        int pos = 0;
        for (MGOBJECT* m : members) {
            m->bMember = 1;
            m->bHead = prev == nullptr;
            m->bTail = 0;
            m->nPos = ++pos;
            m->lpLeader = prev;
            if (prev) prev->lpFollower = m;
            prev = m;
        }
        prev->bTail = 1;
    }
    int Walkers() const { return board.Count(MGO_WALKER); }
};

TEST(Walkers, TurnsWrapRound) {
    const int left[4] = {1, 2, 3, 0}, right[4] = {3, 0, 1, 2}, back[4] = {2, 3, 0, 1};
    for (int a = 0; a < 4; ++a) {
        EXPECT_EQ(CMiniGameBoard::Left(a), left[a]);
        EXPECT_EQ(CMiniGameBoard::Right(a), right[a]);
        EXPECT_EQ(CMiniGameBoard::Reverse(a), back[a]);
    }
}

// Kind 0 turns right, kind 1 left; when that side is blocked a head takes the other
// side and any other walker reverses. The walker stands at (0, 4) facing the wall.
TEST(Walkers, RulesAAndB) {
    struct Case {
        int kind;
        bool blockUp, blockDown, head;
        int dir;
    };
    const Case cases[] = {
        {0, false, false, false, MGD_UP},   {0, true, false, true, MGD_DOWN},  {0, true, false, false, MGD_RIGHT},
        {1, false, false, false, MGD_DOWN}, {1, false, true, true, MGD_UP},    {1, false, true, false, MGD_RIGHT},
    };
    for (const Case& c : cases) {
        Field f;
        if (c.blockUp) f.board.PlaceBlock(0, 3, 0);
        if (c.blockDown) f.board.PlaceBlock(0, 5, 0);
        MGOBJECT* w = f.Walker(c.kind, 0, 4, MGD_LEFT);
        w->bHead = w->bMember = c.head;
        f.board.Turn(*w);
        EXPECT_EQ(w->nDir, c.dir) << "kind " << c.kind << " up " << c.blockUp << " down " << c.blockDown;
        EXPECT_FALSE(w->bStopped);
    }
}

TEST(Walkers, RuleCDrawsASide) {
    struct Case {
        double r;
        bool blockDown;
        int dir;
    };
    // Facing left at (0, 4): left of left is down, right of left is up.
    const Case cases[] = {{0.3, false, MGD_DOWN}, {0.7, false, MGD_UP}, {1.0, false, MGD_DOWN},
                          {0.0, true, MGD_UP},    {0.5, false, MGD_UP}};
    for (int kind : {2, 4})
        for (const Case& c : cases) {
            Field f;
            if (c.blockDown) f.board.PlaceBlock(0, 5, 0);
            MGOBJECT* w = f.Walker(kind, 0, 4, MGD_LEFT);
            f.draws = {c.r};
            f.board.Turn(*w);
            EXPECT_EQ(w->nDir, c.dir) << "kind " << kind << " r " << c.r;
        }
}

TEST(Walkers, RuleDRedrawsAndHasADeadEnd) {
    {  // a loose walker redraws past the blocked ways
        Field f;
        f.board.PlaceBlock(5, 4, 0);
        f.board.PlaceBlock(4, 5, 0);
        MGOBJECT* w = f.Walker(5, 5, 5, MGD_UP);
        f.draws = {0.0, 0.3, 0.6};  // up (blocked), left (blocked), down
        f.board.Turn(*w);
        EXPECT_EQ(w->nDir, MGD_DOWN);
    }
    {  // a head draws right, straight on or left; r = 1 stays within them
        Field f;
        MGOBJECT* w = f.Walker(5, 5, 5, MGD_UP);
        w->bHead = w->bMember = 1;
        for (auto [r, dir] : {std::pair{0.0, MGD_RIGHT}, {0.5, MGD_UP}, {0.9, MGD_LEFT}, {1.0, MGD_LEFT}}) {
            w->nDir = MGD_UP;
            f.draws = {r};
            f.board.Turn(*w);
            EXPECT_EQ(w->nDir, dir) << r;
        }
    }
    {  // a head with only the way back free reverses
        Field f;
        for (auto [x, y] : {std::pair{5, 4}, {4, 5}, {6, 5}}) f.board.PlaceBlock(x, y, 0);
        MGOBJECT* w = f.Walker(5, 5, 5, MGD_UP);
        w->bHead = w->bMember = 1;
        f.board.Turn(*w);
        EXPECT_EQ(w->nDir, MGD_DOWN);
        EXPECT_FALSE(w->bStopped);
        EXPECT_LE(f.drawn, 20);
    }
    for (bool head : {true, false}) {  // walled in on all four sides: it stops, no endless draw
        Field f;
        for (auto [x, y] : {std::pair{5, 4}, {4, 5}, {6, 5}, {5, 6}}) f.board.PlaceBlock(x, y, 0);
        MGOBJECT* w = f.Walker(5, 5, 5, MGD_UP);
        w->bHead = w->bMember = head;
        f.board.Turn(*w);
        EXPECT_TRUE(w->bStopped) << head;
        EXPECT_LE(f.drawn, 20);
    }
}

// Kinds 3 and 6 halt before a wall for 180, 240 or 300 ticks, then leave by rule D.
TEST(Walkers, PausingKindsHaltAtWalls) {
    for (auto [r, pause] : {std::pair{0.0, 180}, {0.5, 240}, {0.9, 300}, {1.0, 300}}) {
        Field f;
        MGOBJECT* w = f.Walker(3, 0, 4, MGD_LEFT);
        f.draws = {r};  // the pause drawn at the stop
        f.Tick();
        ASSERT_TRUE(w->bStopped) << r;
        EXPECT_EQ(w->nPause, pause) << r;
        // The stop's delay of 6 runs out first, then the pause counts a tick at a time.
        int ticks = 0;
        for (; ticks < 1000 && w->bStopped; ++ticks) f.Tick();
        EXPECT_EQ(ticks, pause + 5) << r;
        EXPECT_TRUE(f.board.Free(w->cx, w->cy, w->nDir));
    }
    // In the open they halt by themselves after 3 to 5 cells.
    for (auto [r, cells] : {std::pair{0.0, 3}, {0.5, 4}, {1.0, 5}}) {
        Field f;
        f.draws = {r};
        MGOBJECT* w = f.Walker(6, 0, 4, MGD_RIGHT);
        ASSERT_EQ(w->nPause, cells);
        for (int i = 0; i < 2000 && !w->bStopped; ++i) f.Tick();
        EXPECT_TRUE(w->bStopped);
        EXPECT_EQ(w->x, 48 * (cells - 1)) << r;  // counted on the start cell too
    }
}

TEST(Walkers, EntryOrderSidesAndStart) {
    ScriptedBoard s;
    s.board.Setup(8);
    s.board.Clear();
    s.board.m_nLimit = 10;
    int lastSide = 0;
    for (int n = 0; n < 10; ++n) {
        s.board.m_nTick = s.board.m_nNextEntry;
        s.draws = {0.0, 0.3, 0.6, 0.9, 0.5, 0.5};
        if (n >= 7) s.draws.push_front(0.5);  // every kind on the board: trunc(3 r)
        s.board.Entry();
        ASSERT_EQ(s.board.m_nWalkers, n + 1);
        const MGOBJECT* w = s.board.Objects().back().get();
        EXPECT_EQ(w->nKind, n < 7 ? n : 1);
        EXPECT_NE(s.board.m_nLastSide, lastSide);
        lastSide = s.board.m_nLastSide;
        EXPECT_EQ(w->nHurry, 15);
        EXPECT_EQ(s.board.m_nNextEntry, s.board.m_nTick + 240);
        const int p = s.board.m_nLastPos;
        switch (lastSide) {
        case 0: EXPECT_EQ(w->y, -48); EXPECT_EQ(w->x, 48 * p); EXPECT_EQ(w->nDir, MGD_DOWN); break;
        case 1: EXPECT_EQ(w->x, -48); EXPECT_EQ(w->nDir, MGD_RIGHT); break;
        case 2: EXPECT_EQ(w->y, 432); EXPECT_EQ(w->nDir, MGD_UP); break;
        default: EXPECT_EQ(w->x, 624); EXPECT_EQ(w->y, 48 * p); EXPECT_EQ(w->nDir, MGD_LEFT); break;
        }
    }
    EXPECT_TRUE(s.board.m_bSound[MGS_ENTRY]);
    s.board.m_nTick = s.board.m_nNextEntry;
    s.board.Entry();  // the limit
    EXPECT_EQ(s.board.m_nWalkers, 10);
}

TEST(Walkers, EntryNeverFromTheTopFirstAndRIsOne) {
    ScriptedBoard s;
    s.board.Setup(1);
    s.draws = {0.0, 1.0, 0.6, 1.0};  // top (the last side at the start), 4, then the bottom at p 12
    s.board.Entry();
    EXPECT_EQ(s.board.m_nLastSide, 2);
    EXPECT_EQ(s.board.m_nLastPos, 12);
    const MGOBJECT* w = s.board.Objects().back().get();
    EXPECT_EQ(w->x, 12 * 48);
    EXPECT_EQ(w->y, 432);
}

TEST(Walkers, EntryPositionsOnStageTwoTop) {
    ScriptedBoard s;
    s.board.Setup(2);
    s.board.m_nLastSide = 2;
    for (int i = 0; i < 40; ++i) {
        s.board.m_nTick = s.board.m_nNextEntry;
        s.board.m_nWalkers = 0;
        s.board.m_nLastSide = 2;
        for (int32_t& present : s.board.m_bPresent) present = 0;
        s.draws = {0.1, double(i) / 40, double(i) / 40};  // the top, then a position
        s.board.Entry();
        const int p = s.board.m_nLastPos;
        EXPECT_TRUE(p == 4 || p == 8 || p == 12) << p;
        EXPECT_LE(s.board.Cell(p, 0), 239);
    }
    // r = 1: the far ends.
    ScriptedBoard t;
    t.board.Setup(1);
    t.draws = {0.3, 1.0};
    t.board.Entry();
    EXPECT_EQ(t.board.m_nLastSide, 1);
    EXPECT_EQ(t.board.m_nLastPos, 8);
}

TEST(Walkers, EntryWithEverySideBlockedSkips) {
    ScriptedBoard s;
    s.board.Clear();
    for (int x = 0; x < 13; ++x) {
        s.board.PlaceBlock(x, 0, 0);
        s.board.PlaceBlock(x, 8, 0);
    }
    for (int y = 1; y < 8; ++y) {
        s.board.PlaceBlock(0, y, 0);
        s.board.PlaceBlock(12, y, 0);
    }
    s.board.Entry();
    EXPECT_EQ(s.board.m_nWalkers, 0);
    EXPECT_EQ(s.board.m_bPresent[0], 0);
    EXPECT_LE(s.drawn, 40);
}

// Ticks per cell: a delay d moves once every d ticks, d = 0 every tick, so kinds 4 and
// 6 walk equally fast.
TEST(Walkers, SpeedByKind) {
    const int perCell[7] = {144, 240, 192, 144, 48, 96, 48};
    for (int kind = 0; kind < 7; ++kind) {
        Field f;
        f.draws = {1.0};  // kinds 3 and 6 walk five cells before pausing
        MGOBJECT* w = f.Walker(kind, 0, 4, MGD_RIGHT);
        int arrived = -1, ticks = 0;
        for (; ticks < 2000 && w->x < 96; ++ticks) {
            f.Tick();
            if (arrived < 0 && w->x == 48) arrived = ticks;
        }
        EXPECT_EQ(ticks - 1 - arrived, perCell[kind]) << "kind " << kind;
    }
    Field f;  // hurrying: no delay
    MGOBJECT* w = f.Walker(1, 0, 4, MGD_RIGHT);
    w->nHurry = 1000;
    f.Tick(48);
    EXPECT_EQ(w->x, 48);
}

TEST(Walkers, ArrowsTurnAndFade) {
    {
        Field f;
        f.board.Lay(3, 3, MGD_RIGHT);
        MGOBJECT* a = f.board.FindOnCell(MGO_ARROW, 3, 3);
        MGOBJECT* w = f.Walker(0, 3, 4, MGD_UP);
        for (int i = 0; i < 400 && f.board.Cell(3, 3) != MGC_EMPTY; ++i) f.Tick();
        EXPECT_EQ(w->nDir, MGD_RIGHT);
        EXPECT_GT(w->nHurry, 170);
        ASSERT_EQ(f.board.Count(MGO_ARROW), 1);
        EXPECT_EQ(a->nLife, 18);
        f.Tick(17);
        EXPECT_EQ(f.board.Count(MGO_ARROW), 1);
        f.Tick();
        EXPECT_EQ(f.board.Count(MGO_ARROW), 0);
    }
    {  // kind 5 reverses what the arrow says
        Field f;
        f.board.Lay(3, 3, MGD_UP);
        MGOBJECT* w = f.Walker(5, 3, 4, MGD_UP);
        for (int i = 0; i < 400 && f.board.Cell(3, 3) != MGC_EMPTY; ++i) f.Tick();
        EXPECT_EQ(w->nDir, MGD_DOWN);
    }
    {  // a stop arrow halts a kind-1 walker for good
        Field f;
        f.board.Lay(3, 3, MGD_STOP);
        MGOBJECT* w = f.Walker(1, 3, 4, MGD_UP);
        for (int i = 0; i < 400 && f.board.Cell(3, 3) != MGC_EMPTY; ++i) f.Tick();
        f.Tick(3000);
        EXPECT_TRUE(w->bStopped);
        EXPECT_EQ(w->x, 144);
        EXPECT_EQ(w->y, 144);
    }
}

// A walker at pixel (x, y) claims a cell; a second walker placed exactly there collides
// with it exactly when the claim is that cell.
TEST(Walkers, CollisionClaims) {
    struct Case {
        int x, y;
        int cx, row;  // cx -1: claims nothing (the other walker stands in row `row`)
    };
    const Case cases[] = {
        {-47, 192, 0, 4}, {592, 192, 12, 4}, {623, 192, -1, 4}, {600, 192, -1, 4},
        {20, 192, -1, 4}, {40, 192, 1, 4},   {100, 100, 2, 2},  {130, 130, 3, 3}, {130, 110, -1, 3},
    };
    for (const Case& c : cases) {
        for (int cx = 0; cx < 13; ++cx) {
            Field f;
            MGOBJECT* a = f.Walker(0, 0, 0, MGD_RIGHT);
            a->x = c.x;
            a->y = c.y;
            MGOBJECT* b = f.Walker(1, cx, c.row, MGD_RIGHT);
            f.board.Collisions();
            const bool hit = c.cx == cx;
            EXPECT_EQ(bool(a->bRemove), hit) << c.x << "," << c.y << " vs " << cx;
            EXPECT_EQ(bool(b->bRemove), hit) << c.x << "," << c.y << " vs " << cx;
            EXPECT_EQ(f.board.m_nWalkers, hit ? 0 : 2);
        }
    }
}

TEST(Walkers, HeadOnMeetingLosesBoth) {
    Field f;
    f.Walker(4, 2, 4, MGD_RIGHT);
    f.Walker(2, 8, 4, MGD_LEFT);
    f.board.m_bPresent[4] = f.board.m_bPresent[2] = 1;
    for (int i = 0; i < 500 && f.Walkers() > 0; ++i) f.Tick();
    EXPECT_EQ(f.Walkers(), 0);
    EXPECT_EQ(f.board.m_nWalkers, 0);
    EXPECT_FALSE(f.board.m_bPresent[4]);
    EXPECT_FALSE(f.board.m_bPresent[2]);
}

TEST(Walkers, NoCollisionOnAGate) {
    Field f;
    f.board.PlaceGate(5, 5, 10);
    MGOBJECT* a = f.Walker(0, 5, 5, MGD_RIGHT);
    MGOBJECT* b = f.Walker(1, 5, 5, MGD_LEFT);
    f.board.Collisions();
    EXPECT_FALSE(a->bRemove);
    EXPECT_FALSE(b->bRemove);
}

// Walkers set straight onto the gate cell, one a tick.
struct GateRun : Field {
    int Enter(int kind, int gx = 6, int gy = 4) {
        const int before = board.m_nScore;
        Walker(kind, gx, gy, MGD_RIGHT);
        Tick();
        return board.m_nScore - before;
    }
};

TEST(Walkers, GatesCountDownAndClose) {
    GateRun g;
    g.board.PlaceGate(6, 4, 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(g.board.Count(MGO_GATE), 1) << i;
        g.Enter(0);
        EXPECT_EQ(g.Walkers(), 0);
    }
    EXPECT_EQ(g.board.Count(MGO_GATE), 0);
    EXPECT_EQ(g.board.Cell(6, 4), MGC_EMPTY);
    EXPECT_EQ(g.board.m_nWalkers, 0);
    g.board.m_nTime = 100;
    EXPECT_EQ(g.board.EndState(), 1);

    GateRun ten;
    ten.board.PlaceGate(6, 4, 10);
    for (int i = 0; i < 30; ++i) ten.Enter(i % 7);
    EXPECT_EQ(ten.board.Count(MGO_GATE), 1);
    EXPECT_EQ(ten.board.FindOnCell(MGO_GATE, 6, 4)->nCounter, 10);
}

TEST(Walkers, CombosAndTheWrongGate) {
    GateRun g;
    g.board.PlaceGate(6, 4, 10);
    EXPECT_EQ(g.Enter(0), 1000);
    EXPECT_EQ(g.Enter(1), 2000);
    EXPECT_EQ(g.Enter(2), 3000);
    EXPECT_EQ(g.Enter(4), 1000);  // out of order: the combo starts again
    EXPECT_EQ(g.Enter(5), 2000);
    EXPECT_EQ(g.board.Count(MGO_POPUP), 5);

    GateRun kinded;
    kinded.board.PlaceGate(6, 4, 3, 2);
    EXPECT_EQ(kinded.Enter(0), 0);  // lost
    EXPECT_EQ(kinded.board.m_nCombo, 2);
    EXPECT_EQ(kinded.board.m_nExpected, 1);
    EXPECT_EQ(kinded.board.FindOnCell(MGO_GATE, 6, 4)->nCounter, 3);
    EXPECT_EQ(kinded.board.m_nWalkers, 0);
    EXPECT_EQ(kinded.Walkers(), 0);
    EXPECT_EQ(kinded.Enter(1), 0);     // still the wrong kind: combo 2, kind 2 expected
    EXPECT_EQ(kinded.Enter(2), 2000);  // the expected kind scores with the combo the loss left
}

TEST(Walkers, ItemsScoreAndPopUp) {
    for (int i = 0; i < 5; ++i) {
        Field f;
        f.board.PlaceItem(4, 4, i);
        f.Walker(0, 4, 4, MGD_RIGHT);
        f.Tick();
        EXPECT_EQ(f.board.m_nScore, CMiniGameBoard::kItemValue[i]);
        EXPECT_EQ(f.board.Cell(4, 4), MGC_EMPTY);
        EXPECT_EQ(f.board.Count(MGO_ITEM), 0);
        EXPECT_EQ(f.Walkers(), 1);  // it goes on
        ASSERT_EQ(f.board.Count(MGO_POPUP), 1);
        const MGOBJECT* p = nullptr;
        for (const auto& o : f.board.Objects())
            if (o->nType == MGO_POPUP) p = o.get();
        const int len = int(std::to_string(CMiniGameBoard::kItemValue[i]).size());
        EXPECT_EQ(p->x, 4 * 48 - len * 12 / 2 + 24);
        EXPECT_EQ(p->y, 4 * 48);
        if (i == 0) { EXPECT_EQ(p->x, 4 * 48 - 30 + 24); }
    }
}

TEST(Walkers, PopUpsRiseAndGo) {
    Field f;
    f.board.Popup(1000, 3, 3, -1, 2);
    f.Tick(2);
    const MGOBJECT* p = f.board.Objects().front().get();
    EXPECT_EQ(p->nRise, 1);
    f.Tick(130);
    EXPECT_EQ(f.board.Count(MGO_POPUP), 0);
}

// A chain of three reaching a gate: the head scores x1, the members behind it rush in
// at 3 px a tick and score with their own places.
TEST(Walkers, ChainIntoAGate) {
    GateRun g;
    g.board.PlaceGate(6, 4, 10);
    MGOBJECT* h = g.Walker(0, 5, 4, MGD_RIGHT);
    MGOBJECT* m = g.Walker(1, 4, 4, MGD_RIGHT);
    MGOBJECT* t = g.Walker(2, 3, 4, MGD_RIGHT);
    g.Chain({h, m, t});
    int ticks = 0;
    for (; ticks < 2000 && g.board.Count(MGO_WALKER) == 3; ++ticks) g.Tick();
    ASSERT_EQ(g.Walkers(), 2);
    EXPECT_EQ(g.board.m_nScore, 1000);
    EXPECT_EQ(m->bHead, 1);
    EXPECT_EQ(m->vx, 3);
    const int rushStart = ticks;
    for (; ticks < 4000 && g.Walkers() > 0; ++ticks) g.Tick();
    EXPECT_EQ(g.Walkers(), 0);
    EXPECT_EQ(g.board.m_nScore, 1000 + 2 * 2 * 1000 + 3 * 3 * 1000);
    EXPECT_LT(ticks - rushStart, 40);
    EXPECT_EQ(g.board.m_nWalkers, 0);
}

TEST(Walkers, ChainsForm) {
    {  // a stopped walker behind another forms a chain
        Field f;
        MGOBJECT* t = f.Walker(1, 4, 4, MGD_UP);
        MGOBJECT* s = f.Walker(1, 3, 4, MGD_STOP);
        s->nDir = MGD_RIGHT;
        s->nDelay = 0;
        f.board.FormChains();
        EXPECT_TRUE(t->bHead);
        EXPECT_EQ(t->nPos, 1);
        EXPECT_EQ(t->lpFollower, s);
        EXPECT_TRUE(s->bTail);
        EXPECT_EQ(s->nPos, 2);
        EXPECT_EQ(s->lpLeader, t);
        EXPECT_FALSE(s->bStopped);
        EXPECT_TRUE(f.board.m_bSound[MGS_CHAIN]);
        // a third joins behind the tail
        MGOBJECT* u = f.Walker(1, 2, 4, MGD_STOP);
        u->nDir = MGD_RIGHT;
        u->nDelay = 0;
        f.board.FormChains();
        EXPECT_EQ(u->nPos, 3);
        EXPECT_TRUE(u->bTail);
        EXPECT_FALSE(s->bTail);
        EXPECT_EQ(s->lpFollower, u);
    }
    {  // a head closing a ring onto its own tail is undone
        Field f;
        MGOBJECT* a = f.Walker(0, 4, 4, MGD_STOP);
        MGOBJECT* b = f.Walker(0, 4, 5, MGD_UP);
        MGOBJECT* c = f.Walker(0, 5, 5, MGD_UP);
        MGOBJECT* d = f.Walker(0, 5, 4, MGD_UP);
        f.Chain({a, b, c, d});
        a->nDir = MGD_RIGHT;  // faces d, the tail
        a->nDelay = 0;
        f.board.FormChains();
        EXPECT_EQ(a->lpLeader, nullptr);
        EXPECT_EQ(d->lpFollower, nullptr);
        EXPECT_TRUE(d->bTail);
        EXPECT_FALSE(f.board.m_bSound[MGS_CHAIN]);
    }
    {  // two chains growing in one tick: the second link is undone
        Field f;
        MGOBJECT* t1 = f.Walker(0, 1, 1, MGD_UP);
        MGOBJECT* s1 = f.Walker(0, 0, 1, MGD_STOP);
        s1->nDir = MGD_RIGHT;
        s1->nDelay = 0;
        MGOBJECT* x1 = f.Walker(0, 8, 6, MGD_UP);
        MGOBJECT* x2 = f.Walker(0, 8, 7, MGD_UP);
        f.Chain({x1, x2});
        MGOBJECT* h1 = f.Walker(0, 7, 7, MGD_STOP);
        MGOBJECT* h2 = f.Walker(0, 6, 7, MGD_STOP);
        f.Chain({h1, h2});
        h1->nDir = MGD_RIGHT;  // faces x2, the other chain's tail
        h1->nDelay = 0;
        f.board.FormChains();
        EXPECT_EQ(t1->lpFollower, s1);
        EXPECT_EQ(h1->lpLeader, nullptr);
        EXPECT_EQ(x2->lpFollower, nullptr);
        EXPECT_FALSE(f.board.m_bSound[MGS_CHAIN]);
        // on its own the same link is made and numbered from the front
        f.board.FormChains();
        EXPECT_EQ(h1->lpLeader, x2);
        EXPECT_EQ(x1->nPos, 1);
        EXPECT_EQ(h2->nPos, 4);
        EXPECT_TRUE(h2->bTail);
    }
}

TEST(Walkers, ChainSplitsOnAnArrow) {
    Field f;
    MGOBJECT* a = f.Walker(0, 5, 4, MGD_RIGHT);
    MGOBJECT* b = f.Walker(0, 4, 4, MGD_RIGHT);
    MGOBJECT* c = f.Walker(0, 3, 4, MGD_RIGHT);
    MGOBJECT* d = f.Walker(0, 2, 4, MGD_RIGHT);
    f.Chain({a, b, c, d});
    f.board.Lay(3, 4, MGD_DOWN);
    c->nDelay = 0;
    f.board.UpdateWalker(*c);
    EXPECT_TRUE(b->bTail);
    EXPECT_EQ(b->lpFollower, nullptr);
    EXPECT_TRUE(c->bHead);
    EXPECT_EQ(c->lpLeader, nullptr);
    EXPECT_EQ(c->nPos, 1);
    EXPECT_EQ(d->nPos, 2);
    EXPECT_EQ(c->nDir, MGD_DOWN);
}

TEST(Walkers, LostMembersAreTakenOut) {
    for (int lost = 0; lost < 3; ++lost) {
        Field f;
        MGOBJECT* w[3] = {f.Walker(0, 5, 4, MGD_RIGHT), f.Walker(1, 4, 4, MGD_RIGHT), f.Walker(2, 3, 4, MGD_RIGHT)};
        f.Chain({w[0], w[1], w[2]});
        f.board.Lose(*w[lost]);
        f.board.Removal();
        for (const auto& o : f.board.Objects()) {
            if (o->nType != MGO_WALKER) continue;
            EXPECT_NE(o->lpLeader, w[lost]);  // (the pointer is gone: compared, never read)
            EXPECT_NE(o->lpFollower, w[lost]);
        }
        EXPECT_EQ(f.Walkers(), 2);
        EXPECT_EQ(f.board.m_nWalkers, 2);
        if (lost == 0) {
            EXPECT_TRUE(w[1]->bHead);
            EXPECT_EQ(w[1]->nPos, 1);
            EXPECT_TRUE(w[2]->bTail);
        }
        if (lost == 1) {
            EXPECT_FALSE(w[0]->bMember);
            EXPECT_FALSE(w[2]->bMember);
        }
        if (lost == 2) {
            EXPECT_TRUE(w[1]->bTail);
            EXPECT_EQ(w[1]->lpFollower, nullptr);
        }
    }
}

// A member deleted at a gate of another kind while still linked: its neighbours
// must not keep links to it.
TEST(Walkers, MemberLostAtAWrongGateIsUnlinked) {
    Field f;
    f.board.PlaceGate(4, 4, 3, 6);
    MGOBJECT* a = f.Walker(0, 5, 4, MGD_RIGHT);
    MGOBJECT* b = f.Walker(0, 4, 4, MGD_RIGHT);
    MGOBJECT* c = f.Walker(0, 3, 4, MGD_RIGHT);
    MGOBJECT* d = f.Walker(0, 2, 4, MGD_RIGHT);
    f.Chain({a, b, c, d});
    b->nDelay = 0;
    f.board.UpdateWalker(*b);
    ASSERT_TRUE(b->bRemove);
    f.board.Removal();
    EXPECT_EQ(a->lpFollower, nullptr);
    EXPECT_EQ(c->lpLeader, nullptr);
    EXPECT_FALSE(a->bMember);
    EXPECT_TRUE(c->bHead);
    EXPECT_EQ(d->lpLeader, c);
}

}  // namespace
