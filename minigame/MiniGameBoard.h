// The mini-game's rules without pictures or sound devices: the grid, the stage table
// and layouts, the objects, the player's input, the walkers and their chains, the
// score and the sound requests. The play screen draws what this holds and feeds it
// ticks; tests drive it directly with scripted draws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Grid codes.
inline constexpr int32_t MGC_EMPTY = 0;
inline constexpr int32_t MGC_ARROW = 1;  // + direction (0 up, 1 left, 2 down, 3 right, 4 stop)
inline constexpr int32_t MGC_ARROW_LAST = 5;
inline constexpr int32_t MGC_GATE = 0x11;  // + kind; kind 7 takes every walker
inline constexpr int32_t MGC_GATE_ANY = 0x18;
inline constexpr int32_t MGC_ITEM = 0x21;   // + kind 0..4
inline constexpr int32_t MGC_BLOCK = 0xF1;  // + kind 0..9
inline constexpr int32_t MGC_WALL = 0xFF;

// Object type codes: the update order.
enum : int32_t {
    MGO_HELD = 4097,
    MGO_CURSOR = 4098,
    MGO_POPUP = 4099,
    MGO_ARROW = 16385,
    MGO_BLOCK = 16386,
    MGO_ITEM = 16387,
    MGO_GATE = 16388,
    MGO_WALKER = 32768,
};

inline constexpr int32_t MGD_UP = 0, MGD_LEFT = 1, MGD_DOWN = 2, MGD_RIGHT = 3, MGD_STOP = 4;

// Sound requests, in the order they are played.
enum : int32_t { MGS_ENTRY = 0, MGS_CHAIN = 1, MGS_ARROW = 2, MGS_GATE = 3, MGS_LOST = 4, MGS_COUNT = 5 };

struct MGOBJECT {
    int32_t nType = 0;
    int32_t bRemove = 0;
    int32_t nKind = 0;  // direction for arrows and the held arrow
    int32_t x = 0, y = 0;    // board pixels
    int32_t nLayer = 0;
    int32_t cx = 0, cy = 0;  // cell
    int32_t nLife = -1;      // arrow: ticks left once taken (-1: none); pop-up: life
    int32_t nCounter = 0;    // gate
    char szText[8] = {};     // pop-up
    int32_t nStep = 0, nDrift = 0, nRise = 0;
    // walker
    int32_t nDir = 0, vx = 0, vy = 0;
    int32_t bStopped = 0;
    int32_t nFrame = 0, nNextAnim = 0;
    int32_t nDelay = 0, nHurry = 0, nPause = 0;
    int32_t bBoost = 0;
    int32_t bMember = 0, bHead = 0, bTail = 0, nPos = 0;
    MGOBJECT* lpFollower = nullptr;
    MGOBJECT* lpLeader = nullptr;

    bool OnCell() const { return x % 48 == 0 && y % 48 == 0; }
    bool IsFollower() const { return bMember && !bHead; }
    // The sheet row of the animation frame: 0..6 and back.
    int32_t FrameRow() const { return nFrame <= 6 ? nFrame : 12 - nFrame; }
};

struct MGSTAGE {
    int32_t nTime, nLimit, nSet;  // nSet -1: drawn at random
    const char* lpszBackground;
};

class CMiniGameBoard {
public:
    static constexpr int kCols = 13, kRows = 9;
    static constexpr int kGridW = 15, kGridH = 11;
    // The worst stage with an arrow on every empty cell, its walkers, the held arrow
    // and the pop-ups of a busy tick fit with room to spare.
    static constexpr size_t kMaxObjects = 256;
    static constexpr int kBoardX = 8, kBoardY = 40;

    using DrawSource = std::function<double()>;

    explicit CMiniGameBoard(DrawSource draw);
    ~CMiniGameBoard();
    CMiniGameBoard(const CMiniGameBoard&) = delete;
    CMiniGameBoard& operator=(const CMiniGameBoard&) = delete;

    static const MGSTAGE& Stage(int32_t nStage);  // 1..8
    // A stage outside 1..8 plays stage 1.
    static int32_t ValidStage(int32_t nStage);
    // Clears everything and lays out the stage (the free game also draws its walker set).
    void Setup(int32_t nStage);
    void Clear();

    // Cell code of board cell (x, y), -1..13 by -1..9 including the wall ring; 0xFF beyond.
    uint8_t Cell(int32_t x, int32_t y) const;
    void SetCell(int32_t x, int32_t y, uint8_t code);
    // Places an object of the layout kind on an empty cell; false when the cell is taken.
    bool PlaceBlock(int32_t x, int32_t y, int32_t kind);
    bool PlaceItem(int32_t x, int32_t y, int32_t kind);
    bool PlaceGate(int32_t x, int32_t y, int32_t count, int32_t kind = 7);

    // Objects.
    MGOBJECT* Add(int32_t nType);  // nullptr when the list is full
    const std::vector<std::unique_ptr<MGOBJECT>>& Objects() const { return m_Objects; }
    const std::vector<const MGOBJECT*>& DrawList() const { return m_DrawList; }
    MGOBJECT* FindOnCell(int32_t nType, int32_t cx, int32_t cy, bool bAliveArrow = false) const;
    int32_t Count(int32_t nType) const;

    // Input (client coordinates).
    static bool OverBoard(int32_t x, int32_t y) { return x >= 8 && x <= 631 && y >= 40 && y <= 471; }
    void LButtonUp(int32_t x, int32_t y);
    void RButtonUp(int32_t x, int32_t y);
    void KeyUp(uint32_t vk, int32_t x, int32_t y);
    bool Lay(int32_t cx, int32_t cy, int32_t dir);

    // One tick: the part before drawing (entry, chains, updates, draw list), then the
    // part after it (collisions, removal); the latter returns the sound to play or -1.
    void TickBegin(int32_t ptX, int32_t ptY);
    int32_t TickEnd();
    // Every object updated once and the draw list rebuilt (the middle of a tick).
    void Refresh();
    // 0 playing, 1 cleared (time left, no gate), 2 time over.
    int32_t EndState() const;

    // Walkers (public for the tests' hand-made situations).
    void Entry();
    void FormChains();
    void UpdateWalker(MGOBJECT& w);
    void SetDirection(MGOBJECT& w, int32_t dir);
    void Turn(MGOBJECT& w);
    void PickWay(MGOBJECT& w);
    void Collisions();
    void Removal();
    void Renumber(MGOBJECT& h);
    void Follow(MGOBJECT& h);
    void Split(MGOBJECT& f);
    void TakeOut(MGOBJECT& w);
    void Lose(MGOBJECT& w);
    MGOBJECT* AddWalker(int32_t kind, int32_t cx, int32_t cy, int32_t dir);
    bool Free(int32_t cx, int32_t cy, int32_t dir) const;
    int32_t PickSound();
    void Popup(int32_t value, int32_t cx, int32_t cy, int32_t ox, int32_t oy);
    // Longest walk a chain may take: more steps than walkers is a ring.
    size_t WalkBound() const { return m_Objects.size() + 1; }

    static int32_t Left(int32_t a) { return (a + 1) & 3; }
    static int32_t Right(int32_t a) { return (a + 3) & 3; }
    static int32_t Reverse(int32_t a) { return (a + 2) & 3; }
    static constexpr int32_t kDx[4] = {0, -1, 0, 1};
    static constexpr int32_t kDy[4] = {-1, 0, 1, 0};
    static constexpr int32_t kMoveDelay[7] = {3, 5, 4, 3, 0, 2, 1};
    static constexpr int32_t kItemValue[5] = {10000, 1000, 8000, 5000, 3000};

    uint8_t m_Grid[kGridW * kGridH] = {};
    int32_t m_nStage = 1, m_nSet = 0;
    int32_t m_nTick = 0, m_nTime = 0;
    int32_t m_nScore = 0;
    int32_t m_bHolding = 0;
    int32_t m_nPtX = 0, m_nPtY = 0;
    int32_t m_nExpected = 0, m_nCombo = 1;
    int32_t m_nLimit = 7, m_nWalkers = 0;
    int32_t m_nNextEntry = 0, m_nLastPos = 0, m_nLastSide = 0;
    int32_t m_bPresent[7] = {};
    int32_t m_bSound[MGS_COUNT] = {};
    MGOBJECT* m_lpHeld = nullptr;
    MGOBJECT* m_lpCursor = nullptr;

private:
    double Draw();
    int32_t DrawInt(int32_t n, int32_t cap);  // trunc(n * r), at most cap
    void UpdateObject(MGOBJECT& o);
    void Delete(MGOBJECT* o);
    void Leave(MGOBJECT& w);    // chain marks and links cleared on both sides
    void MakeTail(MGOBJECT& l);  // the front part ends at l (a lone head leaves)
    bool Reaches(MGOBJECT& from, MGOBJECT& head);
    void CellEvent(MGOBJECT& w, uint8_t c);
    void Gate(MGOBJECT& w, uint8_t c);
    void Move(MGOBJECT& w, int32_t dx, int32_t dy);
    void TurnDirection(MGOBJECT& w, int32_t rule);

    DrawSource m_Draw;
    std::vector<std::unique_ptr<MGOBJECT>> m_Objects;
    std::vector<const MGOBJECT*> m_DrawList;
};

// The next tick time after now: 16 ms for the first of every three ticks, 15 for the
// others, the phase kept by the caller.
uint32_t KRMiniGameNextTick(uint32_t now, int32_t& phase);
// Whole seconds left x 1000 plus hundredths x 10, 60 ticks a second.
int32_t KRMiniGameTimeBonus(int32_t ticks);
// Sheet columns (10 = blank) of the status time at x 290, 305, 320 (row 0), 340, 355 (row 1).
void KRMiniGameTimeDigits(int32_t ticks, int32_t (&col)[5]);
// The score's digits right-aligned on x 596 (15 px a digit, at most seven, negative
// drawn as 0); returns how many, leftmost first. Row 0 for the first, then row 1.
int32_t KRMiniGameScoreDigits(int32_t score, int32_t (&x)[7], int32_t (&col)[7]);
// Banner drop: the first table index of the drop in and the last of the fall out.
struct MGBANNERDROP {
    int32_t nIn, nOut;
};
MGBANNERDROP KRMiniGameBannerDrop(int32_t y0, int32_t height, int32_t screenHeight);
int32_t KRMiniGameDrop(int32_t k);  // (k + 2)^2, k within 0..29
