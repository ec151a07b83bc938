// Walkers: entry, turning, movement, the cells they step on, collisions, removal and
// chains. Directions stay 0..3 (turns wrap with a floored modulo), every draw loop is
// bounded, and every walk along chain links stops after as many steps as there are
// objects (a longer walk is a ring).
#include <algorithm>
#include <vector>

#include "minigame/MiniGameBoard.h"

namespace {

// Caps the draws for one decision. After this many misses a search in fixed order decides, so a
// surrounded walker or a blocked side cannot keep a draw loop running.
constexpr int kMaxRedraws = 16;
enum : int32_t { RULE_A, RULE_B, RULE_C, RULE_D };
// Indexed by kind. Kinds 0 and 1 try a fixed side first, 2 and 4 a drawn side, and 3, 5 and 6 draw
// among the directions themselves.
constexpr int32_t kRule[7] = {RULE_A, RULE_B, RULE_C, RULE_D, RULE_C, RULE_D, RULE_D};

// Kinds that stop and wait at a wall instead of turning at once. They also stop on open ground
// when nPause runs out.
bool Pauses(int32_t kind) { return kind == 3 || kind == 6; }
bool OnBoardCell(const MGOBJECT& w) {
    return w.OnCell() && w.cx >= 0 && w.cx < CMiniGameBoard::kCols && w.cy >= 0 && w.cy < CMiniGameBoard::kRows;
}

}  // namespace

bool CMiniGameBoard::Free(int32_t cx, int32_t cy, int32_t dir) const {
    // Value 240 is passable here, though UpdateWalker raises no event on it and Entry refuses it.
    // The mask keeps the table index within 0..3.
    return Cell(cx + kDx[dir & 3], cy + kDy[dir & 3]) <= 240;
}

void CMiniGameBoard::Move(MGOBJECT& w, int32_t dx, int32_t dy) {
    // The field wraps at 13 by 9 cells of 48 pixels. A C++ remainder keeps its sign, so a walker
    // entering at x = -48 stays negative until it crosses zero, and the division truncates: at x =
    // -47 cx is already 0.
    w.x = (w.x + dx) % 624;
    w.y = (w.y + dy) % 432;
    w.cx = w.x / 48;
    w.cy = w.y / 48;
}

MGOBJECT* CMiniGameBoard::AddWalker(int32_t kind, int32_t cx, int32_t cy, int32_t dir) {
    MGOBJECT* w = Add(MGO_WALKER);
    if (!w) return nullptr;
    w->nKind = std::clamp(kind, 0, 6);
    w->cx = cx;
    w->cy = cy;
    w->x = 48 * cx;
    w->y = 48 * cy;
    // The position has to be set first, because SetDirection ignores a walker that is between
    // cells.
    SetDirection(*w, dir);
    return w;
}

void CMiniGameBoard::Entry() {
    if (m_nTick < m_nNextEntry || m_nWalkers >= m_nLimit) return;
    if (m_Objects.size() >= kMaxObjects) return;  // no room: a later tick brings it
    int32_t kind = -1;
    // The lowest kind whose flag is clear enters first. A kind is drawn only when all seven flags
    // are set; a draw of 0.5 then gives kind 1.
    for (int32_t k = 0; k < 7 && kind < 0; ++k)
        if (!m_bPresent[k]) kind = k;
    const bool bMark = kind >= 0;
    if (!bMark) kind = int32_t(3 * Draw());

    // p = 1 + trunc(n r): 1..12 along the top and bottom, 1..8 along the sides.
    auto posCount = [](int32_t side) { return side == 0 || side == 2 ? 11 : 7; };
    auto inner = [this](int32_t side, int32_t p) {
        switch (side) {
        case 0: return Cell(p, 0);
        case 1: return Cell(0, p);
        case 2: return Cell(p, kRows - 1);
        default: return Cell(kCols - 1, p);
        }
    };
    // The last position number is refused on every side, not only on the side where it was used.
    auto allowed = [&](int32_t side, int32_t p) { return p != m_nLastPos && inner(side, p) <= 239; };

    int32_t side = -1;
    for (int i = 0; i < kMaxRedraws && side < 0; ++i) {
        const int32_t s = int32_t(4 * Draw());
        if (s <= 3 && s != m_nLastSide) side = s;
    }
    if (side < 0) side = (m_nLastSide + 1) & 3;
    int32_t pos = -1;
    for (int i = 0; i < kMaxRedraws && pos < 0; ++i) {
        const int32_t p = 1 + int32_t(posCount(side) * Draw());
        if (allowed(side, p)) pos = p;
    }
    // Dead ends: the drawn side in order, then the other sides; none: no entry now.
    for (int32_t turn = 0; turn < 4 && pos < 0; ++turn) {
        const int32_t s = (side + turn) & 3;
        if (turn > 0 && s == m_nLastSide) continue;
        for (int32_t p = 1; p <= posCount(s) + 1 && pos < 0; ++p)
            if (allowed(s, p)) {
                side = s;
                pos = p;
            }
    }
    if (pos < 0) return;

    // Indexed by side: top, left, bottom, right. The walker starts one cell outside the field and
    // faces inwards.
    static constexpr int32_t kFacing[4] = {MGD_DOWN, MGD_RIGHT, MGD_UP, MGD_LEFT};
    int32_t cx, cy;
    switch (side) {
    case 0: cx = pos, cy = -1; break;
    case 1: cx = -1, cy = pos; break;
    case 2: cx = pos, cy = kRows; break;
    default: cx = kCols, cy = pos; break;
    }
    MGOBJECT* w = AddWalker(kind, cx, cy, kFacing[side]);
    // The timer, the last side and the last position change only once the walker exists, so a
    // failed attempt is simply repeated on a later tick.
    if (!w) return;
    if (bMark) m_bPresent[kind] = 1;
    m_nLastSide = side;
    m_nLastPos = pos;
    w->nHurry = 15;
    m_nNextEntry = m_nTick + 240;
    ++m_nWalkers;
    m_bSound[MGS_ENTRY] = 1;
}

// Takes effect only on a cell. Any dir outside 0..3 means stop, and nDir then keeps its old value,
// which FormChains uses to find the cell in front of a standing walker. The speed set here is
// always single; a boosted walker needs its triple speed written afterwards.
void CMiniGameBoard::SetDirection(MGOBJECT& w, int32_t dir) {
    if (!w.OnCell()) return;
    if (dir >= 0 && dir <= 3) {
        w.nDir = dir;
        w.vx = kDx[dir];
        w.vy = kDy[dir];
        w.bStopped = 0;
        // While walking, nPause counts cells: UpdateWalker lowers it once on a cell without an
        // event, and the walker then moves off. A drawn 1 gives 4 such cells.
        if (Pauses(w.nKind)) w.nPause = 3 + DrawInt(3, 2);
    } else {
        w.bStopped = 1;
        w.vx = w.vy = 0;
        w.nPause = 0;
        w.nDelay = 6;
        // While standing, the same counter drops on every update once nDelay has run out, hence
        // the factor 60: a drawn 1 gives 240 updates.
        if (Pauses(w.nKind)) w.nPause = (3 + DrawInt(3, 2)) * 60;
    }
}

// Chooses a direction by rule and hands it to SetDirection. A chain's head tries the other side
// before reversing, since its followers stand behind it; reversing remains its last way out before
// stopping.
void CMiniGameBoard::TurnDirection(MGOBJECT& w, int32_t rule) {
    const int32_t a = w.nDir & 3;
    const bool head = w.bHead != 0;
    int32_t dir;
    switch (rule) {
    case RULE_A: dir = Free(w.cx, w.cy, Right(a)) ? Right(a) : head ? Left(a) : Reverse(a); break;
    case RULE_B: dir = Free(w.cx, w.cy, Left(a)) ? Left(a) : head ? Right(a) : Reverse(a); break;
    case RULE_C: {
        // Truncation goes towards zero: a draw of 0.7 gives -1.4, so -1 and right first; a draw of
        // 0.3 gives -0.6, so 0 and left first.
        const int32_t t = int32_t(-2 * Draw());
        const int32_t first = t == -1 ? Right(a) : Left(a);
        const int32_t other = t == -1 ? Left(a) : Right(a);
        dir = Free(w.cx, w.cy, first) ? first : other;
        break;
    }
    default: {
        // Adding 3 under the mask is the same as subtracting 1, so for a head a drawn 0, 1 or 2
        // means one step back in the direction order, straight on, or one step forward.
        auto draw = [&] { return head ? (a + DrawInt(3, 2) + 3) & 3 : int32_t(4 * Draw()) & 3; };
        dir = -1;
        for (int i = 0; i < kMaxRedraws && dir < 0; ++i) {
            const int32_t d = draw();
            if (Free(w.cx, w.cy, d)) dir = d;
        }
        // The draws missed: the candidates in a fixed order, then the dead end.
        const int32_t order[4] = {head ? Right(a) : 0, head ? a : 1, head ? Left(a) : 2, 3};
        // A head has three candidates here, because its way back is tried separately below; a
        // walker without that role tries all four directions.
        for (int i = 0; i < (head ? 3 : 4) && dir < 0; ++i)
            if (Free(w.cx, w.cy, order[i])) dir = order[i];
        if (dir < 0) dir = head && Free(w.cx, w.cy, Reverse(a)) ? Reverse(a) : MGD_STOP;
        break;
    }
    }
    // The fall-backs of rules A to C are taken unchecked; into a wall they would lead
    // the walker along the ring and off the grid: back the way it came, or stop.
    if (dir != MGD_STOP && !Free(w.cx, w.cy, dir)) dir = Free(w.cx, w.cy, Reverse(a)) ? Reverse(a) : MGD_STOP;
    SetDirection(w, dir);
}

// Turn serves a moving walker that meets a wall, PickWay a standing one whose pause has ended;
// both apply the rule of the kind.
void CMiniGameBoard::Turn(MGOBJECT& w) { TurnDirection(w, kRule[w.nKind % 7]); }

void CMiniGameBoard::PickWay(MGOBJECT& w) { TurnDirection(w, kRule[w.nKind % 7]); }

// The order matters: counters, then the cell's event, then the wall check, then the step. An arrow
// pointing into a wall is thus corrected before the walker moves. Followers never move themselves;
// their head moves them.
void CMiniGameBoard::UpdateWalker(MGOBJECT& w) {
    w.nDelay = std::max(0, w.nDelay - 1);
    w.nHurry = std::max(0, w.nHurry - 1);
    const bool onCell = w.OnCell();
    if (onCell && w.nDelay == 0) {
        const uint8_t c = Cell(w.cx, w.cy);
        if (c != MGC_EMPTY && c <= 239) {
            const bool follower = w.IsFollower();
            CellEvent(w, c);
            // A follower turned by an arrow has to leave its leader, otherwise the next Follow
            // would overwrite its new direction.
            if (follower && w.IsFollower() && c >= MGC_ARROW && c <= MGC_ARROW_LAST) Split(w);
        } else {
            // A boosted head that reaches a cell without an event has no gate there, so Renumber
            // ends the boost and returns it to single speed.
            if (w.bBoost && w.bHead) Renumber(w);
            if (w.nPause > 0 && --w.nPause == 0 && !w.IsFollower()) {
                if (w.bStopped) PickWay(w);
                else SetDirection(w, MGD_STOP);
            }
        }
        if (!w.bRemove && !w.IsFollower() && !w.bStopped && !Free(w.cx, w.cy, w.nDir)) {
            if (Pauses(w.nKind)) SetDirection(w, MGD_STOP);
            else Turn(w);
        }
    }
    if (!w.bStopped && w.nDelay == 0 && !w.IsFollower()) {
        // The delay is lowered before it is tested, so a value d above 0 gives one step every d
        // updates. With d = 3 the counter reads 2, 1, 0 and the third update moves; 0 and 1 both
        // move on every update.
        const int32_t d = w.bBoost || w.nHurry > 0 ? 0 : kMoveDelay[w.nKind % 7];
        if (!w.bMember) {
            Move(w, w.vx, w.vy);
            w.nDelay = d;
        } else if (w.bHead) {
            // The head's own triple step is already in vx and vy; followers get it from this
            // factor. As 3 divides 48, a boosted walker still lands exactly on the next cell.
            const int32_t l = w.bBoost ? 3 : 1;
            // Has to run before the head moves: a single pixel to the left or up already changes
            // the truncated cell that its follower aims for.
            if (onCell) Follow(w);
            Move(w, w.vx, w.vy);
            w.nDelay = d;
            MGOBJECT* f = w.lpFollower;
            for (size_t n = 0; f && n < WalkBound(); ++n, f = f->lpFollower) {
                Move(*f, l * kDx[f->nDir & 3], l * kDy[f->nDir & 3]);
                f->nDelay = d;
            }
        }
    } else if (w.bHead && w.bStopped) {
        // A standing head passes its stop flag down the chain.
        Follow(w);
    }
    if (m_nTick >= w.nNextAnim) {
        w.nFrame = (w.nFrame + 1) % 12;
        w.nNextAnim = m_nTick + 5;
    }
}

void CMiniGameBoard::CellEvent(MGOBJECT& w, uint8_t c) {
    if (c >= MGC_ARROW && c <= MGC_ARROW_LAST) {
        if (MGOBJECT* a = FindOnCell(MGO_ARROW, w.cx, w.cy, true)) a->nLife = 18;
        const int32_t dir = c - MGC_ARROW;
        if (dir == MGD_STOP) {
            SetDirection(w, MGD_STOP);
        } else {
            w.nHurry = 180;
            // Kind 5 walks against the arrow. A stop arrow was handled above, because it has no
            // reverse.
            SetDirection(w, w.nKind == 5 ? Reverse(dir) : dir);
        }
        SetCell(w.cx, w.cy, MGC_EMPTY);
        m_bSound[MGS_ARROW] = 1;
    } else if (c >= MGC_GATE && c <= MGC_GATE_ANY) {
        Gate(w, c);
    } else if (c >= MGC_ITEM && c <= MGC_ITEM + 4) {
        if (MGOBJECT* item = FindOnCell(MGO_ITEM, w.cx, w.cy)) item->bRemove = 1;
        SetCell(w.cx, w.cy, MGC_EMPTY);
        const int32_t value = kItemValue[c - MGC_ITEM];
        m_nScore += value;
        Popup(value, w.cx, w.cy, 0, 0);
        m_bSound[MGS_GATE] = 1;
    }
}

// Only marks the walker; Removal unlinks it later, so the next in line can inherit the boost and
// its own chain position. The walker count drops here, not in Removal.
void CMiniGameBoard::Gate(MGOBJECT& w, uint8_t c) {
    const int32_t k = w.nKind;
    if (c != MGC_GATE + k && c != MGC_GATE_ANY) {
        w.bBoost = 0;
        w.bRemove = 1;
        --m_nWalkers;
        m_nCombo = 2;
        m_nExpected = (k + 1) % 7;
        m_bSound[MGS_LOST] = 1;
        return;
    }
    if (MGOBJECT* g = FindOnCell(MGO_GATE, w.cx, w.cy)) {
        // A counter of 10 or more never runs down. A gate with 3 lets three walkers through and
        // then disappears together with its cell value.
        if (g->nCounter < 10 && --g->nCounter <= 0) {
            g->bRemove = 1;
            SetCell(w.cx, w.cy, MGC_EMPTY);
        }
    }
    w.bBoost = 1;
    w.bRemove = 1;
    --m_nWalkers;
    const int32_t n = w.bMember ? std::max(1, w.nPos) : 1;
    // Kinds passing in ascending order, with 0 after 6, raise the factor up to 7; any other kind
    // starts again at 1. Kinds 2, 3, 4 walking alone after such a restart bring 1000, 2000 and
    // 3000. Third place in a chain at factor 2 brings 3 * 2 * 1000 = 6000.
    if (k != m_nExpected) {
        m_nExpected = k;
        m_nCombo = 1;
    }
    const int32_t points = n * m_nCombo * 1000;
    m_nScore += points;
    Popup(points, w.cx, w.cy, -n, 2 * n);
    m_nExpected = (k + 1) % 7;
    if (m_nCombo < 7) ++m_nCombo;
    m_bSound[MGS_GATE] = 1;
}

void CMiniGameBoard::Collisions() {
    // One entry per cell holds the first walker to claim it. The entry stays after a collision, so
    // a third walker on the same cell is lost too.
    const MGOBJECT* claim[kCols * kRows] = {};
    std::vector<MGOBJECT*> walkers;
    for (const auto& o : m_Objects)
        if (o->nType == MGO_WALKER) walkers.push_back(o.get());
    for (MGOBJECT* w : walkers) {
        const int32_t ox = w->x % 48, oy = w->y % 48;
        // Within 16 pixels of its cell a walker claims that cell, from 32 on the next one, and in
        // between none. At x = 129 the offset is 33 and (129 + 16) / 48 gives column 3.
        const int32_t o = ox + oy;
        int32_t cx, cy;
        if (o <= 16) {
            cx = w->x / 48;
            cy = w->y / 48;
        } else if (o >= 32) {
            cx = (w->x + 16) / 48;
            cy = (w->y + 16) / 48;
        } else {
            continue;
        }
        if (cx < 0 || cx >= kCols || cy < 0 || cy >= kRows) continue;
        const uint8_t c = Cell(cx, cy);
        // Walkers may share cells with these values, since no claim is made on them.
        if (c >= 0x10 && c <= 0x1F) continue;
        const MGOBJECT*& slot = claim[cy * kCols + cx];
        if (slot && slot != w) {
            Lose(*const_cast<MGOBJECT*>(slot));
            Lose(*w);
        } else {
            slot = w;
        }
    }
}

void CMiniGameBoard::Lose(MGOBJECT& w) {
    // A walker already marked has been counted out; without this test m_nWalkers would drop twice.
    if (w.bRemove) return;
    if (w.bMember) TakeOut(w);
    w.bRemove = 1;
    --m_nWalkers;
    m_bSound[MGS_LOST] = 1;
}

void CMiniGameBoard::Removal() {
    std::vector<MGOBJECT*> gone;
    for (const auto& o : m_Objects)
        if (o->bRemove) gone.push_back(o.get());
    // The marked objects are gathered first, so that nothing is deleted while the object list is
    // being walked.
    for (MGOBJECT* o : gone) {
        if (o->nType == MGO_WALKER) {
            m_bPresent[o->nKind % 7] = 0;
            MGOBJECT* f = o->lpFollower;
            // The next walker takes over as head along with the boost. Its nPos stays, so behind a
            // first walker that scored once, the second scores double at the same gate.
            if (o->bHead && f) {
                f->bHead = 1;
                f->lpLeader = nullptr;
                f->bTail = 0;
                f->bBoost = o->bBoost;
                o->lpFollower = nullptr;
                SetDirection(*f, f->nDir);
                if (f->bBoost && !f->bStopped) {
                    // Written after SetDirection, which sets single speed on a cell and does
                    // nothing between cells.
                    f->vx = 3 * kDx[f->nDir & 3];
                    f->vy = 3 * kDy[f->nDir & 3];
                }
            } else if (o->bTail && o->lpLeader && o->lpLeader->bHead) {
                // The tail's leader is the head, so only one walker would remain, and that is no
                // chain.
                Leave(*o->lpLeader);
            } else if (o->bMember) {
                // Any other member still linked is taken out before it goes.
                TakeOut(*o);
            }
            // Clears the links that neighbours still hold to this object before it is deleted.
            Leave(*o);
        }
        Delete(o);
    }
}

// ---- chains ----

void CMiniGameBoard::Leave(MGOBJECT& w) {
    // A neighbour's link is cut only if it points back here, so a link it has since made to
    // another walker survives. The neighbours' head and tail flags are left to the caller.
    if (w.lpLeader && w.lpLeader->lpFollower == &w) w.lpLeader->lpFollower = nullptr;
    if (w.lpFollower && w.lpFollower->lpLeader == &w) w.lpFollower->lpLeader = nullptr;
    w.lpLeader = w.lpFollower = nullptr;
    w.bMember = w.bHead = w.bTail = 0;
    w.nPos = 0;
}

void CMiniGameBoard::MakeTail(MGOBJECT& l) {
    // A head without followers is no chain, so it becomes a single walker.
    if (l.bHead) {
        Leave(l);
        return;
    }
    if (l.lpFollower && l.lpFollower->lpLeader == &l) l.lpFollower->lpLeader = nullptr;
    l.lpFollower = nullptr;
    l.bTail = 1;
}

// Rebuilds flags, back links and positions from h along lpFollower. The forward links must
// therefore be right beforehand, while lpLeader and nPos may be stale.
void CMiniGameBoard::Renumber(MGOBJECT& h) {
    // Read before bBoost is cleared below: a boosted head at position 3 keeps 3 and its followers
    // become 4, 5 and so on; otherwise counting starts at 1.
    int32_t n = h.bBoost ? std::max(1, h.nPos) : 1;
    SetDirection(h, h.bStopped ? MGD_STOP : h.nDir);
    if (h.lpLeader && h.lpLeader->lpFollower == &h) h.lpLeader->lpFollower = nullptr;
    h.lpLeader = nullptr;
    h.bMember = h.bHead = 1;
    h.bTail = 0;
    h.nPos = n;
    h.bBoost = 0;
    MGOBJECT* prev = &h;
    std::vector<const MGOBJECT*> seen{&h};
    for (size_t steps = 0; prev->lpFollower && steps < WalkBound(); ++steps) {
        MGOBJECT* f = prev->lpFollower;
        if (std::find(seen.begin(), seen.end(), f) != seen.end()) {
            prev->lpFollower = nullptr;  // a ring: cut it where it closes
            break;
        }
        seen.push_back(f);
        f->bMember = 1;
        f->bHead = f->bTail = 0;
        f->nPos = ++n;
        f->bBoost = 0;
        f->lpLeader = prev;
        prev = f;
    }
    if (prev == &h) {
        Leave(h);
        return;
    }
    prev->lpFollower = nullptr;
    prev->bTail = 1;
}

// Aims each follower at its leader's cell and passes the stop flag on. Only nDir is set, not the
// speed, as UpdateWalker moves followers by nDir.
void CMiniGameBoard::Follow(MGOBJECT& h) {
    MGOBJECT* l = &h;
    std::vector<const MGOBJECT*> seen{&h};
    for (size_t steps = 0; l->lpFollower && steps < WalkBound(); ++steps) {
        MGOBJECT* f = l->lpFollower;
        if (std::find(seen.begin(), seen.end(), f) != seen.end() || f->lpLeader != l) {
            // The link leads back into the chain: the walker holding it leaves.
            l->lpFollower = nullptr;
            l->bTail = l != &h;
            if (l == &h) Leave(h);
            return;
        }
        seen.push_back(f);
        // Smaller cy is further up. When leader and follower share neither column nor row, the old
        // direction stays.
        if (f->cx == l->cx) f->nDir = l->cy <= f->cy ? MGD_UP : MGD_DOWN;
        else if (f->cy == l->cy) f->nDir = l->cx <= f->cx ? MGD_LEFT : MGD_RIGHT;
        f->bStopped = l->bStopped;
        l = f;
    }
}

// Cuts the chain in front of f. The front part ends at the old leader; f leads the rest, or walks
// alone if nobody follows.
void CMiniGameBoard::Split(MGOBJECT& f) {
    MGOBJECT* l = f.lpLeader;
    if (l) MakeTail(*l);
    f.lpLeader = nullptr;
    if (f.bTail || !f.lpFollower) {
        Leave(f);
    } else {
        Renumber(f);
    }
}

void CMiniGameBoard::TakeOut(MGOBJECT& w) {
    MGOBJECT* q = w.lpFollower;
    MGOBJECT* l = w.lpLeader;
    // The part behind w becomes a chain of its own, or a single walker, before the part in front
    // is closed at l. Both neighbours were read above because the links are cleared on the way.
    if (q && q->lpLeader == &w) {
        q->lpLeader = nullptr;
        w.lpFollower = nullptr;
        if (q->bTail || !q->lpFollower) {
            Leave(*q);
            SetDirection(*q, w.bStopped ? MGD_STOP : q->nDir);
        } else {
            Renumber(*q);
            if (!w.bHead && q->bHead) Follow(*q);
        }
    }
    if (!w.bHead && l) {
        w.lpLeader = nullptr;
        if (l->lpFollower == &w) l->lpFollower = nullptr;
        MakeTail(*l);
    }
    Leave(w);
}

// Tells whether both walkers are already in one chain, by collecting head's followers and climbing
// from's leaders. Linking them in that case would close a ring.
bool CMiniGameBoard::Reaches(MGOBJECT& from, MGOBJECT& head) {
    std::vector<const MGOBJECT*> chain;
    const MGOBJECT* m = &head;
    for (size_t n = 0; m && n < WalkBound(); ++n, m = m->lpFollower) chain.push_back(m);
    const MGOBJECT* p = &from;
    for (size_t n = 0; p && n < WalkBound(); ++n, p = p->lpLeader)
        if (std::find(chain.begin(), chain.end(), p) != chain.end()) return true;
    return p != nullptr;  // longer than the list: a ring already
}

void CMiniGameBoard::FormChains() {
    bool formed = false;
    std::vector<MGOBJECT*> walkers;
    for (const auto& o : m_Objects)
        if (o->nType == MGO_WALKER) walkers.push_back(o.get());
    for (MGOBJECT* s : walkers) {
        // Only a standing walker on the board whose stop delay has run out looks for a chain, and
        // it looks only at the cell it faces.
        if (!OnBoardCell(*s) || s->nDelay != 0 || !s->bStopped || s->bRemove) continue;
        const int32_t fx = s->cx + kDx[s->nDir & 3], fy = s->cy + kDy[s->nDir & 3];
        MGOBJECT* t = nullptr;
        for (MGOBJECT* c : walkers)
            if (c != s && !c->bRemove && c->cx == fx && c->cy == fy) {
                t = c;
                break;
            }
        if (!t || !t->OnCell()) continue;
        // A single walker joins another single one, which becomes head, or a chain's tail. Behind
        // a tail at position 3 it gets 4. Heads and middle members are passed over.
        if (!s->bMember) {
            if (!t->bMember) {
                t->bMember = t->bHead = 1;
                t->bTail = 0;
                t->nPos = 1;
                t->lpLeader = nullptr;
            } else if (!t->bTail) {
                continue;
            }
            t->bTail = 0;
            t->lpFollower = s;
            s->lpLeader = t;
            s->bMember = s->bTail = 1;
            s->bHead = 0;
            s->nPos = t->nPos + 1;
            s->bStopped = 0;
            formed = true;
        } else if (s->bHead) {
            // A head brings its whole chain along, so all positions behind the new leader change
            // and Renumber has to start from the front.
            if (!t->bMember) {
                t->lpFollower = s;
                s->lpLeader = t;
                s->bHead = 0;
                Renumber(*t);
                formed = true;
            } else if (t->bTail && t->lpLeader != s) {
                if (formed || Reaches(*t, *s)) {
                    formed = false;  // the link is undone before it is made
                    continue;
                }
                t->lpFollower = s;
                t->bTail = 0;
                s->lpLeader = t;
                s->bHead = 0;
                MGOBJECT* h = t;
                for (size_t n = 0; h->lpLeader && n < WalkBound(); ++n) h = h->lpLeader;
                Renumber(*h);
                formed = true;
            }
        }
    }
    if (formed) m_bSound[MGS_CHAIN] = 1;
}
