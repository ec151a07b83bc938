/*
 * Supplies what is particular to this gallery: which picture ids each thumbnail stands for, where
 * it sits and what its graphic is called, while CGalleryPages does the drawing, paging and clicks.
 * The id table is built at compile time and read through ThumbnailList, both to decide whether a
 * slot is open and to fill the view list. Category and page must be set before _CreatePages, which
 * builds the first page from them.
 */
#include "screens/Gallery.h"

#include <string>

#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "platform/codepage.h"
#include "platform/diag.h"

namespace {

using Point = CGalleryPages::Place;

constexpr int kSlotsOnPage[CCgChara::kPages] = {23, 8, 18};

constexpr Point kPage1[23] = {
    {48, 384},  {48, 324},  {128, 324}, {48, 264},  {128, 264}, {208, 264}, {48, 204},  {128, 204},
    {208, 204}, {288, 204}, {48, 144},  {128, 144}, {208, 144}, {288, 144}, {352, 348}, {432, 348},
    {512, 348}, {352, 288}, {432, 288}, {512, 288}, {432, 228}, {512, 228}, {512, 168},
};
constexpr Point kPage2[8] = {
    {68, 144}, {332, 144}, {68, 212}, {332, 212}, {68, 280}, {332, 280}, {68, 348}, {332, 348},
};

// Does not check its arguments: slot must lie within SlotCount(page), or the tables are read out
// of bounds. Page 3 is a grid of six columns, so slot 8 gives i = 7 and lands at x = 80 + 80 * 1 =
// 160, y = 160 + 92 * 1 = 252.
Point SlotPosition(int32_t page, int32_t slot) {
    const int i = slot - 1;
    if (page == 1) return kPage1[i];
    if (page == 2) return kPage2[i];
    return {80 + 80 * (i % 6), 160 + 92 * (i / 6)};
}

// Page 1 joins two numbered series, the second starting again at 1: slot 14 is number 14 of the
// first, slot 15 number 1 of the second.
KRNumberedName ThumbnailName(int32_t page, int32_t slot) {
    if (page == 1) return slot <= 14 ? KRNumberedName("f_cg_suz_", slot) : KRNumberedName("f_cg_fut_", slot - 14);
    if (page == 2) return KRNumberedName("f_cg_bonus_", slot);
    return KRNumberedName("f_cg_cut_", slot);
}

// Page 3 lists the pictures whose seen mark opens a thumbnail; the viewer shows the
// picture 600 below each.
constexpr int32_t kCutShift = 600;

// Places not written stay 0 and so end a list. Slot 10 of page 1 fills all ten (7090 to 7099) and
// has no 0 after it, so a reader must also stop at kListLength.
constexpr CCgChara::ThumbnailTable MakeThumbnails() {
    CCgChara::ThumbnailTable t{};
    constexpr int kFirstCounts[13] = {1, 3, 2, 2, 3, 4, 2, 3, 5, 10, 5, 2, 1};
    constexpr int kLastCounts[9] = {2, 6, 3, 5, 5, 10, 6, 5, 1};
    for (int s = 1; s <= 13; ++s)
        for (int k = 0; k < kFirstCounts[s - 1]; ++k) t.wIds[0][0][s - 1][k] = uint16_t(7000 + 10 * (s - 1) + k);
    t.wIds[0][0][13][0] = 7220;
    for (int s = 15; s <= 23; ++s)
        for (int k = 0; k < kLastCounts[s - 15]; ++k) t.wIds[0][0][s - 1][k] = uint16_t(7130 + 10 * (s - 15) + k);
    for (int s = 1; s <= 8; ++s) t.wIds[0][1][s - 1][0] = uint16_t(7229 + s);
    for (int s = 1; s <= 18; ++s) t.wIds[0][2][s - 1][0] = uint16_t(7899 + s);
    return t;
}

constexpr CCgChara::ThumbnailTable kThumbnails = MakeThumbnails();

}  // namespace

const CCgChara::ThumbnailTable& CCgChara::Thumbnails() { return kThumbnails; }

const uint16_t* CCgChara::ThumbnailList(int32_t nCategory, int32_t nPage, int32_t nSlot) {
    // The category and page come from the game data, which bounds neither.
    if (nCategory < 1 || nCategory > kCategories || nPage < 1 || nPage > kPages || nSlot < 1 || nSlot > kSlots)
        return nullptr;
    return kThumbnails.wIds[nCategory - 1][nPage - 1][nSlot - 1];
}

int CCgChara::SlotCount(int32_t nPage) { return nPage >= 1 && nPage <= kPages ? kSlotsOnPage[nPage - 1] : 0; }

namespace {
constexpr CGalleryPages::PageButtons kPageButtons = {
    CCgChara::BTN_NEXT, CCgChara::BTN_RETURN, CCgChara::BTN_PREV,
    "f_cg_next.cgf",    "f_cg_return.cgf",    "f_cg_prev.cgf",
    {390, 424},         {288, 424},           {174, 424},
};
}  // namespace

CCgChara::CCgChara() : CGalleryPages(kPageButtons) {}

int32_t CCgChara::_PageCount(int32_t) const { return kPages; }

bool CCgChara::_HasPage() const { return m_nPage >= 1 && m_nPage <= kPages; }

void CCgChara::_ReportNoPage() const {
    const std::string format = platform::FromUtf8("ページ数が範囲外に設定されています [%ld]", platform::CodePage::CP932);
    platform::TraceLog("CCgChara::_RebuildScreen", format.c_str(), long(m_nPage));
}

KRNumberedName CCgChara::_BackgroundName() const { return KRNumberedName("f_cg_bg", m_nPage); }

KRNumberedName CCgChara::_ThumbnailName(int32_t nSlot) const { return ThumbnailName(m_nPage, nSlot); }

CGalleryPages::Place CCgChara::_SlotPlace(int32_t nSlot) const { return SlotPosition(m_nPage, nSlot); }

// On page 3 a listed 7900 is shown as 7300.
int32_t CCgChara::_ShownId(int32_t nListed) const { return m_nPage == 3 ? nListed - kCutShift : nListed; }

int CCgChara::OnCreate() {
    m_nCategory = m_lpData ? m_lpData->m_nCgCategory : 0;
    m_nPage = m_lpData ? m_lpData->m_nCgPage : 0;
    // Only values that are too low are corrected. A stored page above 3 is kept and draws just the
    // page buttons until the next turn wraps it to 1 or 3.
    if (m_nCategory < 1) m_nCategory = 1;
    if (m_nPage < 1) m_nPage = 1;
    _CreatePages();
    return 1;
}

void CCgChara::Register() {
    GetTaskFactory().Register(krs::Game::Extended, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CCgChara; });
}
