#include "screens/Gallery.h"

#include <cstring>
#include <string>

#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "platform/codepage.h"
#include "platform/diag.h"

namespace {

struct Point {
    int32_t x, y;
};

struct PageLook {
    const char* lpszBackground;
    int slots;
};

constexpr PageLook kPageLooks[CCgChara::kPages] = {
    {"f_cg_bg01.cgf", 23},
    {"f_cg_bg02.cgf", 8},
    {"f_cg_bg03.cgf", 18},
};

constexpr Point kPage1[23] = {
    {48, 384},  {48, 324},  {128, 324}, {48, 264},  {128, 264}, {208, 264}, {48, 204},  {128, 204},
    {208, 204}, {288, 204}, {48, 144},  {128, 144}, {208, 144}, {288, 144}, {352, 348}, {432, 348},
    {512, 348}, {352, 288}, {432, 288}, {512, 288}, {432, 228}, {512, 228}, {512, 168},
};
constexpr Point kPage2[8] = {
    {68, 144}, {332, 144}, {68, 212}, {332, 212}, {68, 280}, {332, 280}, {68, 348}, {332, 348},
};

Point SlotPosition(int32_t page, int32_t slot) {
    const int i = slot - 1;
    if (page == 1) return kPage1[i];
    if (page == 2) return kPage2[i];
    return {80 + 80 * (i % 6), 160 + 92 * (i / 6)};
}

KRNumberedName ThumbnailName(int32_t page, int32_t slot) {
    if (page == 1) return slot <= 14 ? KRNumberedName("f_cg_suz_", slot) : KRNumberedName("f_cg_fut_", slot - 14);
    if (page == 2) return KRNumberedName("f_cg_bonus_", slot);
    return KRNumberedName("f_cg_cut_", slot);
}

// Page 3 lists the pictures whose seen mark opens a thumbnail; the viewer shows the
// picture 600 below each.
constexpr int32_t kCutShift = 600;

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

int CCgChara::SlotCount(int32_t nPage) { return nPage >= 1 && nPage <= kPages ? kPageLooks[nPage - 1].slots : 0; }

bool CCgChara::IsOpen(int32_t nPage, int32_t nSlot) const {
    const uint16_t* list = ThumbnailList(m_nCategory, nPage, nSlot);
    if (!list || !m_lpData) return false;
    for (int i = 0; i < kListLength && list[i] != 0; ++i)
        if (m_lpData->GamIsCgSeen(list[i])) return true;
    return false;
}

void CCgChara::_RebuildScreen() {
    m_Background.Release();
    for (int32_t n = 1; n <= kSlots; ++n) {
        RemoveTask(n);
        m_Thumbnail[n - 1].OnRelease();
        m_bOpen[n - 1] = 0;
    }
    for (int32_t id : {BTN_NEXT, BTN_RETURN, BTN_PREV}) RemoveTask(id);
    m_Next.OnRelease();
    m_Return.OnRelease();
    m_Prev.OnRelease();

    if (m_nPage >= 1 && m_nPage <= kPages) {
        _LoadBackground(m_Background, kPageLooks[m_nPage - 1].lpszBackground);
        for (int32_t n = 1; n <= SlotCount(m_nPage); ++n) {
            m_bOpen[n - 1] = IsOpen(m_nPage, n) ? 1 : 0;
            if (!m_bOpen[n - 1]) continue;
            const Point at = SlotPosition(m_nPage, n);
            _AddButton(m_Thumbnail[n - 1], n, ThumbnailName(m_nPage, n), at.x, at.y);
        }
    } else {
        const std::string format = platform::FromUtf8("ページ数が範囲外に設定されています [%ld]", platform::CodePage::CP932);
        platform::TraceLog("CCgChara::_RebuildScreen", format.c_str(), long(m_nPage));
    }
    _AddButton(m_Next, BTN_NEXT, "f_cg_next.cgf", 390, 424);
    _AddButton(m_Return, BTN_RETURN, "f_cg_return.cgf", 288, 424);
    _AddButton(m_Prev, BTN_PREV, "f_cg_prev.cgf", 174, 424);
}

void CCgChara::_ResetButtons() {
    for (int32_t n = 1; n <= kSlots; ++n)
        if (m_bOpen[n - 1]) _EnableButton(m_Thumbnail[n - 1]);
    _EnableButton(m_Next);
    _EnableButton(m_Return);
    _EnableButton(m_Prev);
    m_bRebuild = 0;
}

int CCgChara::OnCreate() {
    m_nCategory = m_lpData ? m_lpData->m_nCgCategory : 0;
    m_nPage = m_lpData ? m_lpData->m_nCgPage : 0;
    if (m_nCategory < 1) m_nCategory = 1;
    if (m_nPage < 1) m_nPage = 1;
    m_bRebuild = 0;
    _SetBackResult(0, 4);
    _RebuildScreen();
    _StartFadeIn();
    return 1;
}

void CCgChara::OnStart() { _ResetButtons(); }

void CCgChara::OnFrame() {
    if (m_bRebuild) _ResetButtons();
}

void CCgChara::_OpenThumbnail(int32_t nSlot) {
    if (!m_lpData) return;
    int16_t* view = m_lpData->m_wCgViewList;
    std::memset(view, 0, sizeof m_lpData->m_wCgViewList);
    if (const uint16_t* list = ThumbnailList(m_nCategory, m_nPage, nSlot)) {
        int count = 0;
        for (int i = 0; i < kListLength && list[i] != 0; ++i) {
            if (!m_lpData->GamIsCgSeen(list[i])) continue;
            const int32_t id = m_nPage == 3 ? int32_t(list[i]) - kCutShift : int32_t(list[i]);
            view[count++] = int16_t(id);
        }
    }
    _PostResult(1, nSlot);
}

void CCgChara::_TurnPage(int32_t nStep) {
    m_nPage += nStep;
    if (m_nPage > kPages) m_nPage = 1;
    if (m_nPage < 1) m_nPage = kPages;
    _RebuildScreen();
    _StartFadeIn();
    m_bRebuild = 1;
}

void CCgChara::OnReceiveEvent(KREVENT event) {
    if (event.nCode != KRE_BUTTON_CLICK) return;
    if (event.nSender >= 1 && event.nSender <= kSlots)
        _OpenThumbnail(event.nSender);
    else if (event.nSender == BTN_NEXT)
        _TurnPage(+1);
    else if (event.nSender == BTN_PREV)
        _TurnPage(-1);
    else if (event.nSender == BTN_RETURN)
        _PostResult(0, BTN_RETURN);
}

void CCgChara::OnRelease() {
    if (m_lpData) m_lpData->m_nCgPage = m_nPage;
    m_Background.Release();
    m_Next.OnRelease();
    m_Return.OnRelease();
    m_Prev.OnRelease();
}

void CCgChara::Register() {
    GetTaskFactory().Register(krs::Game::Extended, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CCgChara; });
}
