/*
 * Steps through the view list one picture at a time, with m_bShowRequest as the link between input
 * and drawing: a click advances the index and sets it, and the next frame loads and draws the
 * picture. For a tall picture the frames then run the automatic scroll, and once that ends or is
 * stopped they carry out m_nCommand, which the mouse handlers set. m_nRemaining counts pixels
 * during the automatic scroll and wheel steps during hand scrolling.
 */
#include "screens/GalleryViewer.h"

#include "engine/config/game_variant.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIScreenManager.h"
#include "platform/clock.h"
#include "platform/ui/events.h"

namespace {

// Pointer bands from the top and from the bottom edge.
constexpr int kFastBand = 50;
constexpr int kSlowBand = 100;

// The result is added to m_nScroll, the first picture row on screen, so a negative step moves
// toward the top of the picture.
int32_t StepOf(int32_t command) {
    switch (command) {
    case CCgViewer::SCROLL_UP_FAST: return -3;
    case CCgViewer::SCROLL_UP: return -1;
    case CCgViewer::SCROLL_DOWN: return 1;
    case CCgViewer::SCROLL_DOWN_FAST: return 3;
    default: return 0;
    }
}

}  // namespace

int CCgViewer::OnCreate() {
    m_rcSrc = {0, 0, 0, 0};
    m_nIndex = 0;
    m_nScroll = m_nScrollMax = m_nScrollMin = 0;
    m_nCommand = SCROLL_NONE;
    m_bScrollable = m_bAutoScroll = 0;
    m_nRemaining = 0;
    m_nDirection = -1;
    m_dwNextScroll = m_dwNextManual = 0;
    m_bEnded = 0;
    m_bShowRequest = 1;
    _SetBackResult(0, 0);
    return 1;
}

// The first picture is shown by the first frame; there is nothing to enable.
void CCgViewer::OnStart() {}

int32_t CCgViewer::_CurrentId() const {
    // The list has room for ten ids and no terminator when all ten are used.
    if (!m_lpData || m_nIndex < 0 || m_nIndex >= kViewList) return 0;
    return m_lpData->m_wCgViewList[m_nIndex];
}

// The scroll state is reset before loading, so that a picture that fails leaves m_bScrollable at 0
// and OnFrame has nothing to scroll.
void CCgViewer::_ShowCg() {
    m_nScroll = 0;
    m_nCommand = SCROLL_NONE;
    m_bScrollable = m_bAutoScroll = 0;
    m_nRemaining = 0;
    m_nDirection = -1;
    m_bShowRequest = 0;
    const uint32_t now = platform::GetTickCount();
    m_dwNextScroll = now;  // the first automatic step is due at once
    m_dwNextManual = now;

    m_Picture.Release();
    const int32_t id = _CurrentId();
    const char* name = id != 0 && m_lpData ? m_lpData->GamGetCgRecord(id) : nullptr;
    // A picture that has no record or does not load leaves the screen as it is; the
    // next click moves on.
    if (!name || !m_Picture.Load(name)) {
        m_Picture.Release();
        return;
    }
    if (m_Picture.m_nHeight > m_nHeight) {
        m_bScrollable = m_bAutoScroll = 1;
        m_nScrollMax = m_Picture.m_nHeight - m_nHeight;
        m_nScroll = m_nScrollMax;  // the bottom first
        // The way up and back in pixels: a picture of 600 rows on a screen of 480 gives
        // m_nScrollMax = 120 and 240 pixels to go.
        m_nRemaining = 2 * m_nScrollMax;
        m_nDirection = -1;
        m_rcSrc = {0, m_nScroll, m_Picture.m_nWidth - 1, m_Picture.m_nHeight - 1};
    } else {
        m_nScrollMax = 0;
        m_rcSrc = {m_Picture.m_rcSrc.left, m_Picture.m_rcSrc.top, m_Picture.m_rcSrc.right, m_Picture.m_rcSrc.bottom};
    }
    if (m_lpScreenManager) m_lpScreenManager->Draw(0, 0, &m_Picture, m_rcSrc.left, m_rcSrc.top, m_rcSrc.right, m_rcSrc.bottom);
    _StartFadeIn();
}

// Right and bottom are inclusive, hence the - 1: at m_nScroll = 120 with 480 screen rows, rows 120
// to 599 are drawn.
void CCgViewer::_DrawBand() {
    if (!m_lpScreenManager) return;
    m_lpScreenManager->DrawDirect(0, 0, &m_Picture, 0, m_nScroll, m_Picture.m_nWidth - 1, m_nScroll + m_nHeight - 1);
}

// Takes one step and turns round at either end, clamping so that the band stays inside the
// picture. With m_nScrollMax = 120, 40 steps of 3 reach the top and 40 more the bottom; the 80th
// starts with 3 pixels remaining, which is below 4 and ends the scroll.
void CCgViewer::_AutoScroll() {
    const int32_t before = m_nRemaining;
    m_nScroll += kAutoStep * m_nDirection;
    if (m_nDirection < 0 && m_nScroll <= m_nScrollMin) {
        m_nScroll = m_nScrollMin;
        m_nDirection = -m_nDirection;
    } else if (m_nDirection > 0 && m_nScroll >= m_nScrollMax) {
        m_nScroll = m_nScrollMax;
        m_nDirection = -m_nDirection;
    }
    _DrawBand();
    platform::Sleep(kAutoPause);
    // Counted from after the drawing and the pause, so a slow frame delays the next step and is
    // not made up for by a burst of steps.
    m_dwNextScroll = platform::GetTickCount() + kAutoInterval;
    m_nRemaining -= kAutoStep;
    if (before < 4) {
        m_bAutoScroll = 0;
        m_nCommand = SCROLL_NONE;
    }
}

void CCgViewer::_ManualScroll() {
    // No command, no step (and no count taken off a wheel's steps).
    if (m_nCommand == SCROLL_NONE) return;
    const uint32_t now = platform::GetTickCount();
    if (!platform::TickReached(now, m_dwNextManual)) return;
    m_dwNextManual = now + kManualInterval;
    m_nDirection = StepOf(m_nCommand);
    m_nScroll += m_nDirection;
    if (m_nScroll < m_nScrollMin) m_nScroll = m_nScrollMin;
    if (m_nScroll > m_nScrollMax) m_nScroll = m_nScrollMax;
    _DrawBand();
    // Ends a wheel movement after its last step; without this the command would go on until the
    // pointer moved.
    if (m_nRemaining > 0 && --m_nRemaining == 0) m_nCommand = SCROLL_NONE;
}

void CCgViewer::OnFrame() {
    if (m_bShowRequest) {
        _ShowCg();
        return;
    }
    if (m_bAutoScroll) {
        if (platform::TickReached(platform::GetTickCount(), m_dwNextScroll)) _AutoScroll();
    } else if (m_bScrollable) {
        _ManualScroll();
    }
}

void CCgViewer::OnMouseMove(KRWPARAM, int, int y) {
    if (!m_bScrollable || m_bAutoScroll) return;
    // The fast bands are tested first because they lie inside the slow ones. On a screen of 480
    // rows, y up to 49 is fast and 50 to 99 slow; at the bottom, 381 to 430 is slow and anything
    // beyond fast.
    if (y < kFastBand)
        m_nCommand = SCROLL_UP_FAST;
    else if (y < kSlowBand)
        m_nCommand = SCROLL_UP;
    else if (y > m_nHeight - kFastBand)
        m_nCommand = SCROLL_DOWN_FAST;
    else if (y > m_nHeight - kSlowBand)
        m_nCommand = SCROLL_DOWN;
    else
        m_nCommand = SCROLL_NONE;
}

void CCgViewer::OnMouseWheel(KRWPARAM wParam, int, int) {
    if (!m_bScrollable || m_bAutoScroll) return;
    m_nCommand = platform::ui::WheelDelta(wParam) > 0 ? SCROLL_UP_FAST : SCROLL_DOWN_FAST;
    // Sets the count and does not add to it, so turning the wheel again restarts the movement: 15
    // steps of 3 pixels, 45 at most.
    m_nRemaining = kWheelSteps;
}

void CCgViewer::OnLButtonUp(KRWPARAM, int, int) {
    if (m_bAutoScroll) {
        m_bAutoScroll = 0;
        m_nCommand = SCROLL_NONE;
        return;
    }
    if (m_bEnded) return;
    // The main game moves on even while the next picture waits to be shown.
    if (m_bShowRequest && krs::IsExtendedEdition()) return;
    // The index may reach 10 after a full list; _CurrentId then returns 0, which ends the viewer
    // just as a 0 entry does.
    ++m_nIndex;
    if (_CurrentId() != 0) {
        m_bShowRequest = 1;
    } else {
        m_bEnded = 1;
        _PostResult(0, 0);
    }
}

void CCgViewer::OnRelease() { m_Picture.Release(); }

void CCgViewer::Register() {
    for (krs::Game game : {krs::Game::Extended, krs::Game::Main})
        GetTaskFactory().Register(game, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CCgViewer; });
}
