/*
 * Implements two picture buttons that load their state pictures and an optional hit mask from one
 * base name and turn mouse input into enter, leave, down and click events. The state runs from
 * normal to hover to pressed and back to hover; without a mask the enter and leave handlers switch
 * it, with one the move handler does. CButtonGraphic redraws itself on each change, while
 * CButtonGraphicManual only sends events and keeps a copy of its background. Create must precede
 * OnAttach, which uses the loaded size, and it leaves the button disabled, so the mouse handlers
 * ignore input until m_bEnable is set.
 */
#include "engine/graphics/ButtonGraphic.h"

#include <cstring>
#include <string>

#include "engine/graphics/ButtonGraphicUtil.h"
#include "engine/graphics/GDIScreenManager.h"

namespace {

// The state pictures' names: the stem, a two-character tag, then the extension.
struct ButtonNames {
    std::string normal, hover, pressed, mask;
};

bool SplitButtonName(const char* lpszName, ButtonNames* names) {
    const char* dot = lpszName ? std::strchr(lpszName, '.') : nullptr;
    if (!dot) return false;
    const std::string stem(lpszName, size_t(dot - lpszName)), ext(dot);
    names->normal = stem + "@n" + ext;
    names->hover = stem + "@s" + ext;
    names->pressed = stem + "@p" + ext;
    names->mask = stem + "@m" + ext;
    return true;
}

// Loads the state pictures and the mask; false (with the trace) when there is no
// normal picture. lpszClass names the caller in the trace; nullptr traces nothing for
// a missing extension.
bool LoadButtonPictures(const char* lpszName, const char* lpszWhere, bool bTraceExtension, CGDIGraphic (&graphic)[3],
                        std::unique_ptr<uint8_t[]>& mask, int32_t& maskWidth, int32_t& maskHeight) {
    ButtonNames names;
    if (!SplitButtonName(lpszName, &names)) {
        if (bTraceExtension)
            buttonutil::TraceCp932(lpszWhere, "指定されたファイル名に拡張子がありません\n[%s]", lpszName);
        return false;
    }
    if (!buttonutil::PictureExists(names.normal.c_str()) || !graphic[0].Load(names.normal.c_str())) {
        graphic[0].Release();
        buttonutil::TraceCp932(lpszWhere, "通常状態のボタンがありません\n[%s]", names.normal.c_str());
        return false;
    }
    // Hover and pressed pictures are optional. Their load results are ignored because DrawState
    // skips a picture without pixels.
    if (buttonutil::PictureExists(names.hover.c_str())) graphic[1].Load(names.hover.c_str());
    if (buttonutil::PictureExists(names.pressed.c_str())) graphic[2].Load(names.pressed.c_str());
    if (buttonutil::PictureExists(names.mask.c_str())) {
        // The mask takes the size of the normal picture, not that of the mask picture, so a hit
        // test works in button coordinates.
        const int32_t w = graphic[0].m_nWidth, h = graphic[0].m_nHeight;
        CGDIGraphic picture;
        if (picture.Load(names.mask.c_str())) {
            const size_t count = size_t(w) * size_t(h);
            const size_t have = size_t(picture.m_nWidth) * size_t(picture.m_nHeight);
            // The trailing () zeroes the array, which is what makes uncovered pixels miss. With a
            // 100x20 button and a 100x10 mask picture, 1000 bytes are filled and the other 1000
            // stay 0. A pixel is on if any of its low 24 bits is set; the top byte is ignored.
            // Copying by index keeps rows aligned only if both pictures are equally wide.
            mask.reset(new uint8_t[count]());
            // By index, as the mask is stored; a smaller mask picture leaves the rest off.
            for (size_t i = 0; i < count && i < have; ++i)
                mask[i] = (picture.m_lpBits[i] & 0x00FFFFFFu) ? 0xFF : 0;
            maskWidth = w;
            maskHeight = h;
        }
    }
    return true;
}

// Takes the point in the same coordinates as the button's position. For a button at (100, 50) with
// a mask 40 wide, the point (103, 52) becomes dx 3, dy 2 and reads byte 2 * 40 + 3 = 83.
bool MaskHit(const uint8_t* mask, int32_t maskWidth, int32_t maskHeight, int32_t inside, int bx, int by, int x, int y) {
    if (!mask || !inside) return false;
    const int dx = x - bx, dy = y - by;
    // The inside flag can outlast the pointer (it is kept while the button is
    // disabled), so the point is checked against the mask itself.
    if (dx < 0 || dy < 0 || dx >= maskWidth || dy >= maskHeight) return false;
    return mask[size_t(dy) * size_t(maskWidth) + size_t(dx)] != 0;
}

}  // namespace

// ---- CButtonGraphic ---------------------------------------------------------------

CButtonGraphic::CButtonGraphic() = default;
// A virtual call in a destructor runs this class's own OnRelease, not an override further down.
CButtonGraphic::~CButtonGraphic() { OnRelease(); }

// Can be called again on a used button: the old pictures go first, and flags and state start over.
// Returns 0 on failure, with nothing left loaded and the task's size not set.
int CButtonGraphic::Create(const char* lpszName) {
    OnRelease();
    m_bEnable = m_bInside = 0;
    m_nState = BUTTON_NORMAL;
    if (!LoadButtonPictures(lpszName, "CButtonGraphic::Create", true, m_Graphic, m_lpMask, m_nMaskWidth,
                            m_nMaskHeight)) {
        OnRelease();
        return 0;
    }
    CKRTask::Create(m_Graphic[0].m_nWidth, m_Graphic[0].m_nHeight, 0);
    return 1;
}

// Frees the pictures and mask but leaves m_bEnable, m_bInside and m_nState alone; Create resets
// those.
void CButtonGraphic::OnRelease() {
    for (CGDIGraphic& g : m_Graphic) g.Release();
    m_lpMask.reset();
    m_nMaskWidth = m_nMaskHeight = 0;
}

// A state without a picture draws nothing, so what is already on the screen stays.
void CButtonGraphic::DrawState(int32_t nState) {
    if (nState < 0 || nState > 2 || !m_lpScreenManager) return;
    CGDIGraphic& g = m_Graphic[nState];
    if (!g.m_lpBits) return;
    m_lpScreenManager->Draw(m_nX, m_nY, &g, g.m_rcSrc.left, g.m_rcSrc.top, g.m_rcSrc.right, g.m_rcSrc.bottom);
}

// The position must be set by now: the pictures are composed for m_nX, m_nY here, and no other
// method in this class repeats it. All three are done before the first redraw.
void CButtonGraphic::OnAttach() {
    if (m_lpScreenManager)
        for (CGDIGraphic& g : m_Graphic) buttonutil::ComposeOverBackBuffer(g, m_lpScreenManager->m_BackBuffer, m_nX, m_nY);
    Redraw();
}

bool CButtonGraphic::_HitMask(int x, int y) const {
    return MaskHit(m_lpMask.get(), m_nMaskWidth, m_nMaskHeight, m_bInside, m_nX, m_nY, x, y);
}

void CButtonGraphic::OnMouseEnter() {
    if (!m_bEnable) return;
    m_bInside = 1;
    if (m_lpMask) return;  // the move handler decides
    m_nState = BUTTON_HOVER;
    SendEvent(KRE_BUTTON_ENTER, 0, 0);
    Redraw();
}

// Without a mask, leaving while pressed drops the state to normal, so a release afterwards is no
// click. With one, only the flag is cleared, and the next move counts as a miss because _HitMask
// needs it.
void CButtonGraphic::OnMouseLeave() {
    if (!m_bEnable) return;
    m_bInside = 0;
    if (m_lpMask) return;
    m_nState = BUTTON_NORMAL;
    SendEvent(KRE_BUTTON_LEAVE, 0, 0);
    Redraw();
}

// Does the work of enter and leave for masked buttons, pixel by pixel. A hit while pressed keeps
// the pressed state; a miss while pressed returns to normal without a leave event, and the press
// is lost.
void CButtonGraphic::OnMouseMove(KRWPARAM, int x, int y) {
    if (!m_bEnable || !m_lpMask) return;
    const int32_t old = m_nState;
    if (_HitMask(x, y)) {
        if (m_nState == BUTTON_NORMAL) {
            SendEvent(KRE_BUTTON_ENTER, 0, 0);
            m_nState = BUTTON_HOVER;
        }
    } else {
        if (m_nState == BUTTON_HOVER) SendEvent(KRE_BUTTON_LEAVE, 0, 0);
        m_nState = BUTTON_NORMAL;
    }
    if (m_nState != old) Redraw();
}

// A press counts only from hover, so the pointer must have entered first. The event is sent last,
// after the pressed look has been requested.
void CButtonGraphic::OnLButtonDown(KRWPARAM, int, int) {
    if (!m_bEnable || m_nState != BUTTON_HOVER) return;
    m_nState = BUTTON_PRESSED;
    Redraw();
    SendEvent(KRE_BUTTON_DOWN, 0, 0);
}

// Completes a click only if the pressed state survived since the button went down. The state
// returns to hover, so another press works without entering again.
void CButtonGraphic::OnLButtonUp(KRWPARAM, int, int) {
    if (!m_bEnable || m_nState != BUTTON_PRESSED) return;
    m_nState = BUTTON_HOVER;
    Redraw();
    SendEvent(KRE_BUTTON_CLICK, 0, 0);
}

// ---- CButtonGraphicManual -----------------------------------------------------------

CButtonGraphicManual::CButtonGraphicManual() = default;
CButtonGraphicManual::~CButtonGraphicManual() { OnRelease(); }

// lpBackground is only remembered here and copied in OnAttach, so it must stay alive until then.
int CButtonGraphicManual::Create(const char* lpszName, CGDIGraphic* lpBackground) {
    OnRelease();
    m_bEnable = m_bInside = 0;
    m_nState = BUTTON_NORMAL;
    if (!LoadButtonPictures(lpszName, "CButtonGraphicManual::Create", false, m_Graphic, m_lpMask, m_nMaskWidth,
                            m_nMaskHeight)) {
        OnRelease();
        return 0;
    }
    CKRTask::Create(m_Graphic[0].m_nWidth, m_Graphic[0].m_nHeight, 0);
    m_lpBackSource = lpBackground;
    return 1;
}

void CButtonGraphicManual::OnRelease() {
    for (CGDIGraphic& g : m_Graphic) g.Release();
    m_Background.Release();
    m_lpMask.reset();
    m_nMaskWidth = m_nMaskHeight = 0;
}

void CButtonGraphicManual::OnAttach() {
    // The right and bottom edges are inclusive, hence the -1: at x 10 with width 30 the rectangle
    // runs from 10 to 39.
    m_rcButton = {m_nX, m_nY, m_nX + m_nWidth - 1, m_nY + m_nHeight - 1};
    if (m_nWidth > 0 && m_nHeight > 0 && m_Background.Create(m_nWidth, m_nHeight) && m_lpBackSource)
        m_Background.BitBlt(0, 0, m_lpBackSource, m_rcButton.left, m_rcButton.top, m_rcButton.right,
                            m_rcButton.bottom, platform::gfx::kRopCopy);
    // The source is borrowed and needed just for this copy; dropping the pointer keeps it from
    // being used after its owner frees it.
    m_lpBackSource = nullptr;
}

bool CButtonGraphicManual::_HitMask(int x, int y) const {
    return MaskHit(m_lpMask.get(), m_nMaskWidth, m_nMaskHeight, m_bInside, m_nX, m_nY, x, y);
}

// Draws nothing; the owner shows the hover look when the event arrives. With a mask no event is
// sent until a move hits a set pixel.
void CButtonGraphicManual::OnMouseEnter() {
    if (!m_bEnable) return;
    m_bInside = 1;
    if (m_lpMask) return;
    m_nState = BUTTON_HOVER;
    SendEvent(KRE_BUTTON_ENTER, 0, 0);
}

void CButtonGraphicManual::OnMouseLeave() {
    if (!m_bEnable) return;
    m_bInside = 0;
    if (m_lpMask) return;
    m_nState = BUTTON_NORMAL;
    SendEvent(KRE_BUTTON_LEAVE, 0, 0);
}

void CButtonGraphicManual::OnMouseMove(KRWPARAM, int x, int y) {
    if (!m_bEnable || !m_lpMask) return;
    if (_HitMask(x, y)) {
        // Only the step from normal sends an enter event, so moving about on the mask does not
        // repeat it, and a pressed button stays pressed.
        if (m_nState == BUTTON_NORMAL) {
            SendEvent(KRE_BUTTON_ENTER, 0, 0);
            m_nState = BUTTON_HOVER;
        }
    } else {
        // Every miss, so the owner restores the normal look after any move off it.
        SendEvent(KRE_BUTTON_LEAVE, 0, 0);
        m_nState = BUTTON_NORMAL;
    }
}

void CButtonGraphicManual::OnLButtonDown(KRWPARAM, int, int) {
    if (!m_bEnable || m_nState != BUTTON_HOVER) return;
    m_nState = BUTTON_PRESSED;
    SendEvent(KRE_BUTTON_DOWN, 0, 0);
}

// The state is back at hover before the click event goes out, so an owner that reads m_nState on
// the event finds the look to draw.
void CButtonGraphicManual::OnLButtonUp(KRWPARAM, int, int) {
    if (!m_bEnable || m_nState != BUTTON_PRESSED) return;
    m_nState = BUTTON_HOVER;
    SendEvent(KRE_BUTTON_CLICK, 0, 0);
}
