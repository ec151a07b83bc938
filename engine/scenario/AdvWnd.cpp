/*
 * Draws the story player's message window from two pictures, one with room for a name and one
 * without, and writes the name centred in its box. CAdv does the rest through the overridden
 * hooks. _FormatName prepares m_szFormatName, which _DrawMessageWindow measures and draws as long
 * as m_szName is not empty.
 */
#include "engine/scenario/AdvWnd.h"

#include <cstring>

#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "engine/scenario/TextWalk.h"

namespace {
constexpr int32_t kFrameX = 50, kFrameY = 388, kFrameColumns = 42, kFrameRows = 3, kFrameSize = 24, kFramePitch = 27;
}  // namespace

int32_t CAdvWnd::NameX(const char* lpszFormatName) {
    const int32_t n = int32_t(std::strlen(lpszFormatName));
    // Each byte counts as half of kNameSize, 12 pixels. Four bytes take 48, so the name starts at
    // (132 - 48) / 2 + 52 = 94; beyond 11 bytes it starts left of 52.
    return (132 - n * kNameSize / 2) / 2 + 52;
}

void CAdvWnd::_SetStartFrame() {
    CAdv::_SetStartFrame();  // the colours
    m_MessageText.SetFrame(kFrameX, kFrameY, kFrameColumns, kFrameRows, kFrameSize, kFramePitch);
}

void CAdvWnd::_FormatName() {
    const size_t n = std::strlen(m_szName);
    if (n == 0) return;  // the last one is kept (and not drawn)
    if (n == 4 && krtext::IsLead(m_szName[0]) && krtext::IsLead(m_szName[2])) {
        // Two two-byte characters get a half-width space between them.
        const char spaced[6] = {m_szName[0], m_szName[1], ' ', m_szName[2], m_szName[3], '\0'};
        KRCopyField(m_szFormatName, spaced);
    } else {
        KRCopyField(m_szFormatName, m_szName);
    }
}

void CAdvWnd::_DrawMessageWindow() {
    // A picture that still has no bits after loading is tried again at the next draw.
    if (!m_MessageFrame.m_lpBits) m_MessageFrame.Load("mg_adv_msg_wnd.cgf");
    if (!m_NameFrame.m_lpBits) m_NameFrame.Load("mg_adv_name_wnd.cgf");
    // Must come first: the frame and the name are painted over it.
    CAdv::_DrawMessageWindow();  // the scene, and the redraw flag through _ShadeMessageBox
    CGDIGraphic& frame = m_szName[0] ? m_NameFrame : m_MessageFrame;
    if (frame.m_lpBits) m_Message.Blt(0, kFrameTop, &frame, 0, 0, frame.m_nWidth - 1, frame.m_nHeight - 1, 0);
    if (!m_szName[0]) return;
    KRCopyField(m_Message.m_szFace, m_lpData->m_System.m_szFontName);
    m_Message.TextOutStyle(m_lpData->m_System.m_byTextStyle % 6, NameX(m_szFormatName), kNameY, m_szFormatName,
                           kNameSize, m_MessageText.m_crText, m_MessageText.m_crShadow);
}

void CAdvWnd::_ShowKeyWait() { _StartKeyWait("mg_adv_key_wait.cgf", kKeyWaitX, kKeyWaitY); }

void CAdvWnd::Register() {
    GetTaskFactory().Register(krs::Game::Extended, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CAdvWnd; });
}
