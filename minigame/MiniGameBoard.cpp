// Board, stages, objects, input and the arithmetic of the status. The walkers live
// in MiniGameWalker.cpp.
#include "minigame/MiniGameBoard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ui/events.h"

namespace {

// Indexed by stage number minus one. Each row gives the time in ticks, the value for m_nLimit, the
// walker set and the background sheet. At 60 ticks a second, 10800 is 180 seconds and the last
// row's 18000 is 300.
constexpr MGSTAGE kStages[8] = {
    {10800, 7, 0, "mgStage01.cgf"}, {10800, 7, 1, "mgStage01.cgf"},  {10800, 8, 2, "mgStage02.cgf"},
    {10800, 8, 3, "mgStage01.cgf"}, {10800, 9, 4, "mgStage02.cgf"},  {10800, 9, 5, "mgStage02.cgf"},
    {10800, 10, 6, "mgStage01.cgf"}, {18000, 10, -1, "mgStage01.cgf"},
};

// One layout entry: 'b' block, 'i' item, 'g' gate (n = count), kind, cell.
struct Place {
    char what;
    // For a gate this holds the count, not a kind. Setup passes it as PlaceGate's count and leaves
    // the kind at its default 7, so layout gates take every walker.
    int8_t kind;
    int8_t x, y;
};

#define B(k, x, y) {'b', k, x, y}
#define I(k, x, y) {'i', k, x, y}
#define G(n, x, y) {'g', n, x, y}

// Indexed like kStages. Setup ignores the result of each placement, so an entry put on a cell that
// an earlier entry took would be dropped silently.
const std::vector<Place> kLayouts[8] = {
    {B(3, 4, 7), B(3, 8, 7), B(6, 4, 2), B(6, 8, 2), B(1, 2, 3), B(1, 2, 5), B(2, 10, 3), B(2, 10, 5), I(1, 5, 7),
     I(2, 7, 7), G(7, 6, 4)},
    {B(6, 1, 0), B(6, 3, 0), B(6, 5, 0), B(6, 7, 0), B(6, 9, 0), B(6, 11, 0), B(3, 2, 8), B(3, 6, 8), B(3, 10, 8),
     B(1, 2, 0), B(1, 6, 0), B(1, 10, 0), B(2, 1, 1), B(2, 3, 1), B(2, 5, 1), B(2, 7, 1), B(2, 9, 1), B(2, 11, 1),
     I(3, 2, 7), I(4, 6, 7), I(0, 10, 7), G(3, 2, 1), G(3, 6, 1), G(3, 10, 1)},
    {B(5, 0, 0), B(5, 12, 0), B(5, 0, 8), B(5, 12, 8), B(4, 2, 1), B(4, 2, 7), B(4, 10, 1), B(4, 10, 7), B(0, 1, 2),
     B(0, 1, 6), B(0, 11, 2), B(0, 11, 6), I(1, 6, 2), I(2, 2, 4), I(3, 10, 4), I(4, 6, 6), G(4, 2, 2), G(4, 2, 6),
     G(4, 10, 2), G(4, 10, 6)},
    {B(6, 2, 2), B(6, 2, 3), B(6, 2, 4), B(6, 2, 5), B(6, 2, 6), B(6, 3, 2), B(6, 3, 6), B(6, 4, 2), B(6, 4, 6),
     B(6, 8, 2), B(6, 8, 6), B(6, 9, 2), B(6, 9, 6), B(6, 10, 2), B(6, 10, 3), B(6, 10, 4), B(6, 10, 5), B(6, 10, 6),
     B(3, 5, 2), B(3, 5, 6), B(3, 7, 2), B(3, 7, 6), B(2, 6, 4), B(1, 5, 4), B(1, 7, 4), I(0, 3, 3), I(2, 3, 5),
     I(4, 9, 3), I(1, 9, 5), G(7, 4, 4), G(7, 8, 4)},
    {I(0, 6, 2), I(1, 5, 3), I(2, 5, 4), I(3, 7, 3), I(4, 7, 4), G(1, 3, 3), G(1, 3, 6), G(1, 4, 3), G(1, 4, 4),
     G(1, 4, 5), G(1, 4, 6), G(1, 5, 2), G(1, 5, 5), G(1, 6, 1), G(1, 6, 4), G(1, 7, 2), G(1, 7, 5), G(1, 8, 3),
     G(1, 8, 4), G(1, 8, 5), G(1, 8, 6), G(1, 9, 3), G(1, 9, 6), G(7, 6, 3)},
    {B(5, 1, 1), B(5, 11, 7), B(0, 3, 2), B(0, 3, 6), B(0, 9, 2), B(0, 9, 6), B(4, 3, 3), B(4, 3, 4), B(4, 3, 5),
     B(4, 4, 2), B(4, 4, 6), B(4, 5, 2), B(4, 5, 6), B(4, 6, 6), B(4, 7, 2), B(4, 7, 6), B(4, 8, 2), B(4, 8, 6),
     B(4, 9, 3), B(4, 9, 4), B(4, 9, 5), I(0, 4, 3), I(0, 4, 4), I(0, 4, 5), I(1, 5, 3), I(1, 5, 4), I(1, 5, 5),
     I(2, 6, 2), I(2, 6, 3), I(2, 6, 5), I(3, 7, 3), I(3, 7, 4), I(3, 7, 5), I(4, 8, 3), I(4, 8, 4), I(4, 8, 5),
     G(3, 1, 7), G(3, 11, 1), G(7, 6, 4)},
    {B(6, 2, 6), B(6, 10, 2), B(3, 0, 8), B(3, 1, 1), B(3, 11, 7), B(3, 12, 0), B(2, 5, 3), B(2, 7, 5), B(1, 5, 5),
     B(1, 7, 3), I(2, 4, 4), I(1, 6, 2), I(0, 6, 4), I(3, 6, 6), I(4, 8, 4), G(7, 5, 4), G(7, 6, 3), G(7, 6, 5),
     G(7, 7, 4)},
    {B(3, 0, 0), B(3, 0, 8), B(3, 12, 0), B(3, 12, 8), B(6, 0, 1), B(6, 0, 7), B(6, 1, 0), B(6, 1, 8), B(6, 11, 0),
     B(6, 11, 8), B(6, 12, 1), B(6, 12, 7), B(2, 5, 3), B(1, 7, 5), I(0, 2, 6), I(2, 6, 4), I(3, 10, 2), G(10, 2, 2),
     G(10, 10, 6)},
};

#undef B
#undef I
#undef G

// Sort key of the draw list, lowest first, separate from the type codes that set the update order.
// Walkers fall to the default 4, which puts them after items and before blocks.
int32_t Layer(int32_t type) {
    switch (type) {
    case MGO_HELD: return 8;
    case MGO_CURSOR: return 7;
    case MGO_POPUP: return 6;
    case MGO_ARROW: return 2;
    case MGO_BLOCK: return 5;
    case MGO_ITEM: return 3;
    case MGO_GATE: return 1;
    default: return 4;
    }
}

}  // namespace

CMiniGameBoard::CMiniGameBoard(DrawSource draw) : m_Draw(std::move(draw)) {
    m_Objects.reserve(kMaxObjects);
    m_DrawList.reserve(kMaxObjects);
    // The grid's zero initialiser would read as empty cells up to its edge; Clear is what gives a
    // new board its wall ring.
    Clear();
}

CMiniGameBoard::~CMiniGameBoard() = default;

const MGSTAGE& CMiniGameBoard::Stage(int32_t nStage) { return kStages[ValidStage(nStage) - 1]; }

// Keeps the index into kStages and kLayouts within 0..7, whatever number the caller passes.
int32_t CMiniGameBoard::ValidStage(int32_t nStage) { return nStage >= 1 && nStage <= 8 ? nStage : 1; }

// Works without a source, as a constant 0.0. The clamp admits exactly 1.0, which is why DrawInt
// needs its cap.
double CMiniGameBoard::Draw() {
    const double r = m_Draw ? m_Draw() : 0.0;
    return std::clamp(r, 0.0, 1.0);
}

// With n = 7 and cap = 6, a draw of 0.5 gives 3, while a draw of 1.0 gives 7 and is capped to 6.
int32_t CMiniGameBoard::DrawInt(int32_t n, int32_t cap) { return std::min(int32_t(n * Draw()), cap); }

// Destroys the objects, so pointers to them kept elsewhere go stale. m_nStage and m_nSet keep
// their values until Setup assigns them.
void CMiniGameBoard::Clear() {
    m_Objects.clear();
    m_DrawList.clear();
    m_lpHeld = m_lpCursor = nullptr;
    // Fills the grid with walls first; the loop then opens the 13 by 9 inner cells, leaving the
    // one-cell ring as MGC_WALL.
    std::memset(m_Grid, 0xFF, sizeof m_Grid);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) m_Grid[(y + 1) * kGridW + x + 1] = MGC_EMPTY;
    m_nTick = 0;
    m_nTime = 10800;
    m_nScore = 0;
    m_bHolding = 0;
    m_nPtX = m_nPtY = 0;
    m_nExpected = 0;
    m_nCombo = 1;
    m_nLimit = 7;
    m_nWalkers = 0;
    m_nNextEntry = m_nLastPos = m_nLastSide = 0;
    std::fill(std::begin(m_bPresent), std::end(m_bPresent), 0);
    std::fill(std::begin(m_bSound), std::end(m_bSound), 0);
}

void CMiniGameBoard::Setup(int32_t nStage) {
    Clear();
    // Must follow Clear, which drops the objects and the cursor pointer.
    m_lpCursor = Add(MGO_CURSOR);
    m_nStage = ValidStage(nStage);
    const MGSTAGE& s = Stage(m_nStage);
    m_nTime = s.nTime;
    m_nLimit = s.nLimit;
    // A draw is consumed here just for a stage whose set is negative, so scripted draws line up
    // differently for the free game than for the others.
    m_nSet = s.nSet >= 0 ? s.nSet : DrawInt(7, 6);
    for (const Place& p : kLayouts[m_nStage - 1]) {
        if (p.what == 'b') PlaceBlock(p.x, p.y, p.kind);
        if (p.what == 'i') PlaceItem(p.x, p.y, p.kind);
        if (p.what == 'g') PlaceGate(p.x, p.y, p.kind);
    }
}

// The +1 offsets make room for the ring: (-1, -1) is index 0 and (13, 9) is 10 * 15 + 14 = 164,
// the last of 165 bytes.
uint8_t CMiniGameBoard::Cell(int32_t x, int32_t y) const {
    if (x < -1 || x > kCols || y < -1 || y > kRows) return MGC_WALL;
    return m_Grid[(y + 1) * kGridW + x + 1];
}

void CMiniGameBoard::SetCell(int32_t x, int32_t y, uint8_t code) {
    if (x < 0 || x >= kCols || y < 0 || y >= kRows) return;  // the ring stays a wall
    m_Grid[(y + 1) * kGridW + x + 1] = code;
}

// The list stays sorted by type code, so updates run from the held arrow to the walkers; nType
// must not change after insertion. Each object has its own allocation, so pointers to it survive
// later insertions.
MGOBJECT* CMiniGameBoard::Add(int32_t nType) {
    if (m_Objects.size() >= kMaxObjects) return nullptr;
    auto o = std::make_unique<MGOBJECT>();
    o->nType = nType;
    o->nLayer = Layer(nType);
    MGOBJECT* raw = o.get();
    // After every object of the same code: equal codes keep their order of arrival.
    auto at = std::upper_bound(m_Objects.begin(), m_Objects.end(), nType,
                               [](int32_t t, const std::unique_ptr<MGOBJECT>& e) { return t < e->nType; });
    m_Objects.insert(at, std::move(o));
    return raw;
}

// Clears the board's own pointers and the draw list entry before the object is freed. It touches
// neither the grid nor the follower and leader links of other walkers; the caller has to settle
// those.
void CMiniGameBoard::Delete(MGOBJECT* o) {
    if (o == m_lpHeld) m_lpHeld = nullptr;
    if (o == m_lpCursor) m_lpCursor = nullptr;
    std::erase_if(m_DrawList, [o](const MGOBJECT* e) { return e == o; });
    std::erase_if(m_Objects, [o](const std::unique_ptr<MGOBJECT>& e) { return e.get() == o; });
}

namespace {
// Shared by the three placers. The checks and Add come before any write to the grid, so a refused
// placement or a full list leaves the cell as it was. Cell (3, 2) puts the object at pixel (144,
// 96).
MGOBJECT* PlaceAt(CMiniGameBoard& b, int32_t type, int32_t x, int32_t y, int32_t kind, uint8_t code) {
    if (x < 0 || x >= CMiniGameBoard::kCols || y < 0 || y >= CMiniGameBoard::kRows) return nullptr;
    if (b.Cell(x, y) != MGC_EMPTY) return nullptr;
    MGOBJECT* o = b.Add(type);
    if (!o) return nullptr;
    o->nKind = kind;
    o->cx = x;
    o->cy = y;
    o->x = 48 * x;
    o->y = 48 * y;
    b.SetCell(x, y, code);
    return o;
}
}  // namespace

bool CMiniGameBoard::PlaceBlock(int32_t x, int32_t y, int32_t kind) {
    // The clamp bounds just the grid code, keeping blocks at 0xF1..0xFA, clear of the wall's 0xFF.
    // The object keeps the kind as given.
    return PlaceAt(*this, MGO_BLOCK, x, y, kind, uint8_t(MGC_BLOCK + std::clamp(kind, 0, 9))) != nullptr;
}

bool CMiniGameBoard::PlaceItem(int32_t x, int32_t y, int32_t kind) {
    return PlaceAt(*this, MGO_ITEM, x, y, kind, uint8_t(MGC_ITEM + std::clamp(kind, 0, 4))) != nullptr;
}

bool CMiniGameBoard::PlaceGate(int32_t x, int32_t y, int32_t count, int32_t kind) {
    MGOBJECT* g = PlaceAt(*this, MGO_GATE, x, y, kind, uint8_t(MGC_GATE + std::clamp(kind, 0, 7)));
    if (g) g->nCounter = count;
    return g != nullptr;
}

// Returns the earliest added match, since equal types keep their order of arrival. Objects already
// marked for removal are passed over.
MGOBJECT* CMiniGameBoard::FindOnCell(int32_t nType, int32_t cx, int32_t cy, bool bAliveArrow) const {
    for (const auto& o : m_Objects) {
        if (o->nType != nType || o->cx != cx || o->cy != cy || o->bRemove) continue;
        // A taken arrow fading out is no longer the cell's arrow.
        if (bAliveArrow && o->nLife >= 0) continue;
        return o.get();
    }
    return nullptr;
}

// Marked objects don't count, so a gate stops holding up EndState as soon as bRemove is set,
// before it leaves the list.
int32_t CMiniGameBoard::Count(int32_t nType) const {
    return int32_t(std::count_if(m_Objects.begin(), m_Objects.end(),
                                 [nType](const auto& o) { return o->nType == nType && !o->bRemove; }));
}

// ---- input ----

bool CMiniGameBoard::Lay(int32_t cx, int32_t cy, int32_t dir) {
    // Reading before the bounds test is harmless, because Cell answers MGC_WALL outside the grid.
    const uint8_t c = Cell(cx, cy);
    if (cx < 0 || cx >= kCols || cy < 0 || cy >= kRows || c > MGC_ARROW_LAST) return false;
    // An arrow already on the cell is turned in place. One that is fading out isn't reused, so a
    // new arrow can share its cell until it goes.
    MGOBJECT* a = c != MGC_EMPTY ? FindOnCell(MGO_ARROW, cx, cy, true) : nullptr;
    if (!a) {
        a = Add(MGO_ARROW);
        if (!a) return false;  // the list is full: the cell stays as it was
        a->cx = cx;
        a->cy = cy;
        a->x = 48 * cx;
        a->y = 48 * cy;
    }
    a->nKind = dir;
    SetCell(cx, cy, uint8_t(MGC_ARROW + dir));
    return true;
}

void CMiniGameBoard::LButtonUp(int32_t x, int32_t y) {
    // Placing takes two clicks: the first picks an arrow from the toolbar, the second lays it on
    // the board.
    if (!m_bHolding) {
        if (y < 0 || y > 31 || x < 8 || x > 177) return;
        static constexpr int32_t kToolbar[5] = {MGD_UP, MGD_DOWN, MGD_LEFT, MGD_RIGHT, MGD_STOP};
        MGOBJECT* h = Add(MGO_HELD);
        if (!h) return;
        // Five buttons of 34 pixels cover x 8..177. A click at x = 80 gives 72 / 34 = 2, which is
        // MGD_LEFT; the toolbar order differs from the direction codes, hence the table.
        h->nKind = kToolbar[(x - 8) / 34];
        h->x = x - 16 - kBoardX;
        h->y = y - 16 - kBoardY;
        m_lpHeld = h;
        m_bHolding = 1;
        return;
    }
    // A click off the board leaves the arrow in hand.
    if (!OverBoard(x, y)) return;
    // Read before Delete, which frees the object and nulls m_lpHeld.
    const int32_t dir = m_lpHeld ? m_lpHeld->nKind : MGD_UP;
    if (m_lpHeld) Delete(m_lpHeld);
    // Holding ends even when Lay refuses the cell, so a click on a block or gate uses up the held
    // arrow.
    m_bHolding = 0;
    Lay((x - kBoardX) / 48, (y - kBoardY) / 48, dir);
}

void CMiniGameBoard::RButtonUp(int32_t x, int32_t y) {
    // While an arrow is held, a right click anywhere just drops it and leaves the board alone.
    if (m_bHolding) {
        if (m_lpHeld) Delete(m_lpHeld);
        m_bHolding = 0;
        return;
    }
    if (!OverBoard(x, y)) return;
    const int32_t cx = (x - kBoardX) / 48, cy = (y - kBoardY) / 48;
    const uint8_t c = Cell(cx, cy);
    if (c < MGC_ARROW || c > MGC_ARROW_LAST) return;
    if (MGOBJECT* a = FindOnCell(MGO_ARROW, cx, cy, true)) Delete(a);
    SetCell(cx, cy, MGC_EMPTY);
}

void CMiniGameBoard::KeyUp(uint32_t vk, int32_t x, int32_t y) {
    int32_t dir;
    switch (vk) {
    case platform::ui::kVkUp: dir = MGD_UP; break;
    case platform::ui::kVkDown: dir = MGD_DOWN; break;
    case platform::ui::kVkLeft: dir = MGD_LEFT; break;
    case platform::ui::kVkRight: dir = MGD_RIGHT; break;
    case platform::ui::kVkReturn:
    case platform::ui::kVkSpace: dir = MGD_STOP; break;
    default: return;
    }
    // Has to precede the division, which truncates toward zero: x = 3 would give -5 / 48 = 0 and
    // pass for column 0.
    if (!OverBoard(x, y)) return;
    const int32_t cx = (x - kBoardX) / 48, cy = (y - kBoardY) / 48;
    // Pressing the key for the direction already there removes the arrow; a different direction
    // goes on to Lay and turns it.
    if (Cell(cx, cy) == MGC_ARROW + dir) {
        if (MGOBJECT* a = FindOnCell(MGO_ARROW, cx, cy, true)) Delete(a);
        SetCell(cx, cy, MGC_EMPTY);
        return;
    }
    Lay(cx, cy, dir);
}

// ---- the tick ----

void CMiniGameBoard::UpdateObject(MGOBJECT& o) {
    switch (o.nType) {
    case MGO_HELD:
        o.x = m_nPtX - 16 - kBoardX;
        o.y = m_nPtY - 16 - kBoardY;
        break;
    case MGO_CURSOR:
        // With the pointer off the board, the cursor stays on its last cell.
        if (OverBoard(m_nPtX, m_nPtY)) {
            o.cx = (m_nPtX - kBoardX) / 48;
            o.cy = (m_nPtY - kBoardY) / 48;
            o.x = 48 * o.cx;
            o.y = 48 * o.cy;
        }
        break;
    case MGO_POPUP:
        // Acts on every second tick. Starting from life 60, the life drops below zero on the 61st
        // step, so a pop-up is marked for removal after 122 ticks.
        if (--o.nStep <= 0) {
            o.nStep = 2;
            if (--o.nLife < 0) o.bRemove = 1;
            ++o.nDrift;
            ++o.nRise;
        }
        break;
    case MGO_ARROW:
        // A laid arrow has life -1 and isn't counted down; a positive life runs to 0 and marks the
        // arrow.
        if (o.nLife > 0 && --o.nLife == 0) o.bRemove = 1;
        break;
    case MGO_WALKER: UpdateWalker(o); break;
    default: break;
    }
}

void CMiniGameBoard::TickBegin(int32_t ptX, int32_t ptY) {
    m_nTime = std::max(0, m_nTime - 1);
    ++m_nTick;
    // Stored before Refresh, which places the held arrow and the cursor from these values.
    m_nPtX = ptX;
    m_nPtY = ptY;
    Entry();
    FormChains();
    Refresh();
}

void CMiniGameBoard::Refresh() {
    // Objects added during the pass (pop-ups) wait for the next tick.
    std::vector<MGOBJECT*> order;
    order.reserve(m_Objects.size());
    for (const auto& o : m_Objects) order.push_back(o.get());
    // The copied list holds raw pointers, so an update must mark an object with bRemove rather
    // than delete it.
    for (MGOBJECT* o : order) UpdateObject(*o);
    m_DrawList.clear();
    // Rebuilt after the updates, so a pop-up added during the pass is already listed, though it
    // first moves on the next tick.
    for (const auto& o : m_Objects) m_DrawList.push_back(o.get());
    // The sort has to be stable to keep objects of one layer in list order from tick to tick.
    std::stable_sort(m_DrawList.begin(), m_DrawList.end(),
                     [](const MGOBJECT* a, const MGOBJECT* b) { return a->nLayer < b->nLayer; });
}

int32_t CMiniGameBoard::TickEnd() {
    Collisions();
    Removal();
    // Picked last, so a request raised by the collisions can sound in the same tick.
    return PickSound();
}

// Hands out one request per call, lowest code first, and leaves the others set. With chain and
// gate both requested, this call returns 1 and the next returns 3, unless a lower one comes in
// between. Repeated requests for one sound merge.
int32_t CMiniGameBoard::PickSound() {
    for (int32_t i = 0; i < MGS_COUNT; ++i)
        if (m_bSound[i]) {
            m_bSound[i] = 0;
            return i;
        }
    return -1;
}

int32_t CMiniGameBoard::EndState() const {
    // Time is tested first: if the last gate goes on the tick that the clock reaches 0, the result
    // is time over.
    if (m_nTime <= 0) return 2;
    return Count(MGO_GATE) == 0 ? 1 : 0;
}

void CMiniGameBoard::Popup(int32_t value, int32_t cx, int32_t cy, int32_t ox, int32_t oy) {
    MGOBJECT* p = Add(MGO_POPUP);
    if (!p) return;  // a full list drops the pop-up, the points count all the same
    // The clamp to seven digits makes the text and its terminator fit the eight bytes of szText.
    std::snprintf(p->szText, sizeof p->szText, "%ld", long(std::clamp(value, 0, 9999999)));
    const int32_t len = int32_t(std::strlen(p->szText));
    p->cx = cx;
    p->cy = cy;
    // Centres the text on the 48-pixel cell at 12 pixels a digit: "1000" in column 2 starts at 96
    // - 24 + 24 = 96, plus ox.
    p->x = cx * 48 + ox - (len * 12) / 2 + 24;
    p->y = cy * 48 + oy;
    p->nLife = 60;
    p->nStep = 2;
}

// ---- arithmetic ----

uint32_t KRMiniGameNextTick(uint32_t now, int32_t& phase) {
    // Three ticks add up to 46 ms. The phase must start within 0..2, and a sum past the 32-bit
    // range wraps.
    const uint32_t next = now + (phase == 0 ? 16u : 15u);
    phase = (phase + 1) % 3;
    return next;
}

int32_t KRMiniGameTimeBonus(int32_t t) {
    if (t < 0) t = 0;
    // 90 ticks give 1 * 1000 + 50 * 10 = 1500. The fraction peaks at 59 * 5 / 3 = 98, or 980
    // points, so it can't reach the next full second.
    return (t / 60) * 1000 + ((t % 60) * 5 / 3) * 10;
}

void KRMiniGameTimeDigits(int32_t t, int32_t (&col)[5]) {
    if (t < 0) t = 0;
    const int32_t s = t / 60;
    if (s >= 100) {
        // From 1000 seconds up, the thousands digit is dropped.
        col[0] = (s % 1000) / 100;
        col[1] = (s / 10) % 10;
    } else {
        col[0] = 10;
        col[1] = s < 10 ? 10 : s / 10;
    }
    col[2] = s % 10;
    col[3] = (t % 60) / 6;
    int32_t h = ((t % 60) * 5 / 3) % 10;
    // Truncating n * 5 / 3 yields just the last digits 0, 1, 3, 5, 6 and 8. Raising 1, 3 and 8 on
    // ticks with bit 1 set brings in 2, 4 and 9 too. At t = 95 the remainder 35 gives 58, and the
    // 8 is shown as 9.
    if ((h == 1 || h == 3 || h == 8) && (t & 2)) ++h;
    col[4] = h;
}

int32_t KRMiniGameScoreDigits(int32_t score, int32_t (&x)[7], int32_t (&col)[7]) {
    score = std::clamp(score, 0, 9999999);
    char text[8];
    const int32_t n = std::snprintf(text, sizeof text, "%ld", long(score));
    for (int32_t i = 0; i < n; ++i) {
        // A score of 250 puts its digits at x 566, 581 and 596; a score of 0 still draws one
        // digit.
        x[i] = 596 - 15 * (n - 1 - i);
        col[i] = text[i] - '0';
    }
    return n;
}

int32_t KRMiniGameDrop(int32_t k) {
    k = std::clamp(k, 0, 29);
    // Runs from 4 at k = 0 to 961 at k = 29.
    return (k + 2) * (k + 2);
}

MGBANNERDROP KRMiniGameBannerDrop(int32_t y0, int32_t height, int32_t screenHeight) {
    // 29 stands for either index when no table entry moves the banner that far.
    MGBANNERDROP d{29, 29};
    for (int32_t k = 0; k < 30; ++k)
        if (y0 + height - KRMiniGameDrop(k) <= 0) {
            d.nIn = k;
            break;
        }
    for (int32_t k = 0; k < 30; ++k)
        if (y0 + KRMiniGameDrop(k) > screenHeight) {
            d.nOut = k;
            break;
        }
    return d;
}
