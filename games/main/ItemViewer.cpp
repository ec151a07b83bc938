/*
 * Loads the background, then for each held item a thumbnail button and two pictures that are
 * blended into the background in advance. Entering a thumbnail draws its pictures straight to the
 * screen, leaving it draws the background back, and only the return button ends the screen with a
 * result. m_nShown links the two hover events, holding the shown item's number or 0.
 */
#include "games/main/ItemViewer.h"

#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "engine/graphics/ButtonGraphicUtil.h"
#include "engine/graphics/GDIScreenManager.h"

void CItemViewer::_Flatten(CGDIGraphic& picture, const Rect& area) {
    // A picture or background that failed to load is left as it is.
    if (!picture.m_lpBits || !m_Background.m_lpBits) return;
    buttonutil::ComposeOverBackBuffer(picture, m_Background, area.left, area.top);
}

int CItemViewer::OnCreate() {
    m_nShown = 0;
    // Must precede the loop, because _Flatten blends every picture with this background.
    _LoadBackground(m_Background, "item_bg.cgf");
    for (int32_t n = 1; n <= kItems; ++n) {
        m_bHeld[n - 1] = m_lpData && m_lpData->GamIsPersistentFlag(n) ? 1 : 0;
        if (!m_bHeld[n - 1]) continue;
        // Two rows of five: item 7 gets column (7 - 1) % 5 = 1, so x = 32 + 119 = 151, and y =
        // 184.
        _AddButton(m_Thumbnail[n - 1], n, KRNumberedName("item_thumbnail", n), 32 + 119 * ((n - 1) % 5),
                   n <= 5 ? 96 : 184);
        if (m_Item[n - 1].Load(KRNumberedName("item_item", n))) _Flatten(m_Item[n - 1], kItemArea);
        if (m_Comment[n - 1].Load(KRNumberedName("item_comment", n))) _Flatten(m_Comment[n - 1], kCommentArea);
    }
    _AddButton(m_Return, BTN_RETURN, "item_return.cgf", 291, 428);
    _SetBackResult(0, BTN_RETURN);
    _StartFadeIn();
    return 1;
}

void CItemViewer::OnStart() {
    for (int32_t n = 1; n <= kItems; ++n)
        if (m_bHeld[n - 1]) _EnableButton(m_Thumbnail[n - 1]);
    _EnableButton(m_Return);
}

void CItemViewer::_Show(int32_t nItem) {
    m_nShown = nItem;
    if (m_lpScreenManager) {
        for (CGDIGraphic* g : {&m_Item[nItem - 1], &m_Comment[nItem - 1]}) {
            if (!g->m_lpBits) continue;
            const int32_t x = g == &m_Item[nItem - 1] ? kItemArea.left : kCommentArea.left;
            m_lpScreenManager->Draw(x, kItemArea.top, g, g->m_rcSrc.left, g->m_rcSrc.top, g->m_rcSrc.right,
                                    g->m_rcSrc.bottom);
        }
    }
    // The presented panel starts at y 96, so it takes in the thumbnail rows as well as the
    // pictures.
    _PresentPanel(kPanel.left, kPanel.top, kPanel.right, kPanel.bottom);
}

void CItemViewer::_Restore() {
    m_nShown = 0;
    if (m_lpScreenManager && m_Background.m_lpBits)
        m_lpScreenManager->Draw(kRestore.left, kRestore.top, &m_Background, kRestore.left, kRestore.top, kRestore.right,
                                kRestore.bottom);
    _PresentPanel(kPanel.left, kPanel.top, kPanel.right, kPanel.bottom);
}

void CItemViewer::OnReceiveEvent(KREVENT event) {
    const int32_t id = event.nSender;
    if (event.nCode == KRE_BUTTON_ENTER) {
        if (id >= 1 && id <= kItems) _Show(id);
    } else if (event.nCode == KRE_BUTTON_LEAVE) {
        // If item 3 is entered before item 2's leave arrives, m_nShown is already 3; restoring for
        // the late leave would wipe item 3's pictures.
        if (id >= 1 && id <= kItems && id == m_nShown) _Restore();
    } else if (event.nCode == KRE_BUTTON_CLICK) {
        if (id == BTN_RETURN) _PostResult(0, BTN_RETURN);
    }
}

void CItemViewer::OnRelease() {
    m_Background.Release();
    for (int n = 0; n < kItems; ++n) {
        m_Thumbnail[n].OnRelease();
        m_Item[n].Release();
        m_Comment[n].Release();
    }
    m_Return.OnRelease();
}

void CItemViewer::Register() {
    GetTaskFactory().Register(krs::Game::Main, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CItemViewer; });
}
