/*
 * Gives the endings a common close: new items shown one at a time over the last picture, then the
 * music fade and the cross-fade to white. _ItemSetup counts the items and sets the first wait; the
 * display row then calls _ItemDisplay until it returns 1. Between calls the progress is held in
 * m_nItem and m_bItemShown, so _ItemSetup has to run first.
 */
#include "sequences/Ending.h"

#include "engine/config/game_variant.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIScreenManager.h"
#include "platform/clock.h"

const STEPROW CEnding::kItemDisplay = step::AfterTick(0, {step::Call<&CEnding::_ItemDisplay>()});
const STEPROW CEnding::kFadeOut = step::AtOnce({step::FadeOutMusic()});
const STEPROW CEnding::kClose = step::AtOnce({step::Fill(255, 255, 255), step::Transition(6, 62)}, step::End);

CEnding::CEnding(int32_t nSteps, int32_t nTargetOne, int32_t nTargetTwo, int32_t nTargetThree)
    : CStepSequence(nSteps, Advance::Clamped, Skip::ByParts, SkipButton::Right) {
    _BindSlot(kA, &m_A);
    _BindSlot(kItemSlot, &m_Item);
    _BindSlot(kItemCanvasSlot, &m_ItemCanvas);
    _SetPartTarget(0, nTargetOne);
    _SetPartTarget(1, nTargetTwo);
    _SetPartTarget(2, nTargetThree);
}

CEnding::~CEnding() = default;

void CEnding::_ClearOwn() {
    m_nItemCount = 0;
    m_nItem = 0;
}

int CEnding::_ItemSetup(const STEPACTION&) {
    m_rcItem = {kItemLeft, kItemTop, kItemRight, kItemBottom};
    int32_t count = 0;
    if (!krs::IsExtendedEdition() && m_lpData) count = m_lpData->GamListNewItems();
    // A negative count becomes 0 and a count of 14 becomes 10, which bounds m_nItem when it
    // indexes m_wNewItems.
    m_nItemCount = count < 0 ? 0 : count > kMaxItems ? kMaxItems : count;
    m_nItem = 0;
    m_bItemShown = 0;
    // With items the first one appears after 2 seconds; without, the last picture stands for 5
    // seconds and the display row ends on its first call.
    _SetWakeTime(m_nItemCount != 0 && !krs::IsExtendedEdition() ? 2000 : 5000);
    m_ItemCanvas.Create(m_A.m_nWidth, m_A.m_nHeight);
    return 1;
}

int CEnding::_ItemDisplay(const STEPACTION&) {
    // The row waits for the wake time (strictly later, measured across the wrap).
    if (m_nItem >= m_nItemCount) return 1;
    // Calls alternate: one shows item m_nItem for 2000 ms, the next hides it for 500 ms and moves
    // on. Three items take six calls and about 7.5 seconds.
    if (!m_bItemShown) {
        // Emptied first: a missing item picture shows no item rather than the last one.
        m_Item.Release();
        const int16_t number = m_lpData ? m_lpData->m_wNewItems[m_nItem] : 0;
        _LoadFormatted(&m_Item, "%s%02ld%s", "ed_item", long(number), ".cgf");
        m_ItemCanvas.BitBlt(kItemLeft, kItemTop, &m_A, kItemLeft, kItemTop, kItemRight, kItemBottom,
                            platform::gfx::kRopCopy);
        const auto& rc = m_Item.m_rcSrc;
        if (m_Item.m_lpBits) m_ItemCanvas.AlphaBlt(kItemX, kItemY, &m_Item, rc.left, rc.top, rc.right, rc.bottom);
        _WipeItemRect();
        m_bItemShown = 1;
        m_dwStepTick = platform::GetTickCount() + 2000;
    } else {
        m_ItemCanvas.BitBlt(kItemLeft, kItemTop, &m_A, kItemLeft, kItemTop, kItemRight, kItemBottom,
                            platform::gfx::kRopCopy);
        _WipeItemRect();
        m_bItemShown = 0;
        ++m_nItem;
        m_dwStepTick = platform::GetTickCount() + 500;
    }
    return 0;
}

void CEnding::_WipeItemRect() {
    CGDIScreenManager* sm = m_lpScreenManager;
    if (!sm) return;
    sm->Draw(kItemLeft, kItemTop, &m_ItemCanvas, kItemLeft, kItemTop, kItemRight, kItemBottom);
    sm->m_bDirty = 1;
    sm->m_rcDirty = {kItemLeft, kItemTop, kItemRight, kItemBottom};
    _StartTransition(11, 25, 0, 21, 3, 5);
}
