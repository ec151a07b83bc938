/*
 * Runs caption buttons whose normal and hover looks are finished pictures. Create loads one
 * picture file twice and stores captions, sizes and colours; OnAttach then composes both pictures
 * over the back buffer and writes the captions into them, so position and screen manager must be
 * set by then. After that Redraw just draws the picture m_nState selects, and mouse enter and
 * leave switch that state. Create leaves m_bEnable at 0, and the mouse handlers do nothing until
 * other code sets it.
 */
#include "engine/graphics/ButtonText.h"

#include <algorithm>
#include <cstring>

#include "engine/data/GameData.h"
#include "engine/graphics/ButtonGraphicUtil.h"
#include "engine/graphics/GDIScreenManager.h"

namespace {

// Index of TextOutSmooth in the picture's text style table.
constexpr int32_t kSmoothStyle = 2;

// The caption's width as the buttons estimate it: half the size a byte.
int32_t CaptionWidth(const char* lpszText, int32_t nSize) {
    const int32_t n = int32_t(std::strlen(lpszText));
    // Two bytes take one full size, whether they are one wide character or two narrow ones. Five
    // bytes at size 24 give 24 * 2 + 12 = 60.
    return nSize * (n / 2) + ((n & 1) ? (nSize >> 1) : 0);
}

// Both looks start from the same picture file.
void LoadLooks(CGDIGraphic (&graphic)[2], const char* lpszName) {
    // Two separate loads, since each look gets its own caption colour and CGDIGraphic cannot be
    // copied.
    graphic[0].Load(lpszName);
    graphic[1].Load(lpszName);
}

// Composes both looks over the back buffer under the button and gives them the
// settings' font face.
void PrepareLooks(CGDIGraphic (&graphic)[2], CGDIScreenManager* lpScreen, int32_t x, int32_t y) {
    const CGameData* data = GetGameData();
    for (CGDIGraphic& g : graphic) {
        // The back buffer must already hold what lies under the button; later changes there do not
        // show through the baked looks.
        if (lpScreen) buttonutil::ComposeOverBackBuffer(g, lpScreen->m_BackBuffer, x, y);
        // Releasing a picture restores the default face, so the face is set here, after loading
        // and before any text is written.
        if (data) buttonutil::CopyCaption(g.m_szFace, sizeof(g.m_szFace), data->m_System.m_szFontName);
    }
}

void DrawLook(CGDIScreenManager* lpScreen, int32_t x, int32_t y, CGDIGraphic& g) {
    if (!lpScreen || !g.m_lpBits) return;
    lpScreen->Draw(x, y, &g, g.m_rcSrc.left, g.m_rcSrc.top, g.m_rcSrc.right, g.m_rcSrc.bottom);
}

}  // namespace

// ---- CButtonText --------------------------------------------------------------------

CButtonText::CButtonText() = default;
// A virtual call in a destructor resolves to this class's own OnRelease, not to an override
// further down.
CButtonText::~CButtonText() { OnRelease(); }

void CButtonText::Create(const char* lpszName, const char* lpszCaption, int32_t nSize, int32_t nStyle,
                         uint32_t crColor, uint32_t crHoverColor) {
    if (!lpszName || !lpszCaption) return;
    // Comes after the argument check, so a call with a missing string leaves the existing button
    // as it was.
    OnRelease();
    m_bEnable = m_bInside = m_nState = 0;
    LoadLooks(m_Graphic, lpszName);
    // The task takes its size from the normal picture, so the looks have to be loaded first.
    CKRTask::Create(m_Graphic[0].m_nWidth, m_Graphic[0].m_nHeight, 0);
    buttonutil::CopyCaption(m_szCaption, sizeof(m_szCaption), lpszCaption);
    m_nSize = nSize;
    m_nStyle = nStyle;
    m_crColor = crColor;
    m_crHoverColor = crHoverColor;
}

void CButtonText::OnRelease() {
    for (CGDIGraphic& g : m_Graphic) g.Release();
}

void CButtonText::OnAttach() {
    PrepareLooks(m_Graphic, m_lpScreenManager, m_nX, m_nY);
    // Centred by the estimate, not by measured glyphs: width 200 and an estimate of 60 give x =
    // 70. A caption wider than the button gives a negative x and starts left of it.
    const int32_t x = (m_nWidth - CaptionWidth(m_szCaption, m_nSize)) >> 1;
    const int32_t y = (m_nHeight - m_nSize) >> 1;
    if (m_Graphic[0].m_lpBits) m_Graphic[0].TextOutStyle(m_nStyle, x, y, m_szCaption, m_nSize, m_crColor, 0);
    if (m_Graphic[1].m_lpBits) m_Graphic[1].TextOutStyle(m_nStyle, x, y, m_szCaption, m_nSize, m_crHoverColor, 0);
    Redraw();
}

void CButtonText::Redraw() { DrawLook(m_lpScreenManager, m_nX, m_nY, m_Graphic[m_nState ? 1 : 0]); }

void CButtonText::OnMouseEnter() {
    if (!m_bEnable) return;
    m_bInside = 1;
    m_nState = 1;
    Redraw();
}

void CButtonText::OnMouseLeave() {
    if (!m_bEnable) return;
    m_bInside = 0;
    m_nState = 0;
    Redraw();
}

void CButtonText::OnLButtonDown(KRWPARAM, int, int) {
    // State 1 is set by entering while enabled. Enabling the button under a resting pointer leaves
    // the state at 0, so presses are ignored until the pointer enters again.
    if (m_bEnable && m_nState == 1) SendEvent(KRE_BUTTON_DOWN, 0, 0);
}

void CButtonText::OnLButtonUp(KRWPARAM, int, int) {
    // Only the hover state at release counts; the earlier press is not remembered.
    if (m_bEnable && m_nState == 1) SendEvent(KRE_BUTTON_CLICK, 0, 0);
}

// ---- CButtonText2 -------------------------------------------------------------------

CButtonText2::CButtonText2() = default;
CButtonText2::~CButtonText2() { OnRelease(); }

void CButtonText2::Create(const char* lpszName, const char* lpszTopLeft, const char* lpszCaption,
                          int32_t nTopLeftSize, int32_t nSize, uint32_t crColor, uint32_t crHoverColor) {
    if (!lpszName || !lpszTopLeft || !lpszCaption) return;
    OnRelease();
    m_szTopLeft[0] = m_szCaption[0] = '\0';
    m_nTopLeftSize = m_nSize = 0;
    m_crColor = 0;
    m_crHoverColor = 0xFFFFFF;
    m_bEnable = m_bInside = m_nState = 0;
    LoadLooks(m_Graphic, lpszName);
    CKRTask::Create(m_Graphic[0].m_nWidth, m_Graphic[0].m_nHeight, 0);
    buttonutil::CopyCaption(m_szTopLeft, sizeof(m_szTopLeft), lpszTopLeft);
    buttonutil::CopyCaption(m_szCaption, sizeof(m_szCaption), lpszCaption);
    m_nTopLeftSize = nTopLeftSize;
    m_nSize = nSize;
    m_crColor = crColor;
    m_crHoverColor = crHoverColor;
}

void CButtonText2::OnRelease() {
    for (CGDIGraphic& g : m_Graphic) g.Release();
}

void CButtonText2::OnAttach() {
    PrepareLooks(m_Graphic, m_lpScreenManager, m_nX, m_nY);
    // Right-aligned with one pixel to spare: width 200 and an estimate of 60 give x = 139.
    const int32_t x = m_nWidth - CaptionWidth(m_szCaption, m_nSize) - 1;
    // The main caption starts at half height, or lower when the small one is taller than that:
    // height 40 gives 20 for a small size of 12, but 24 for a size of 24.
    const int32_t y = std::max(m_nHeight >> 1, m_nTopLeftSize);
    const uint32_t colours[2] = {m_crColor, m_crHoverColor};
    for (int i = 0; i < 2; ++i) {
        CGDIGraphic& g = m_Graphic[i];
        if (!g.m_lpBits) continue;
        g.TextOutStyle(kSmoothStyle, 1, 1, m_szTopLeft, m_nTopLeftSize, colours[i], 0);
        g.TextOutStyle(kSmoothStyle, x, y, m_szCaption, m_nSize, colours[i], 0);
    }
    Redraw();
}

void CButtonText2::Redraw() { DrawLook(m_lpScreenManager, m_nX, m_nY, m_Graphic[m_nState ? 1 : 0]); }

void CButtonText2::OnMouseEnter() {
    if (!m_bEnable) return;
    m_bInside = 1;
    m_nState = 1;
    // CButtonText changes its look silently; this class also reports entering and leaving, before
    // it redraws.
    SendEvent(KRE_BUTTON_ENTER, 0, 0);
    Redraw();
}

void CButtonText2::OnMouseLeave() {
    if (!m_bEnable) return;
    m_bInside = 0;
    m_nState = 0;
    SendEvent(KRE_BUTTON_LEAVE, 0, 0);
    Redraw();
}

void CButtonText2::OnLButtonDown(KRWPARAM, int, int) {
    if (m_bEnable && m_nState == 1) SendEvent(KRE_BUTTON_DOWN, 0, 0);
}

void CButtonText2::OnLButtonUp(KRWPARAM, int, int) {
    if (m_bEnable && m_nState == 1) SendEvent(KRE_BUTTON_CLICK, 0, 0);
}
