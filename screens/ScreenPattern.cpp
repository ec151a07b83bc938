/*
 * Gives the screens their common steps: drawing a background, adding buttons, starting the fade,
 * silencing the music and going back. Calls that need the screen or audio manager do nothing when
 * it is absent.
 */
#include "screens/ScreenPattern.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/CursorReset.h"
#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/GDIScreenManager.h"

void CScreenPattern::OnRButtonUp(KRWPARAM, int, int) {
    if (m_bHasBack) _PostResult(m_nBackResult, m_nBackParam);
}

int CScreenPattern::_LoadBackground(CGDIGraphic& picture, const char* lpszName) {
    const int ok = picture.Load(lpszName);
    // Drawn even when the load failed; the caller gets the load's result.
    _DrawBackground(picture);
    return ok;
}

void CScreenPattern::_DrawBackground(CGDIGraphic& picture) {
    if (!m_lpScreenManager) return;
    const auto& rc = picture.m_rcSrc;
    m_lpScreenManager->Draw(0, 0, &picture, rc.left, rc.top, rc.right, rc.bottom);
}

void CScreenPattern::_BlendLayer(CGDIGraphic& onto, const char* lpszName) {
    CGDIGraphic layer;
    if (!layer.Load(lpszName)) return;
    onto.AlphaBlt(0, 0, &layer, layer.m_rcSrc.left, layer.m_rcSrc.top, layer.m_rcSrc.right, layer.m_rcSrc.bottom);
}

int CScreenPattern::_AddButton(CButtonGraphic& button, int32_t nId, const char* lpszName, int32_t x, int32_t y) {
    const int ok = button.Create(lpszName);
    // Added even without its picture, so the id exists either way.
    AddTask(&button, nId, x, y);
    return ok;
}

void CScreenPattern::_ResetCursor() { KRResetCursor(); }

void CScreenPattern::_StartFadeIn() {
    if (m_lpScreenManager) m_lpScreenManager->StartEffect(kFadeInEffect);
}

void CScreenPattern::_SilenceMusic(bool bFadeOut, bool bStopAll) {
    if (!m_lpAudioManager) return;
    // The fade must come first; after StopAll there would be no music left to fade.
    if (bFadeOut) m_lpAudioManager->StopFadeOutBGM();
    if (bStopAll) m_lpAudioManager->StopAll();
}
