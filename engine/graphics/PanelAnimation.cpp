/*
 * Plays a looping picture strip on the back buffer and puts the old background back when stopped.
 * Create loads the strip and resets the playing state, OnAttach saves what lies under the panel
 * and blends a strip with alpha over it, and OnFrame then draws the current frame whenever the
 * interval has passed. Create has to come before SetInterval and Start, because its reset
 * overwrites what they set.
 */
#include "engine/graphics/PanelAnimation.h"

#include "engine/graphics/ButtonGraphicUtil.h"
#include "engine/graphics/GDIScreenManager.h"
#include "platform/clock.h"

CPanelAnimation::CPanelAnimation() = default;
CPanelAnimation::~CPanelAnimation() { OnRelease(); }

void CPanelAnimation::_Reset() {
    m_bPlay = m_bShow = 0;
    m_nSaveX = m_nSaveY = -1;
    m_dwInterval = 1000;
    m_dwNext = 0;
    m_nFrame = m_nFrameCount = 0;
}

int CPanelAnimation::Create(const char* lpszName, int32_t nFrameWidth, int32_t nFrameHeight) {
    OnRelease();
    _Reset();
    if (!lpszName || !m_Strip.Load(lpszName)) {
        buttonutil::TraceCp932("CPanelAnimation::Create", "指定されたファイル名が見つかりません\n[%s]", lpszName);
        return 0;
    }
    CKRTask::Create(nFrameWidth, nFrameHeight, 0);
    if (nFrameWidth > 0 && nFrameHeight > 0) m_Background.Create(nFrameWidth, nFrameHeight);
    // A strip shorter than one frame, or a frame height of 0, gives no frames.
    m_nFrameCount = nFrameHeight > 0 ? m_Strip.m_nHeight / nFrameHeight : 0;
    return 1;
}

void CPanelAnimation::OnRelease() {
    m_Strip.Release();
    m_Background.Release();
}

void CPanelAnimation::OnAttach() {
    m_nSaveX = m_nX;
    m_nSaveY = m_nY;
    if (!m_lpScreenManager || !m_Strip.m_lpBits || m_nFrameCount <= 0) return;
    CGDIGraphic& back = m_lpScreenManager->m_BackBuffer;
    const int32_t l = m_nX, t = m_nY, r = m_nX + m_nWidth - 1, b = m_nY + m_nHeight - 1;
    m_Background.BitBlt(0, 0, &back, l, t, r, b, platform::gfx::kRopCopy);
    // A strip without an alpha plane is opaque: its frames are drawn as they are.
    if (!m_Strip.m_lpAlpha) return;
    CGDIGraphic canvas;
    if (!canvas.Create(m_Strip.m_nWidth, m_Strip.m_nHeight)) return;
    // Each frame gets its own copy of the background at its place in the strip, frame 2 of height
    // 32 at row 64, so the single AlphaBlt below blends them all.
    for (int32_t k = 0; k < m_nFrameCount; ++k)
        canvas.BitBlt(0, k * m_nHeight, &back, l, t, r, b, platform::gfx::kRopCopy);
    canvas.AlphaBlt(0, 0, &m_Strip, m_Strip.m_rcSrc.left, m_Strip.m_rcSrc.top, m_Strip.m_rcSrc.right,
                    m_Strip.m_rcSrc.bottom);
    m_Strip.BitBlt(0, 0, &canvas, canvas.m_rcSrc.left, canvas.m_rcSrc.top, canvas.m_rcSrc.right,
                   canvas.m_rcSrc.bottom, platform::gfx::kRopCopy);
    // The alpha is now worked into the pixels. A second attach leaves at the check above instead
    // of blending twice.
    m_Strip.ReleaseAlpha();
}

void CPanelAnimation::Start() {
    m_bPlay = 1;
    m_bShow = 1;
}

void CPanelAnimation::Stop() {
    m_bPlay = 0;
    m_bShow = 0;
    // Drawn at the position saved in OnAttach, where the background was taken, even if m_nX or
    // m_nY has changed since.
    if (m_lpScreenManager && m_Background.m_lpBits)
        m_lpScreenManager->Draw(m_nSaveX, m_nSaveY, &m_Background, m_Background.m_rcSrc.left,
                                m_Background.m_rcSrc.top, m_Background.m_rcSrc.right, m_Background.m_rcSrc.bottom);
}

void CPanelAnimation::DrawFrame() {
    if (!m_lpScreenManager || !m_Strip.m_lpBits) return;
    const int32_t top = m_nFrame * m_nHeight;
    m_lpScreenManager->Draw(m_nX, m_nY, &m_Strip, 0, top, m_nWidth - 1, top + m_nHeight - 1);
}

void CPanelAnimation::OnFrame() {
    if (!m_bPlay || !m_bShow || m_nFrameCount <= 0) return;
    const uint32_t now = platform::GetTickCount();
    // 0 means that no time has been set yet, so the first frame is drawn at once.
    if (m_dwNext != 0 && !platform::TickReached(now, m_dwNext)) return;
    m_dwNext = now + m_dwInterval;
    DrawFrame();
    // Advanced after drawing, so frame 0 is the first shown after Create; Start does not rewind.
    m_nFrame = (m_nFrame + 1) % m_nFrameCount;
}
