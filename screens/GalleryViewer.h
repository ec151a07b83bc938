// The picture viewer of both games' galleries: the pictures of the game data's view
// list one after the other at full size, a left click for the next. A picture taller
// than the screen shows its bottom first and scrolls by itself to the top and back
// (a click stops that); afterwards the pointer near the top or bottom edge and the
// wheel scroll it by hand.
#pragma once

#include <cstdint>

#include "engine/graphics/GDIGraphic.h"
#include "screens/ExtraScreen.h"

class CCgViewer : public CExtraScreen {
public:
    static constexpr int32_t kTaskId = 8;
    static constexpr int kViewList = 10;  // entries of the game data's view list
    // The automatic scroll: pixels per step and the time between steps.
    static constexpr int32_t kAutoStep = 3;
    static constexpr uint32_t kAutoInterval = 20;
    static constexpr uint32_t kAutoPause = 2;
    // Hand scrolling moves one step a frame (the loop runs 60 frames a second); a step
    // is never taken sooner than this after the last one, so frames that come closer
    // together (a late frame and the next on time, or a loop not paced) do not make
    // it faster.
    static constexpr uint32_t kManualInterval = 10;
    static constexpr int32_t kWheelSteps = 15;

    // Scroll commands: from the pointer band or the wheel.
    enum : int32_t { SCROLL_NONE = 0, SCROLL_UP_FAST, SCROLL_UP, SCROLL_DOWN, SCROLL_DOWN_FAST };

    int OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnMouseMove(KRWPARAM wParam, int x, int y) override;
    void OnMouseWheel(KRWPARAM wParam, int x, int y) override;
    void OnLButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnRelease() override;

    struct { int32_t left, top, right, bottom; } m_rcSrc = {0, 0, 0, 0};
    CGDIGraphic m_Picture;
    int32_t m_nIndex = 0;  // into the view list
    int32_t m_nScroll = 0;
    int32_t m_nScrollMax = 0;
    int32_t m_nScrollMin = 0;
    int32_t m_nCommand = SCROLL_NONE;
    int32_t m_bScrollable = 0;
    int32_t m_bAutoScroll = 0;
    int32_t m_nRemaining = 0;
    int32_t m_nDirection = -1;
    uint32_t m_dwNextScroll = 0;
    int32_t m_bShowRequest = 0;
    // Set once the end of the list was posted: later clicks post nothing more.
    int32_t m_bEnded = 0;
    uint32_t m_dwNextManual = 0;

    // Registers the viewer with the task factory of both games.
    static void Register();

protected:
    void _ShowCg();
    void _DrawBand();
    void _AutoScroll();
    void _ManualScroll();
    // The id at the current index, 0 at the end of the list.
    int32_t _CurrentId() const;
};
