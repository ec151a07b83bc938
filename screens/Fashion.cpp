/*
 * Runs two linked screens: one picks a heroine, the other cycles through her costumes and their
 * variations. CFashionSelect stores the 1-based choice in the shared game data, and CFashion reads
 * it in OnCreate, keeps it as a 0-based index and clears it on release. Heroine, costume and
 * variation together index a table of picture ids built at compile time. A cycling click moves an
 * index, rebuilds the picture and buttons, starts an effect and sets a flag that makes OnFrame
 * enable the new buttons.
 */
#include "screens/Fashion.h"

#include <initializer_list>

#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIScreenManager.h"

namespace {

struct Place {
    const char* lpszName;
    int32_t x, y;
};

// Indexed by button id - 1. The first five follow the heroine order of kHeroineBackgrounds and of
// the costume table, since the id clicked becomes the heroine number; reorder them only together.
constexpr Place kSelectButtons[6] = {
    {"f_fashion_yuz.cgf", 0, 167},   {"f_fashion_mid.cgf", 338, 109}, {"f_fashion_suz.cgf", 0, 280},
    {"f_fashion_hag.cgf", 338, 222}, {"f_fashion_fut.cgf", 338, 333}, {"f_fashion_return.cgf", 288, 424},
};

constexpr Place kFashionButtons[5] = {
    {"f_fashion_up.cgf", 42, 384},    {"f_fashion_down.cgf", 42, 428},   {"f_fashion_left.cgf", 12, 406},
    {"f_fashion_right.cgf", 72, 406}, {"f_fashion_return2.cgf", 32, 452},
};

constexpr const char* kHeroineBackgrounds[5] = {
    "f_fashion_bg_yuz.cgf", "f_fashion_bg_mid.cgf", "f_fashion_bg_suz.cgf",
    "f_fashion_bg_hag.cgf", "f_fashion_bg_fut.cgf",
};

using Table = CFashion::CostumeTable;

// A costume's ids from runs of consecutive ids ({first, last}).
struct Run {
    // Both ends are included, so {151, 151} is a single id.
    uint16_t first, last;
};

// Heroine and costume count from 1 here and from 0 in the table. Runs are joined in the order
// given, which is the order the variations are shown in: {5112, 5119}, {5111, 5111} puts 5111
// ninth. As the table is a constant expression, writing past the end of an id array stops the
// build.
constexpr void Put(Table& t, int heroine, int costume, std::initializer_list<Run> runs) {
    int n = 0;
    for (const Run& r : runs)
        for (int id = r.first; id <= r.last; ++id) t.wIds[heroine - 1][costume - 1][n++] = uint16_t(id);
    t.byVariations[heroine - 1][costume - 1] = uint8_t(n);
    // Keeps the highest costume number seen. A number skipped in between would be counted with no
    // variations, which TableIsWhole rejects.
    if (t.byCostumes[heroine - 1] < costume) t.byCostumes[heroine - 1] = uint8_t(costume);
}

constexpr Table MakeTable() {
    // Zeroed first, so unused places hold id 0 and unused counts are 0.
    Table t{};
    Put(t, 1, 1, {{11, 19}, {21, 24}, {31, 32}, {41, 42}, {51, 55}});
    Put(t, 1, 2, {{61, 67}, {5011, 5012}});
    Put(t, 1, 3, {{71, 77}, {5021, 5022}});
    Put(t, 1, 4, {{81, 87}, {5031, 5032}});
    Put(t, 1, 5, {{5041, 5049}});
    Put(t, 2, 1, {{111, 119}, {121, 123}, {131, 132}, {141, 144}, {151, 151}});
    Put(t, 2, 2, {{5112, 5119}, {5111, 5111}, {171, 173}});
    Put(t, 2, 3, {{5122, 5129}, {5121, 5121}});
    Put(t, 2, 4, {{5132, 5139}, {5131, 5131}});
    Put(t, 2, 5, {{5141, 5149}});
    Put(t, 3, 1, {{211, 219}, {5211, 5213}, {221, 223}});
    Put(t, 3, 2, {{231, 237}, {5221, 5225}});
    Put(t, 3, 3, {{5231, 5239}, {5241, 5243}});
    Put(t, 4, 1, {{251, 258}, {261, 263}});
    Put(t, 4, 2, {{271, 277}, {5311, 5311}});
    Put(t, 5, 1, {{311, 313}, {321, 321}, {331, 332}, {341, 342}, {5351, 5354}});
    Put(t, 5, 2, {{351, 353}, {361, 361}, {371, 372}, {381, 381}});
    return t;
}

constexpr Table kCostumeTable = MakeTable();

// Every heroine has a costume, every costume in her count has a variation, and no id
// within a count is 0: the cycling never shows an empty entry.
constexpr bool TableIsWhole(const Table& t) {
    for (int h = 0; h < CFashion::kHeroines; ++h) {
        // The count is checked before it bounds the loop below, so the check itself never reads
        // outside the table.
        if (t.byCostumes[h] < 1 || t.byCostumes[h] > CFashion::kCostumes) return false;
        for (int c = 0; c < t.byCostumes[h]; ++c) {
            if (t.byVariations[h][c] < 1 || t.byVariations[h][c] > CFashion::kVariations) return false;
            for (int v = 0; v < t.byVariations[h][c]; ++v)
                if (t.wIds[h][c][v] == 0) return false;
        }
    }
    return true;
}
static_assert(TableIsWhole(kCostumeTable));
static_assert(kCostumeTable.byCostumes[0] == 5 && kCostumeTable.byCostumes[1] == 5 && kCostumeTable.byCostumes[2] == 3 &&
              kCostumeTable.byCostumes[3] == 2 && kCostumeTable.byCostumes[4] == 2);
// Pins a few totals against slips in the runs: the first is 9 + 4 + 2 + 2 + 5 = 22. Adding ids to
// these costumes means changing the numbers here as well.
static_assert(kCostumeTable.byVariations[0][0] == 22 && kCostumeTable.byVariations[1][0] == 19 &&
              kCostumeTable.byVariations[4][1] == 7);

}  // namespace

// ---- heroine selection ----

int CFashionSelect::OnCreate() {
    // 0 stands for no choice, so leaving through the return button hands on no heroine from an
    // earlier visit.
    if (m_lpData) m_lpData->m_nCostumeHeroine = 0;
    _LoadBackground(m_Background, "f_fashion_bg.cgf");
    for (int32_t id = 1; id <= 6; ++id) {
        const Place& p = kSelectButtons[id - 1];
        _AddButton(m_Button[id - 1], id, p.lpszName, p.x, p.y);
    }
    _SetBackResult(0, BTN_RETURN);
    _StartFadeIn();
    return 1;
}

void CFashionSelect::OnStart() {
    for (CButtonGraphic& b : m_Button) _EnableButton(b);
}

void CFashionSelect::OnReceiveEvent(KREVENT event) {
    if (event.nCode != KRE_BUTTON_CLICK) return;
    const int32_t id = event.nSender;
    if (id >= 1 && id <= kHeroines) {
        if (m_lpData) m_lpData->m_nCostumeHeroine = id;
        _PostResult(1, id);
    } else if (id == BTN_RETURN) {
        _PostResult(0, BTN_RETURN);
    }
}

// The stored heroine is left alone here, because CFashion still has to read it.
void CFashionSelect::OnRelease() {
    m_Background.Release();
    for (CButtonGraphic& b : m_Button) b.OnRelease();
}

void CFashionSelect::Register() {
    GetTaskFactory().Register(krs::Game::Extended, kTaskId,
                              [](int32_t) -> CKRTaskGroup* { return new CFashionSelect; });
}

// ---- costume screen ----

const CFashion::CostumeTable& CFashion::Costumes() { return kCostumeTable; }

// 0 means no heroine; it cannot be confused with a costume, as the table check allows no id 0
// within the counts.
int32_t CFashion::ShownId() const {
    if (!_HasHeroine()) return 0;
    return kCostumeTable.wIds[m_nHeroine][m_nCostume][m_nVariation];
}

int CFashion::OnCreate() {
    m_nCostume = m_nVariation = 0;
    m_bRebuild = 0;
    // No choice, or no game data, gives -1. The functions that use this index for a lookup are
    // reached only after _HasHeroine has been asked.
    m_nHeroine = (m_lpData ? m_lpData->m_nCostumeHeroine : 0) - 1;
    _SetBackResult(0, BTN_RETURN);
    if (!_HasHeroine()) return 1;
    m_Background.Load(kHeroineBackgrounds[m_nHeroine]);
    _Rebuild();
    _StartFadeIn();
    return 1;
}

// Redraws the whole screen for the current indices, both on creation and after a cycling click.
// The buttons are taken out of the task list before they are released and added anew at the end,
// so they need enabling again afterwards. The background goes down before the figure, to cover the
// previous one.
void CFashion::_Rebuild() {
    m_Figure.Release();
    for (int32_t id = 1; id <= 5; ++id) {
        RemoveTask(id);
        m_Button[id - 1].OnRelease();
    }
    _DrawBackground(m_Background);
    const char* name = m_lpData ? m_lpData->GamGetCgRecord(ShownId()) : nullptr;
    // A figure that does not load is left out; the buttons still come.
    if (name && m_Figure.Load(name) && m_lpScreenManager) {
        const auto& rc = m_Figure.m_rcSrc;
        // Centred across and standing on the bottom edge: a 300x400 figure on a 640x480 surface
        // goes to (170, 80).
        m_lpScreenManager->Draw((m_lpScreenManager->m_nWidth - m_Figure.m_nWidth) / 2,
                                m_lpScreenManager->m_nHeight - m_Figure.m_nHeight, &m_Figure, rc.left, rc.top,
                                rc.right, rc.bottom);
    }
    for (int32_t id = 1; id <= 5; ++id) {
        const Place& p = kFashionButtons[id - 1];
        _AddButton(m_Button[id - 1], id, p.lpszName, p.x, p.y);
    }
}

void CFashion::_EnableAll() {
    for (CButtonGraphic& b : m_Button) _EnableButton(b);
    m_bRebuild = 0;
}

void CFashion::OnStart() {
    if (_HasHeroine()) _EnableAll();
}

void CFashion::OnFrame() {
    // Does work only in the first frame after a rebuild, since _EnableAll clears the flag.
    if (m_bRebuild) _EnableAll();
}

void CFashion::OnReceiveEvent(KREVENT event) {
    if (event.nCode != KRE_BUTTON_CLICK || !_HasHeroine()) return;
    const int32_t costumes = kCostumeTable.byCostumes[m_nHeroine];
    switch (event.nSender) {
    case BTN_NEXT_COSTUME:
        // Wraps at the heroine's own count: with two costumes the index goes 0, 1, 0.
        m_nCostume = m_nCostume + 1 >= costumes ? 0 : m_nCostume + 1;
        // Costumes differ in their number of variations, so the old index may not exist in the new
        // one: the first heroine's first costume has 22, her second only 9.
        m_nVariation = 0;
        break;
    case BTN_PREV_COSTUME:
        m_nCostume = m_nCostume <= 0 ? costumes - 1 : m_nCostume - 1;
        m_nVariation = 0;
        break;
    case BTN_PREV_VARIATION: {
        const int32_t variations = kCostumeTable.byVariations[m_nHeroine][m_nCostume];
        // Stepping back from the first variation lands on the last: with 9 variations, 0 becomes
        // 8.
        m_nVariation = m_nVariation <= 0 ? variations - 1 : m_nVariation - 1;
        break;
    }
    case BTN_NEXT_VARIATION: {
        const int32_t variations = kCostumeTable.byVariations[m_nHeroine][m_nCostume];
        m_nVariation = m_nVariation + 1 >= variations ? 0 : m_nVariation + 1;
        break;
    }
    case BTN_RETURN:
        _PostResult(0, BTN_RETURN);
        // Leaves before the rebuild below, which is meant for a changed index only.
        return;
    default:
        return;
    }
    _Rebuild();
    if (m_lpScreenManager) m_lpScreenManager->StartEffect(kChangeEffect);
    m_bRebuild = 1;
}

void CFashion::OnRelease() {
    // Clears the choice, so a later CFashion finds no heroine until one is picked again.
    if (m_lpData) m_lpData->m_nCostumeHeroine = 0;
    m_Background.Release();
    m_Figure.Release();
    for (CButtonGraphic& b : m_Button) b.OnRelease();
}

void CFashion::Register() {
    GetTaskFactory().Register(krs::Game::Extended, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CFashion; });
}
