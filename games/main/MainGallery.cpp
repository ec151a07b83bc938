/*
 * Runs the two screens of the picture gallery, a category choice and the thumbnail pages behind
 * it. The screens share no object: the category screen clears the choice in the game data, writes
 * the clicked category there and posts a result, and the page screen reads category and page back
 * when it is created. The page screen supplies tables, names and positions through its overrides,
 * and its base class is set to work by _CreatePages. Categories, pages and slots count from 1 and
 * the tables from 0, hence the many n - 1.
 */
#include "games/main/MainGallery.h"

#include <cstring>

#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"

// ---- the category screen ----

namespace {

struct CategoryButton {
    const char* lpszName;
    int32_t x, y;
};
constexpr CategoryButton kCategoryButtons[CMainCgCategory::kCategories] = {
    {"cg_mid.cgf", 96, 200},
    {"cg_yuz.cgf", 368, 200},
    {"cg_etc.cgf", 96, 312},
};

}  // namespace

int CMainCgCategory::OnCreate() {
    // The page goes back to 0 here, and CMainCgPage::OnCreate turns 0 into 1, so a newly chosen
    // category opens at its first page.
    if (m_lpData) {
        m_lpData->m_nCgCategory = m_lpData->m_nCgPage = 0;
        std::memset(m_lpData->m_wCgViewList, 0, sizeof m_lpData->m_wCgViewList);
    }
    _LoadBackground(m_Background, "cg_bg.cgf");
    for (int32_t n = 1; n <= kCategories; ++n) {
        const CategoryButton& b = kCategoryButtons[n - 1];
        _AddButton(m_Category[n - 1], n, b.lpszName, b.x, b.y);
    }
    _AddButton(m_Return, BTN_RETURN, "cg_return.cgf", 291, 428);
    // The same pair the return button posts in OnReceiveEvent, so the two agree on one result for
    // leaving.
    _SetBackResult(0, BTN_RETURN);
    _StartFadeIn();
    return 1;
}

void CMainCgCategory::OnStart() {
    for (CButtonGraphic& b : m_Category) _EnableButton(b);
    _EnableButton(m_Return);
}

void CMainCgCategory::OnReceiveEvent(KREVENT event) {
    if (event.nCode != KRE_BUTTON_CLICK) return;
    if (event.nSender >= 1 && event.nSender <= kCategories) {
        // Stored before the result goes out, since the page screen takes its category from the
        // game data and not from the event.
        if (m_lpData) m_lpData->m_nCgCategory = event.nSender;
        _PostResult(1, event.nSender);
    } else if (event.nSender == BTN_RETURN) {
        _PostResult(0, BTN_RETURN);
    }
}

void CMainCgCategory::OnRelease() {
    m_Background.Release();
    for (CButtonGraphic& b : m_Category) b.OnRelease();
    m_Return.OnRelease();
}

void CMainCgCategory::Register() {
    GetTaskFactory().Register(krs::Game::Main, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CMainCgCategory; });
}

// ---- the page screen ----

namespace {

// The third category has two pages; its third row in kRuns stays empty, and ThumbnailList refuses
// that page before the table is read.
constexpr int32_t kPagesOf[CMainCgPage::kCategories] = {3, 3, 2};
constexpr const char* kPrefix[CMainCgPage::kCategories] = {"cg_mid_", "cg_yuz_", "cg_etc_"};
constexpr const char* kBackgroundPrefix[CMainCgPage::kCategories] = {"cg_mid_bg", "cg_yuz_bg", "cg_etc_bg"};

// Every list is a run of consecutive ids: first id and count (0: an empty slot).
struct Run {
    uint16_t first;
    uint8_t count;
};
constexpr Run kRuns[CMainCgPage::kCategories][CMainCgPage::kPages][CMainCgPage::kSlots] = {
    {
        {{2300, 2}, {2310, 2}, {2320, 4}, {2330, 6}, {2340, 4}, {2350, 1}, {2360, 3}, {2370, 1}, {0, 0}},
        {{2090, 3}, {2390, 1}, {2400, 3}, {2410, 2}, {2420, 4}, {2430, 7}, {2440, 5}, {2450, 2}, {0, 0}},
        {{2460, 4}, {2470, 2}, {2480, 3}, {2500, 4}, {2510, 1}, {2520, 4}, {0, 0}, {0, 0}, {0, 0}},
    },
    {
        {{2000, 1}, {2010, 2}, {2020, 4}, {2030, 1}, {2040, 1}, {2050, 2}, {2060, 4}, {2070, 1}, {0, 0}},
        {{2080, 2}, {2380, 2}, {2100, 7}, {2110, 6}, {2120, 4}, {2130, 3}, {2140, 1}, {2150, 2}, {0, 0}},
        {{2160, 2}, {2170, 2}, {2180, 3}, {2200, 2}, {2210, 2}, {2220, 5}, {0, 0}, {0, 0}, {0, 0}},
    },
    {
        {{2600, 2}, {2610, 1}, {2620, 2}, {2630, 3}, {2640, 2}, {2650, 2}, {2660, 5}, {2670, 4}, {2680, 4}},
        {{2690, 1}, {2700, 4}, {2710, 5}, {2720, 5}, {2730, 2}, {2740, 1}, {2750, 1}, {2760, 5}, {2770, 1}},
        {},
    },
};

// Spreads the runs into full id lists at compile time: {2320, 4} becomes 2320, 2321, 2322, 2323,
// and the rest of that list stays 0. A count above kListLength would index outside the array and
// stop the build.
constexpr CMainCgPage::ThumbnailTable MakeThumbnails() {
    CMainCgPage::ThumbnailTable t{};
    for (int c = 0; c < CMainCgPage::kCategories; ++c)
        for (int p = 0; p < CMainCgPage::kPages; ++p)
            for (int s = 0; s < CMainCgPage::kSlots; ++s)
                for (int k = 0; k < kRuns[c][p][s].count; ++k)
                    t.wIds[c][p][s][k] = uint16_t(kRuns[c][p][s].first + k);
    return t;
}
constexpr CMainCgPage::ThumbnailTable kThumbnails = MakeThumbnails();

constexpr CGalleryPages::PageButtons kPageButtons = {
    CMainCgPage::BTN_NEXT, CMainCgPage::BTN_RETURN, CMainCgPage::BTN_PREV,
    "cg_next.cgf",         "cg_return.cgf",         "cg_prev.cgf",
    {395, 428},            {291, 428},              {179, 428},
};

}  // namespace

const CMainCgPage::ThumbnailTable& CMainCgPage::Thumbnails() { return kThumbnails; }

const uint16_t* CMainCgPage::ThumbnailList(int32_t nCategory, int32_t nPage, int32_t nSlot) {
    if (nCategory < 1 || nCategory > kCategories || nPage < 1 || nPage > PageCount(nCategory) || nSlot < 1 ||
        nSlot > kSlots)
        return nullptr;
    return kThumbnails.wIds[nCategory - 1][nPage - 1][nSlot - 1];
}

int32_t CMainCgPage::PageCount(int32_t nCategory) {
    return nCategory >= 1 && nCategory <= kCategories ? kPagesOf[nCategory - 1] : 0;
}

CMainCgPage::CMainCgPage() : CGalleryPages(kPageButtons) {}

bool CMainCgPage::_HasPage() const { return PageCount(m_nCategory) > 0; }

// The category serves as an index unchecked, so this and _ThumbnailName need a category for which
// _HasPage is true.
KRNumberedName CMainCgPage::_BackgroundName() const { return KRNumberedName(kBackgroundPrefix[m_nCategory - 1], m_nPage); }

KRNumberedName CMainCgPage::_ThumbnailName(int32_t nSlot) const {
    return KRNumberedName(kPrefix[m_nCategory - 1], m_nPage, nSlot, ".cgf");
}

CGalleryPages::Place CMainCgPage::_SlotPlace(int32_t nSlot) const {
    const int32_t i = nSlot - 1;
    // Category 3 fills rows of three: slot 5 has i = 4 and lands at 270, 208. The other two fill
    // rows of two: in category 1, slot 3 has i = 2 and lands at 324, 153. The flag odd speaks of
    // the slot number, which is odd when i is even.
    if (m_nCategory == 3) return {152 + 118 * (i % 3), 120 + 88 * (i / 3)};
    const bool odd = i % 2 == 0;
    const int32_t y = 66 + 87 * (i / 2);
    if (m_nCategory == 1) return {odd ? 324 : 444, y};
    return {odd ? 96 : 216, y};
}

int CMainCgPage::OnCreate() {
    // Done before the pages are built; picture 2740 is slot 6 on page 2 of category 3.
    if (m_lpData && m_lpData->GamIsScenarioSeen(kScenarioOfCg)) m_lpData->GamSetCgSeen(kCgOfScenario);
    m_nCategory = m_lpData ? m_lpData->m_nCgCategory : 0;
    m_nPage = m_lpData ? m_lpData->m_nCgPage : 0;
    // The stored page is the game data's, unchecked: one the category does not have
    // would show an empty page (or read past the table); its first page is shown.
    if (m_nPage < 1 || (PageCount(m_nCategory) > 0 && m_nPage > PageCount(m_nCategory))) m_nPage = 1;
    _CreatePages();
    return 1;
}

void CMainCgPage::Register() {
    GetTaskFactory().Register(krs::Game::Main, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CMainCgPage; });
}
