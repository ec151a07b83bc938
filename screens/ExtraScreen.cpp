/*
 * Formats numbered asset names and gives derived screens small helpers for redrawing buttons and
 * presenting one area.
 */
#include "screens/ExtraScreen.h"

#include <cstdio>

#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIScreenManager.h"

// A null prefix or suffix counts as empty. The number is padded, not limited: 5 gives "05" and 123
// gives "123".
KRNumberedName::KRNumberedName(const char* lpszPrefix, long n, const char* lpszSuffix) {
    std::snprintf(m_szName, sizeof m_szName, "%s%02ld%s", lpszPrefix ? lpszPrefix : "", n,
                  lpszSuffix ? lpszSuffix : "");
}

KRNumberedName::KRNumberedName(const char* lpszPrefix, long n1, long n2, const char* lpszSuffix) {
    std::snprintf(m_szName, sizeof m_szName, "%s%02ld%02ld%s", lpszPrefix ? lpszPrefix : "", n1, n2,
                  lpszSuffix ? lpszSuffix : "");
}

void CExtraScreen::_DrawLit(CButtonGraphic& button) {
    button.DrawState(BUTTON_HOVER);
    // Set after drawing, so the lit picture stays in place while the state already reads normal.
    button.m_nState = BUTTON_NORMAL;
}

void CExtraScreen::_DrawPlain(CButtonGraphic& button) {
    button.DrawState(BUTTON_NORMAL);
    button.m_nState = BUTTON_NORMAL;
}

void CExtraScreen::_MakeUsableAgain(CButtonGraphic& button) {
    _EnableButton(button);
    button.m_nState = BUTTON_NORMAL;
    button.Redraw();
}

void CExtraScreen::_PresentPanel(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom) {
    if (!m_lpScreenManager) return;
    // The rectangle is replaced, not merged, so an area marked earlier outside it is dropped from
    // this presentation.
    m_lpScreenManager->m_rcDirty = {nLeft, nTop, nRight, nBottom};
    m_lpScreenManager->StartEffect(kPresentEffect);
}
