/*
 * Shows the message log's lines over a darkened copy of the back buffer. m_Background keeps that
 * picture unchanged until release, and m_Canvas is repainted from it, with the visible lines on
 * top, whenever the view is redrawn. Buttons, keys, wheel and right click all become an action
 * number for _Action, which either scrolls or sends KRE_RESULT to leave. Scrolling and drawing
 * share m_nScroll: the lines shown are the ones just before it.
 */
#include "engine/scenario/Backlog.h"

#include <algorithm>

#include "engine/core/CursorReset.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "engine/graphics/ButtonGraphicUtil.h"
#include "engine/graphics/GDIScreenManager.h"
#include "engine/scenario/MessageLog.h"
#include "engine/scenario/TextWalk.h"
#include "platform/ui/events.h"

namespace {

struct BacklogButton {
    const char* lpszName;
    int32_t x, y;
};

// By child index 1 to 5.
constexpr BacklogButton kButtonTable[CBacklog::kButtons] = {
    {"log_up_slow.cgf", 615, 190},
    {"log_up_fast.cgf", 615, 140},
    {"log_down_slow.cgf", 615, 250},
    {"log_down_fast.cgf", 615, 300},
    {"log_exit.cgf", 575, 455},
};

constexpr int32_t kFadeInEffect = 3;

}  // namespace

CBacklog::~CBacklog() = default;

int CBacklog::OnCreate() {
    CMessageLog* log = m_lpMessageLog;
    // Opens at the newest text: the log's next line number is also the end of the last page.
    m_nScroll = log ? log->m_nLineNo : 0;
    m_bFramed = 0;
    m_bBusy = 0;
    m_rcText = {0, 0, 614, 454};

    if (m_lpScreenManager) {
        // The copy has to be taken before the draws further down put the backlog itself on the
        // screen.
        CGDIGraphic& back = m_lpScreenManager->m_BackBuffer;
        // The story screen as it stands (its scene, without the message window), darker.
        if (m_Background.Create(back.m_nWidth, back.m_nHeight)) {
            m_Background.BitBlt(0, 0, &back, 0, 0, back.m_nWidth - 1, back.m_nHeight - 1, platform::gfx::kRopCopy);
            m_Background.Darken();
        }
        if (m_Canvas.Create(m_Background.m_nWidth, m_Background.m_nHeight))
            m_Canvas.BitBlt(0, 0, &m_Background, 0, 0, m_Background.m_nWidth - 1, m_Background.m_nHeight - 1,
                            platform::gfx::kRopCopy);
    }
    if (m_lpData) buttonutil::CopyCaption(m_Canvas.m_szFace, sizeof m_Canvas.m_szFace, m_lpData->m_System.m_szFontName);

    if (m_lpScreenManager) {
        const auto& rc = m_Background.m_rcSrc;
        m_lpScreenManager->Draw(0, 0, &m_Background, rc.left, rc.top, rc.right, rc.bottom);
        // Fills m_Canvas, so it has to run before the text area is copied from there.
        _DrawLines();
        m_lpScreenManager->Draw(m_rcText.left, m_rcText.top, &m_Canvas, m_rcText.left, m_rcText.top,
                                m_rcText.right, m_rcText.bottom);
    }
    for (int i = 0; i < kButtons; ++i) {
        m_Button[i].Create(kButtonTable[i].lpszName);
        // The child index doubles as the action number when a click comes back through
        // OnReceiveEvent, so kButtonTable must keep the order of ACT_UP_LINE to ACT_EXIT.
        AddTask(&m_Button[i], i + 1, kButtonTable[i].x, kButtonTable[i].y);
    }
    if (m_lpScreenManager) m_lpScreenManager->StartEffect(kFadeInEffect);
    return 1;
}

void CBacklog::OnRelease() {
    m_Background.Release();
    m_Canvas.Release();
    for (CButtonGraphic& b : m_Button) b.OnRelease();
}

void CBacklog::OnStart() {
    // The children stay: they were added at creation.
    for (CButtonGraphic& b : m_Button) {
        b.m_bEnable = 1;
        b.m_nLastX = b.m_nLastY = -1;
    }
    KRResetCursor();
}

void CBacklog::OnFrame() { m_bFramed = 1; }

void CBacklog::OnRButtonUp(KRWPARAM, int, int) { _Action(ACT_EXIT); }

void CBacklog::OnMouseWheel(KRWPARAM wParam, int, int) {
    // The turn that opened the backlog must not scroll it.
    if (!m_bFramed) return;
    // A delta of zero counts as up.
    _Action(platform::ui::WheelDelta(wParam) >= 0 ? ACT_UP_TWO : ACT_DOWN_TWO);
}

void CBacklog::OnKeyDown(KRWPARAM wParam, KRLPARAM) {
    switch (wParam) {
    case platform::ui::kVkPageUp: _Action(ACT_UP_HALF); break;
    case platform::ui::kVkPageDown: _Action(ACT_DOWN_HALF); break;
    case platform::ui::kVkUp: _Action(ACT_UP_LINE); break;
    case platform::ui::kVkDown: _Action(ACT_DOWN_LINE); break;
    default: break;
    }
}

void CBacklog::OnReceiveEvent(KREVENT event) {
    if (event.nCode != KRE_BUTTON_CLICK) return;
    // The range check also keeps a sender of 6 or 7 from being taken for one of the wheel's
    // actions.
    if (event.nSender < 1 || event.nSender > kButtons) return;
    _Action(event.nSender);
}

void CBacklog::_Action(int32_t nAction) {
    // An action that arrives while another is still running, for instance from within SendEvent,
    // is dropped. Every case must leave by break, since a return would keep m_bBusy set and block
    // all later actions.
    if (m_bBusy) return;
    m_bBusy = 1;
    // Rounded down: a page of 15 lines moves by 7. A page of one line gives 0, which only redraws.
    const int32_t half = m_lpMessageLog ? m_lpMessageLog->m_nPageLines / 2 : 0;
    switch (nAction) {
    case ACT_UP_LINE: _Scroll(-1); break;
    case ACT_UP_HALF: _Scroll(-half); break;
    case ACT_DOWN_LINE: _Scroll(1); break;
    case ACT_DOWN_HALF: _Scroll(half); break;
    case ACT_UP_TWO: _Scroll(-2); break;
    case ACT_DOWN_TWO: _Scroll(2); break;
    case ACT_EXIT: SendEvent(KRE_RESULT, 0, 0); break;
    default: break;
    }
    m_bBusy = 0;
}

void CBacklog::_Scroll(int32_t nLines) {
    if (const CMessageLog* log = m_lpMessageLog) {
        const int32_t newest = log->m_nLineNo, page = log->m_nPageLines;
        // While the whole log fits on one page there is nothing to scroll to and m_nScroll stays
        // as it is.
        if (newest > page) {
            // The first line shown must still be held in the ring.
            const int32_t lowest = std::max(page, newest - CMessageLog::kRingLines + page);
            m_nScroll = std::clamp(m_nScroll + nLines, lowest, newest);
        }
    }
    _DrawLines();
    if (m_lpScreenManager)
        m_lpScreenManager->DrawDirect(m_rcText.left, m_rcText.top, &m_Canvas, m_rcText.left, m_rcText.top,
                                      m_rcText.right, m_rcText.bottom);
}

void CBacklog::_DrawLines() {
    // Wipes the lines of the previous view; without it the new text would be drawn over the old.
    // It comes before the null check, so the area is also restored when there is no log.
    m_Canvas.BitBlt(m_rcText.left, m_rcText.top, &m_Background, m_rcText.left, m_rcText.top, m_rcText.right,
                    m_rcText.bottom, platform::gfx::kRopCopy);
    const CMessageLog* log = m_lpMessageLog;
    if (!log) return;
    const int32_t style = m_lpData ? m_lpData->m_System.m_byTextStyle % CGDIGraphic::kTextStyles : 0;
    const int32_t k = std::max(0, std::min(m_nScroll, log->m_nPageLines));
    for (int32_t i = 0; i < k; ++i) {
        char text[krtext::kTextBytes];
        const char* line = log->GetLine(m_nScroll - k + i);
        // The log stores name tags unreplaced. They are filled in here on a local copy, so old
        // lines show the names m_System holds at the time of drawing.
        if (m_lpData)
            krtext::ReplaceNameTags(text, sizeof text, line, m_lpData->m_System);
        else
            krtext::CopyText(text, sizeof text, line);
        m_Canvas.TextOutStyle(style, log->m_nX, log->m_nY + i * log->m_nPitch, text, log->m_nSize, log->m_crText,
                              log->m_crShadow);
    }
}

void CBacklog::Register() {
    GetTaskFactory().Register(krs::Game::Extended, kTaskIdExtended, [](int32_t) -> CKRTaskGroup* { return new CBacklog; });
    GetTaskFactory().Register(krs::Game::Main, kTaskIdMain, [](int32_t) -> CKRTaskGroup* { return new CBacklog; });
}
