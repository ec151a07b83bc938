/*
 * Keeps one page of thumbnails on screen and turns clicks into a page change or a posted result.
 * The page is rebuilt whole on creation and on each turn, and its buttons are enabled afterwards:
 * by OnStart the first time, by the next OnFrame after a turn. m_bOpen holds which slots got a
 * button in the last rebuild, and both enabling and click handling go by it.
 */
#include "screens/GalleryPages.h"

#include <cstring>

#include "engine/data/GameData.h"

bool CGalleryPages::IsOpen(int32_t nPage, int32_t nSlot) const {
    const uint16_t* list = _List(m_nCategory, nPage, nSlot);
    if (!list || !m_lpData) return false;
    for (int i = 0; i < kListLength && list[i] != 0; ++i)
        if (m_lpData->GamIsCgSeen(list[i])) return true;
    return false;
}

void CGalleryPages::_CreatePages() {
    m_bRebuild = 0;
    _SetBackResult(0, 4);
    _RebuildScreen();
    _StartFadeIn();
}

void CGalleryPages::_RebuildScreen() {
    m_Background.Release();
    // Covers the full range of ids and not just the new page's slots, because the page being left
    // may have had more thumbnails.
    for (int32_t n = 1; n <= kMaxSlots; ++n) {
        RemoveTask(n);
        m_Thumbnail[n - 1].OnRelease();
        m_bOpen[n - 1] = 0;
    }
    for (int32_t id : {m_Buttons.nNextId, m_Buttons.nReturnId, m_Buttons.nPrevId}) RemoveTask(id);
    m_Next.OnRelease();
    m_Return.OnRelease();
    m_Prev.OnRelease();

    if (_HasPage()) {
        _LoadBackground(m_Background, _BackgroundName());
        const int32_t slots = _SlotCount() < kMaxSlots ? _SlotCount() : kMaxSlots;
        for (int32_t n = 1; n <= slots; ++n) {
            m_bOpen[n - 1] = IsOpen(m_nPage, n) ? 1 : 0;
            if (!m_bOpen[n - 1]) continue;
            const Place at = _SlotPlace(n);
            _AddButton(m_Thumbnail[n - 1], n, _ThumbnailName(n), at.x, at.y);
        }
    } else {
        _ReportNoPage();
    }
    _AddButton(m_Next, m_Buttons.nNextId, m_Buttons.lpszNext, m_Buttons.next.x, m_Buttons.next.y);
    _AddButton(m_Return, m_Buttons.nReturnId, m_Buttons.lpszReturn, m_Buttons.ret.x, m_Buttons.ret.y);
    _AddButton(m_Prev, m_Buttons.nPrevId, m_Buttons.lpszPrev, m_Buttons.prev.x, m_Buttons.prev.y);
}

void CGalleryPages::_ResetButtons() {
    for (int32_t n = 1; n <= kMaxSlots; ++n)
        if (m_bOpen[n - 1]) _EnableButton(m_Thumbnail[n - 1]);
    _EnableButton(m_Next);
    _EnableButton(m_Return);
    _EnableButton(m_Prev);
    m_bRebuild = 0;
}

void CGalleryPages::OnStart() { _ResetButtons(); }

void CGalleryPages::OnFrame() {
    if (m_bRebuild) _ResetButtons();
}

void CGalleryPages::_OpenThumbnail(int32_t nSlot) {
    if (!m_lpData) return;
    int16_t* view = m_lpData->m_wCgViewList;
    // The seen ids are packed from the front, so older entries have to go first or the viewer
    // would run on into them. With only the second and fourth picture of a list seen, entries 0
    // and 1 are filled and entry 2 stays 0.
    std::memset(view, 0, sizeof m_lpData->m_wCgViewList);
    if (const uint16_t* list = _List(m_nCategory, m_nPage, nSlot)) {
        int count = 0;
        for (int i = 0; i < kListLength && list[i] != 0; ++i)
            if (m_lpData->GamIsCgSeen(list[i])) view[count++] = int16_t(_ShownId(list[i]));
    }
    _PostResult(1, nSlot);
}

void CGalleryPages::_TurnPage(int32_t nStep) {
    const int32_t pages = _PageCount(m_nCategory);
    if (pages > 0) {
        // Wraps both ways: with three pages, 3 + 1 becomes 1 and 1 - 1 becomes 3.
        m_nPage += nStep;
        if (m_nPage > pages) m_nPage = 1;
        if (m_nPage < 1) m_nPage = pages;
    }
    _RebuildScreen();
    _StartFadeIn();
    // The rebuilt buttons are enabled by the next OnFrame, since OnStart has already run.
    m_bRebuild = 1;
}

void CGalleryPages::OnReceiveEvent(KREVENT event) {
    if (event.nCode != KRE_BUTTON_CLICK) return;
    const int32_t id = event.nSender;
    if (id == m_Buttons.nNextId)
        _TurnPage(+1);
    else if (id == m_Buttons.nPrevId)
        _TurnPage(-1);
    else if (id == m_Buttons.nReturnId)
        _PostResult(0, id);
    else if (id >= 1 && id <= kMaxSlots && m_bOpen[id - 1])
        _OpenThumbnail(id);
}

void CGalleryPages::OnRelease() {
    if (m_lpData) m_lpData->m_nCgPage = m_nPage;
    m_Background.Release();
    m_Next.OnRelease();
    m_Return.OnRelease();
    m_Prev.OnRelease();
}
