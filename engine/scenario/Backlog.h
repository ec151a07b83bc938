// The backlog: the message log over a darkened picture of the story screen, scrolled
// by its buttons, the keys and the wheel; a right click or its exit button returns
// to the story.
#pragma once

#include <cstdint>

#include "engine/core/KRTask.h"
#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIGraphic.h"

class CBacklog : public CKRTaskGroup {
public:
    static constexpr int32_t kTaskIdExtended = 19;
    static constexpr int32_t kTaskIdMain = 15;
    static constexpr int kButtons = 5;

    // Actions; 1 to 5 are also the buttons' child indices.
    enum : int32_t {
        ACT_UP_LINE = 1,
        ACT_UP_HALF = 2,
        ACT_DOWN_LINE = 3,
        ACT_DOWN_HALF = 4,
        ACT_EXIT = 5,
        ACT_UP_TWO = 6,   // the wheel
        ACT_DOWN_TWO = 7,
    };

    ~CBacklog() override;
    int OnCreate() override;
    void OnRelease() override;
    void OnStart() override;
    void OnFrame() override;
    void OnRButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnMouseWheel(KRWPARAM wParam, int x, int y) override;
    void OnKeyDown(KRWPARAM wParam, KRLPARAM lParam) override;
    void OnReceiveEvent(KREVENT event) override;

    // Registers the backlog with the task factory under both games' ids.
    static void Register();

    struct { int32_t left, top, right, bottom; } m_rcText = {0, 0, 614, 454};
    CGDIGraphic m_Background;  // the story screen, every channel halved
    CGDIGraphic m_Canvas;
    CButtonGraphic m_Button[kButtons];  // child index n at n - 1
    int32_t m_nScroll = 0;  // the line number just past the last line shown
    int32_t m_bFramed = 0;  // a frame has run since the first

protected:
    void _Action(int32_t nAction);
    void _Scroll(int32_t nLines);
    void _DrawLines();

private:
    int32_t m_bBusy = 0;
};
