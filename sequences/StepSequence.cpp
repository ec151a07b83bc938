/*
 * Runs a table of constant rows as a timed show of pictures, music and effects, handling at most
 * one row per frame. OnCreate resets the run and has the subclass fill the table; OnFrame then
 * hands the row at m_nStep to _RunRow, which checks its wait, passes its actions to _RunAction and
 * picks the next index. Cues count from m_dwMusicStart, so a Music or StartClock action has to
 * come before rows that use them, while tick waits count from m_dwStepTick. Skip buttons just move
 * m_nStep, and an index equal to m_nStepCount means finished. The registry at the end maps game,
 * task id and variant to the function that builds a sequence.
 */
#include "sequences/StepSequence.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <utility>

#include "engine/audio/AudioManager.h"
#include "engine/core/TaskFactory.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/GDIScreenManager.h"
#include "platform/clock.h"

namespace {

// One observer serves all sequences. Being a function-local static, it is built on first use, so
// it can be set during static initialisation.
CStepSequence::Observer& StepObserver() {
    static CStepSequence::Observer observer;
    return observer;
}

// Halves rounded toward minus infinity.
int32_t FloorHalf(int32_t v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

}  // namespace

CStepSequence::CStepSequence(int32_t nCapacity, Advance advance, Skip skip, SkipButton button)
    : m_nStepCapacity(nCapacity < 0 ? 0 : nCapacity), m_Advance(advance), m_Skip(skip), m_SkipButton(button) {
    m_pfnStep.reserve(size_t(m_nStepCapacity));
    // A virtual call made during base construction does not reach the subclass, so its _ClearOwn
    // first runs from OnCreate. Until then the subclass fields hold their own initialisers.
    _Clear();
}

CStepSequence::~CStepSequence() = default;

// Slots and part targets are left alone, because a subclass binds them once in its constructor and
// a new run still needs them.
void CStepSequence::_Clear() {
    m_nStepCount = 0;
    m_nStep = 0;
    m_dwStepTick = 0;
    m_bPartOne = m_bPartTwo = m_bPartThree = 0;
    m_dwMusicStart = 0;
    m_pfnStep.clear();
    _ClearOwn();
}

// Clearing comes first because _FillTable appends; otherwise a second run would add its rows after
// the old ones, up to the capacity.
int CStepSequence::OnCreate() {
    _Clear();
    _FillTable();
    return m_nStepCount;
}

void CStepSequence::OnStart() {}

// Keeps the pointer and not a copy, so rows must outlive the sequence, as static constexpr tables
// do. _AddSteps ignores the result, so rows beyond the capacity are dropped silently; raise the
// constructor's capacity when a table grows.
int CStepSequence::_AddStep(const STEPROW* lpRow) {
    if (m_nStepCount >= m_nStepCapacity) return 0;
    m_pfnStep.push_back(lpRow);
    ++m_nStepCount;
    return 1;
}

void CStepSequence::SetObserver(Observer observer) { StepObserver() = std::move(observer); }

// The observer hears of an index before its row runs, and once while the index stays the same,
// however many frames the row waits.
void CStepSequence::OnFrame() {
    const Observer& observer = StepObserver();
    if (observer && m_nStep != m_nObserved && m_nStep < m_nStepCount) {
        m_nObserved = m_nStep;
        observer(*this, m_nStep, false);
    }
    if (m_nStep >= 0 && m_nStep < m_nStepCount) {
        const STEPROW* row = m_pfnStep[size_t(m_nStep)];
        if (row) {
            _RunRow(*row);
            return;
        }
        // A null entry ends the run in this same frame, falling through to the result below. After
        // an ordinary last row the result goes out on the next frame. It is sent again on each
        // further frame, but the observer is told once.
        m_nStep = m_nStepCount;
    }
    SendEvent(KRE_RESULT, 0, 0);
    if (observer && !m_bResultObserved) {
        m_bResultObserved = true;
        observer(*this, m_nStepCount, true);
    }
}

// Nothing remembers how far a row got. When a routine returns 0, or the row ends in Stay, the next
// frame tests the wait again and starts from the first action. Actions placed before a waiting
// routine are therefore repeated each frame, so loads or music belong in an earlier row.
void CStepSequence::_RunRow(const STEPROW& row) {
    switch (row.when) {
    case StepWhen::AtOnce:
        break;
    case StepWhen::Cue:
        if (!_WaitCue(row.cue)) return;
        break;
    case StepWhen::From:
        if (!_CueReached(row.cue)) return;
        break;
    case StepWhen::AfterTick:
        if (!_StepTickPassed(row.cue)) return;
        break;
    }
    const int32_t step = m_nStep;
    // Reset per pass, so a wake time set by an earlier row cannot affect this row's advance.
    m_bWakeSet = false;
    for (const STEPACTION& a : row.act) {
        if (a.op == StepOp::None) break;
        if (!_RunAction(a)) return;
        // A routine that moved the index itself has decided where the row goes.
        if (m_nStep != step) return;
    }
    switch (row.then) {
    case StepThen::Next:
        // In Clamped mode _NextStep overwrites the step tick with the current time, so a wake time
        // is saved and put back. With SetStepTick(300) at tick 10000, the next row's AfterTick(0)
        // waits for 10300; without the restore it would act almost at once.
        if (m_bWakeSet) {
            const uint32_t wake = m_dwStepTick;
            _NextStep();
            m_dwStepTick = wake;
        } else {
            _NextStep();
        }
        break;
    case StepThen::Stay:
        break;
    case StepThen::End:
        m_nStep = m_nStepCount;
        break;
    case StepThen::To:
        // Clamped to the table: in a 12-row table To(-1) gives 0 and To(99) gives 12, the end.
        // Unlike Next, a jump does not retake the step tick, so an AfterTick row at the target
        // measures from the older one.
        m_nStep = row.target < 0 ? 0 : row.target > m_nStepCount ? m_nStepCount : row.target;
        break;
    }
}

// Only a routine returning 0 gives false. Actions that find no slot, manager or name are passed
// over and the row goes on, so a missing picture does not stall the sequence.
bool CStepSequence::_RunAction(const STEPACTION& a) {
    CGDIScreenManager* sm = m_lpScreenManager;
    CAudioManager* audio = m_lpAudioManager;
    switch (a.op) {
    case StepOp::None:
        break;
    case StepOp::Load:
        if (CGDIGraphic* g = _Slot(a.n[0])) g->Load(a.name);
        break;
    case StepOp::Release:
        if (CGDIGraphic* g = _Slot(a.n[0])) g->Release();
        break;
    case StepOp::Draw:
        _DrawPicture(_Slot(a.n[0]), a.n[1], a.n[2]);
        break;
    case StepOp::DrawCentred:
        _DrawCentred(_Slot(a.n[0]));
        break;
    case StepOp::DrawDirect: {
        CGDIGraphic* g = _Slot(a.n[0]);
        if (sm && g && g->m_lpBits) {
            // Row bounds are inclusive: 10 and 19 show ten rows. The builder's defaults, 0 and -1,
            // fail this test and select the full height.
            const bool rows = a.n[4] >= a.n[3];
            sm->DrawDirect(a.n[1], a.n[2], g, 0, rows ? a.n[3] : 0, g->m_nWidth - 1,
                           rows ? a.n[4] : g->m_nHeight - 1);
        }
        break;
    }
    case StepOp::Fill:
        _FillScreen(a.n[0], a.n[1], a.n[2]);
        break;
    case StepOp::Flash:
        if (sm) {
            CGDIGraphic& back = sm->m_BackBuffer;
            back.Fill(a.n[0], a.n[1], a.n[2]);
            sm->DrawDirect(0, 0, &back, 0, 0, back.m_nWidth - 1, back.m_nHeight - 1);
        }
        break;
    case StepOp::Transition:
        _StartTransition(a.n[0], a.n[1], a.n[2], a.n[3], a.n[4], a.n[5]);
        break;
    case StepOp::Music:
        _StartMusic(a.n[0], uint32_t(a.n[1]));
        break;
    case StepOp::StartClock:
        m_dwMusicStart = platform::TimeGetTime();
        break;
    case StepOp::StopMusic:
        if (audio) audio->StopBGM();
        break;
    case StepOp::FadeOutMusic:
        if (audio) audio->StopFadeOutBGM();
        break;
    case StepOp::StopAll:
        if (audio) audio->StopAll();
        break;
    case StepOp::Sound:
        if (audio && a.name) audio->PlaySE(a.name);
        break;
    case StepOp::Sleep:
        if (a.n[0] > 0) platform::Sleep(uint32_t(a.n[0]));
        break;
    case StepOp::PartOn:
    case StepOp::PartOff:
        if (int32_t* flag = _PartFlag(a.n[0])) *flag = a.op == StepOp::PartOn ? 1 : 0;
        break;
    case StepOp::SetStepTick:
        _SetWakeTime(uint32_t(a.n[0]));
        break;
    case StepOp::Routine:
        if (a.routine) return a.routine(*this, a) != 0;
        break;
    case StepOp::LoadFresh:
        if (CGDIGraphic* g = _Slot(a.n[0])) {
            g->Release();
            g->Load(a.name);
        }
        break;
    case StepOp::LoadBatch:
        // An unbound slot skips its own entry and the rest still load. The alpha plane is dropped
        // after the load, since it belongs to the picture just loaded.
        for (int32_t i = 0; a.batch && i < a.n[0]; ++i) {
            const STEPLOAD& e = a.batch[i];
            CGDIGraphic* g = _Slot(e.slot);
            if (!g) continue;
            if (e.fresh) g->Release();
            g->Load(e.name);
            if (e.opaque) g->ReleaseAlpha();
        }
        break;
    case StepOp::Opaque:
        if (CGDIGraphic* g = _Slot(a.n[0])) g->ReleaseAlpha();
        break;
    case StepOp::Canvas:
        if (CGDIGraphic* g = _Slot(a.n[0])) g->Create(m_nWidth, m_nHeight);
        break;
    case StepOp::FillSlot:
        if (CGDIGraphic* g = _Slot(a.n[0])) g->Fill(a.n[1], a.n[2], a.n[3]);
        break;
    case StepOp::CopySlot: {
        CGDIGraphic* dst = _Slot(a.n[0]);
        CGDIGraphic* src = _Slot(a.n[1]);
        if (dst && src && src != dst && src->m_lpBits) {
            const auto& rc = src->m_rcSrc;
            dst->BitBlt(0, 0, src, rc.left, rc.top, rc.right, rc.bottom, platform::gfx::kRopCopy);
        }
        break;
    }
    // The slot's picture gives just the size of the dirty rectangle, taken from the top left
    // corner: a 200 by 100 picture marks 0, 0 to 199, 99. Its pixels are not drawn.
    case StepOp::FillOver: {
        const CGDIGraphic* g = _Slot(a.n[3]);
        if (g && g->m_lpBits)
            _FillScreenRect(a.n[0], a.n[1], a.n[2], 0, 0, g->m_nWidth - 1, g->m_nHeight - 1);
        else
            _FillScreenRect(a.n[0], a.n[1], a.n[2], 0, 0, m_nWidth - 1, m_nHeight - 1);
        break;
    }
    case StepOp::DrawDirectBack:
        if (sm) _DrawDirect(&sm->m_BackBuffer, 0, 0);
        break;
    case StepOp::ShowColour:
        _ShowColour(a.n[0], a.n[1], a.n[2]);
        break;
    case StepOp::ShowPicture:
        _ShowPicture(a.name);
        break;
    case StepOp::Negative:
        _Negative(_Slot(a.n[0]));
        break;
    }
    return true;
}

// Plain leaves m_dwStepTick untouched, so under it an AfterTick wait does not restart with each
// row.
void CStepSequence::_NextStep() {
    if (m_Advance == Advance::Plain) {
        ++m_nStep;
        return;
    }
    if (m_nStep < m_nStepCount) ++m_nStep;
    if (m_nStep > m_nStepCount) m_nStep = m_nStepCount;
    m_dwStepTick = platform::GetTickCount();
}

// Far from the cue it returns at once so frames keep running; within 500 ms it sleeps out the
// rest, aiming 2 ms early. With the clock started at 10000 and cue 2600, time 12000 leaves 600 and
// returns false; time 12150 leaves 450, sleeps 448 and returns true. A cue already past gives a
// negative remainder and acts without sleeping. The signed difference also holds when the timer
// wraps.
bool CStepSequence::_WaitCue(int32_t nCue) {
    const int32_t remaining = int32_t(m_dwMusicStart + uint32_t(nCue) - platform::TimeGetTime());
    if (remaining > 500) return false;
    const int32_t wait = int32_t(m_dwMusicStart + uint32_t(nCue - 2) - platform::TimeGetTime());
    if (wait > 0) platform::Sleep(uint32_t(wait));
    return true;
}

// Never sleeps, so the row acts on the first frame at or after the cue. Until the music clock is
// started, m_dwMusicStart is 0 and the raw timer value is compared.
bool CStepSequence::_CueReached(int32_t nCue) {
    const uint32_t elapsed = platform::TimeGetTime() - m_dwMusicStart;
    return elapsed >= uint32_t(nCue);
}

bool CStepSequence::_StepTickPassed(int32_t nMs) {
    // Strictly past the wake time, measured across the tick count's wrap.
    return int32_t(platform::GetTickCount() - (m_dwStepTick + uint32_t(nMs))) > 0;
}

void CStepSequence::_SetWakeTime(uint32_t dwMs) {
    m_dwStepTick = platform::GetTickCount() + dwMs;
    m_bWakeSet = true;
}

// The clock is read after the sleep, so cues do not include dwSleepMs. It starts even without an
// audio manager, which keeps cue rows moving in silence.
void CStepSequence::_StartMusic(int32_t nTrack, uint32_t dwSleepMs) {
    if (m_lpAudioManager) m_lpAudioManager->PlayBGMNonLoop(nTrack);
    platform::Sleep(dwSleepMs);
    m_dwMusicStart = platform::TimeGetTime();
}

void CStepSequence::OnLButtonUp(KRWPARAM, int, int) {
    if (m_SkipButton != SkipButton::Left) return;
    if (m_Skip == Skip::ToEnd) _SkipToEnd();
    else if (m_Skip == Skip::ByParts) _SkipByParts();
}

void CStepSequence::OnRButtonUp(KRWPARAM, int, int) {
    if (m_SkipButton != SkipButton::Right) return;
    if (m_Skip == Skip::ToEnd) _SkipToEnd();
    else if (m_Skip == Skip::ByParts) _SkipByParts();
}

void CStepSequence::_SkipToEnd() { m_nStep = m_nStepCount; }

// One click skips one part, the lowest-numbered flag that is set. With parts 0 and 1 on and
// targets 4 and 8, the first click goes to 4 and the next to 8, unless rows change the flags in
// between. With no flag set the click does nothing.
void CStepSequence::_SkipByParts() {
    for (int i = 0; i < kMaxParts; ++i) {
        int32_t* flag = _PartFlag(i);
        if (!*flag) continue;
        *flag = 0;
        const int32_t target = m_nPartTarget[i];
        m_nStep = target < 0 ? 0 : target > m_nStepCount ? m_nStepCount : target;
        return;
    }
}

void CStepSequence::_SetPartTarget(int nPart, int32_t nStep) {
    if (nPart >= 0 && nPart < kMaxParts) m_nPartTarget[nPart] = nStep;
}

// _SkipByParts dereferences the result for each index below kMaxParts without a null test, so
// raising kMaxParts needs a new case here.
int32_t* CStepSequence::_PartFlag(int nPart) {
    switch (nPart) {
    case 0:
        return &m_bPartOne;
    case 1:
        return &m_bPartTwo;
    case 2:
        return &m_bPartThree;
    default:
        return nullptr;
    }
}

// The slot borrows the picture; the sequence's owner of it must keep it alive until after
// OnRelease, which empties bound pictures but leaves them bound.
void CStepSequence::_BindSlot(int nSlot, CGDIGraphic* lpGraphic) {
    if (nSlot >= 0 && nSlot < kMaxSlots) m_lpSlot[nSlot] = lpGraphic;
}

CGDIGraphic* CStepSequence::_Slot(int nSlot) const {
    return nSlot >= 0 && nSlot < kMaxSlots ? m_lpSlot[nSlot] : nullptr;
}

void CStepSequence::OnRelease() {
    for (CGDIGraphic* g : m_lpSlot)
        if (g) g->Release();
    if (m_lpAudioManager) m_lpAudioManager->StopAll();
}

void CStepSequence::_FillScreen(int32_t r, int32_t g, int32_t b) {
    CGDIScreenManager* sm = m_lpScreenManager;
    if (!sm) return;
    sm->m_BackBuffer.Fill(r, g, b);
    sm->m_bDirty = 1;
    sm->m_rcDirty = {0, 0, sm->m_nWidth - 1, sm->m_nHeight - 1};
}

void CStepSequence::_FillScreenRect(int32_t r, int32_t g, int32_t b, int32_t nLeft, int32_t nTop,
                                    int32_t nRight, int32_t nBottom) {
    CGDIScreenManager* sm = m_lpScreenManager;
    if (!sm) return;
    // The fill covers the whole back buffer, whatever the rectangle; the bounds limit only what is
    // marked dirty.
    sm->m_BackBuffer.Fill(r, g, b);
    const int32_t left = std::max(nLeft, 0), top = std::max(nTop, 0);
    const int32_t right = std::min(nRight, sm->m_nWidth - 1), bottom = std::min(nBottom, sm->m_nHeight - 1);
    if (left > right || top > bottom) return;
    sm->m_bDirty = 1;
    sm->m_rcDirty = {left, top, right, bottom};
}

void CStepSequence::_DrawDirect(CGDIGraphic* lpGraphic, int32_t x, int32_t y) {
    CGDIScreenManager* sm = m_lpScreenManager;
    if (!sm || !lpGraphic || !lpGraphic->m_lpBits) return;
    const auto& rc = lpGraphic->m_rcSrc;
    sm->DrawDirect(x, y, lpGraphic, rc.left, rc.top, rc.right, rc.bottom);
}

void CStepSequence::_ShowColour(int32_t r, int32_t g, int32_t b) {
    CGDIScreenManager* sm = m_lpScreenManager;
    if (!sm) return;
    sm->m_FrontCopy.Fill(r, g, b);
    sm->Repaint();
}

void CStepSequence::_ShowPicture(const char* lpszName) {
    CGDIScreenManager* sm = m_lpScreenManager;
    if (!sm || !lpszName) return;
    // Never loaded into the front copy itself: a picture of another size would
    // change the size every presentation and transition takes for granted.
    if (!m_lpScratch) m_lpScratch = std::make_unique<CGDIGraphic>();
    CGDIGraphic& pic = *m_lpScratch;
    // Emptied first so that a failed load leaves no bits, and the test below then keeps the old
    // screen.
    pic.Release();
    pic.Load(lpszName);
    if (pic.m_lpBits) {
        const auto& rc = pic.m_rcSrc;
        sm->m_FrontCopy.BitBlt(0, 0, &pic, rc.left, rc.top, rc.right, rc.bottom, platform::gfx::kRopCopy);
        sm->Repaint();
    }
    pic.Release();
}

// XOR with white inverts each colour value, so 200 becomes 55. Areas outside the picture stay
// white, and an empty slot gives a plain white screen.
void CStepSequence::_Negative(CGDIGraphic* lpGraphic) {
    CGDIScreenManager* sm = m_lpScreenManager;
    if (!sm) return;
    sm->m_FrontCopy.Fill(255, 255, 255);
    if (lpGraphic && lpGraphic->m_lpBits) {
        const auto& rc = lpGraphic->m_rcSrc;
        sm->m_FrontCopy.BitBlt(0, 0, lpGraphic, rc.left, rc.top, rc.right, rc.bottom, platform::gfx::kRopXor);
    }
    sm->Repaint();
}

int CStepSequence::_LoadFormatted(CGDIGraphic* lpGraphic, const char* lpszFormat, ...) {
    if (!lpGraphic || !lpszFormat) return 0;
    char name[128];
    va_list args;
    va_start(args, lpszFormat);
    // vsnprintf returns the length the full name would need, so a cut name is still tried; a
    // negative value means formatting failed.
    const int n = std::vsnprintf(name, sizeof name, lpszFormat, args);
    va_end(args);
    if (n < 0) return 0;
    return lpGraphic->Load(name);
}

void CStepSequence::_DrawPicture(CGDIGraphic* lpGraphic, int32_t x, int32_t y) {
    CGDIScreenManager* sm = m_lpScreenManager;
    if (!sm || !lpGraphic) return;
    const auto& rc = lpGraphic->m_rcSrc;
    sm->Draw(x, y, lpGraphic, rc.left, rc.top, rc.right, rc.bottom);
}

// A picture larger than the screen gets a negative origin. FloorHalf rounds an odd difference
// down: 640 - 643 = -3 gives -2, where plain division would give -1.
void CStepSequence::_DrawCentred(CGDIGraphic* lpGraphic) {
    if (!lpGraphic) return;
    _DrawPicture(lpGraphic, FloorHalf(m_nWidth - lpGraphic->m_nWidth), FloorHalf(m_nHeight - lpGraphic->m_nHeight));
}

// StartEffect takes just the effect number, so the settings are stored beforehand. All five are
// overwritten each time, so none carries over from the previous transition.
void CStepSequence::_StartTransition(int32_t nEffect, int32_t nInterval, int32_t nSteps, int32_t nMap,
                                     int32_t nThreshold, int32_t nFade) {
    CGDIScreenManager* sm = m_lpScreenManager;
    if (!sm) return;
    sm->m_nEffectInterval = nInterval;
    sm->m_nEffectSteps = nSteps;
    sm->m_nEffectMap = nMap;
    sm->m_nEffectThreshold = nThreshold;
    sm->m_nEffectFade = nFade;
    sm->StartEffect(nEffect);
}

namespace {

struct SequenceKey {
    krs::Game game;
    int32_t id;
    bool operator<(const SequenceKey& o) const { return game != o.game ? game < o.game : id < o.id; }
};

std::map<SequenceKey, std::map<int32_t, KRSEQUENCEMAKER>>& SequenceMakers() {
    static std::map<SequenceKey, std::map<int32_t, KRSEQUENCEMAKER>> makers;
    return makers;
}

}  // namespace

// The factory function captures the game and id and looks up the variant when a task is made, so
// variants added later are found too. Registering another variant of the same id adds to its map
// and replaces the factory entry with an equivalent one.
void KRRegisterSequence(krs::Game game, int32_t nTaskId, int32_t nVariant, KRSEQUENCEMAKER maker) {
    SequenceMakers()[{game, nTaskId}][nVariant] = maker;
    GetTaskFactory().Register(game, nTaskId, [game, nTaskId](int32_t variant) -> CKRTaskGroup* {
        const auto& byVariant = SequenceMakers()[{game, nTaskId}];
        const auto it = byVariant.find(variant);
        return it != byVariant.end() && it->second ? it->second() : nullptr;
    });
}
