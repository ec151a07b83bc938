/*
 * Plays the opening logo as a timed table of steps: pictures are blended one after another onto a
 * canvas, which is then faded to white. The canvas is bound to a slot so that the table's draw
 * steps can reach it, while the member functions called from the table change what it holds. Both
 * editions share the picture stages and differ in the ending, a fade computed here frame by frame
 * or a white fill with a transition.
 */
#include "screens/Logo.h"

#include <cstdio>

#include "engine/config/game_variant.h"
#include "engine/core/TaskFactory.h"
#include "engine/graphics/GDIScreenManager.h"
#include "platform/clock.h"

namespace {

constexpr int32_t kLogoX = 190, kLogoY = 150;
constexpr int kCanvasSlot = 0;
constexpr uint32_t kFadeStart = 4400;
constexpr uint32_t kFadePeriod = 80;
constexpr int32_t kFadeStep = 6;

}  // namespace

CLogo::CLogo()
    : CStepSequence(krs::IsExtendedEdition() ? kStepsExtended : kStepsMain, Advance::Clamped, Skip::ToEnd,
                    SkipButton::Left) {
    _BindSlot(kCanvasSlot, &m_Canvas);
}

CLogo::~CLogo() = default;

void CLogo::_ClearOwn() {
    m_dwFadeNext = 0;
    m_rcFade = {0, 0, 0, 0};
    m_nOpacity = 0;
}

void CLogo::_FillTable() {
    using namespace step;
    // Stage n shows the canvas as it stood, then blends picture n + 1 onto it, so
    // each picture is first seen one stage after it was blended.
    static constexpr STEPROW kStages[] = {
        AtOnce({Call<&CLogo::_Setup>(), Sound("logo"), Sleep(1), StartClock()}),
        From(1000, {DrawDirect(kCanvasSlot, 0, 0), Call<&CLogo::_Blend>(1)}),
        From(1953, {DrawDirect(kCanvasSlot, 0, 0), Call<&CLogo::_Blend>(2)}),
        From(2435, {DrawDirect(kCanvasSlot, 0, 0), Call<&CLogo::_Blend>(3)}),
        From(2912, {DrawDirect(kCanvasSlot, 0, 0), Call<&CLogo::_Blend>(4)}),
        From(3379, {DrawDirect(kCanvasSlot, 0, 0), Call<&CLogo::_Blend>(5)}),
        From(3864, {DrawDirect(kCanvasSlot, 0, 0)}),
    };
    static constexpr STEPROW kFadeExtended[] = {
        From(4400, {Call<&CLogo::_FadeSetup>()}),
        AtOnce({Call<&CLogo::_Fade>()}),
        From(9000, {}, End),
    };
    static constexpr STEPROW kFadeMain[] = {
        From(4400, {Fill(255, 255, 255), Transition(7, 140)}),
    };
    _AddSteps(kStages);
    if (krs::IsExtendedEdition())
        _AddSteps(kFadeExtended);
    else
        _AddSteps(kFadeMain);
}

// Loads every picture up front, ahead of StartClock in the table, so that loading time does not
// eat into the stage times. The first picture is copied onto the white canvas, and the later ones
// are blended over it.
int CLogo::_Setup(const STEPACTION&) {
    m_Canvas.Create(m_nWidth, m_nHeight);
    char name[32];
    for (int i = 0; i < kPictures; ++i) {
        std::snprintf(name, sizeof name, "logo_kelto%d.cgf", i + 1);
        m_Picture[i].Load(name);
    }
    m_Canvas.Fill(255, 255, 255);
    CGDIGraphic& first = m_Picture[0];
    m_Canvas.BitBlt(kLogoX, kLogoY, &first, first.m_rcSrc.left, first.m_rcSrc.top, first.m_rcSrc.right,
                    first.m_rcSrc.bottom, platform::gfx::kRopCopy);
    return 1;
}

int CLogo::_Blend(const STEPACTION& a) {
    if (a.n[0] < 0 || a.n[0] >= kPictures) return 1;
    CGDIGraphic& pic = m_Picture[a.n[0]];
    m_Canvas.AlphaBlt(kLogoX, kLogoY, &pic, pic.m_rcSrc.left, pic.m_rcSrc.top, pic.m_rcSrc.right,
                      pic.m_rcSrc.bottom);
    return 1;
}

int CLogo::_FadeSetup(const STEPACTION&) {
    // Matches the 4400 of the table row that calls this, so the first fade step is due at once;
    // change the two together.
    m_dwFadeNext = kFadeStart;
    m_rcFade = {160, 120, 480, 360};
    m_Canvas.CreateAlpha();
    m_nOpacity = 255;
    return 1;
}

// Returning 0 keeps this step running and 1 lets the table go on. Opacity falls from 255 by 6
// every 80 ms: after 43 steps it is -3, due at 4400 + 43 * 80 = 7840, and the next value, -9, is
// below -5 and ends the fade. The table then waits until 9000.
int CLogo::_Fade(const STEPACTION&) {
    // The frame after the last visible one draws the region white once more at
    // once and moves on.
    const bool done = m_nOpacity < -5;
    if (!done && platform::TimeGetTime() - m_dwMusicStart < m_dwFadeNext) return 0;
    if (CGDIScreenManager* sm = m_lpScreenManager) {
        sm->m_BackBuffer.Fill(255, 255, 255);
        // Source and target use the same corner, so the faded part stays exactly where the canvas
        // was drawn at 0, 0.
        sm->m_BackBuffer.AlphaBltOpacity(m_rcFade.left, m_rcFade.top, &m_Canvas, m_rcFade.left, m_rcFade.top,
                                         m_rcFade.right, m_rcFade.bottom, m_nOpacity);
        sm->m_bDirty = 1;
        sm->m_rcDirty = {m_rcFade.left, m_rcFade.top, m_rcFade.right, m_rcFade.bottom};
    }
    m_nOpacity -= kFadeStep;
    // Advances from the planned time and not from the current one, so late frames are caught up
    // and the fade keeps its total length.
    m_dwFadeNext += kFadePeriod;
    return done ? 1 : 0;
}

void CLogo::Register() {
    for (krs::Game game : {krs::Game::Extended, krs::Game::Main})
        GetTaskFactory().Register(game, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CLogo; });
}
