// The first screen of both games: the maker's logo built from six pictures at
// fixed times on a white canvas, with the logo sound, then a fade to white (a
// cross-fade transition in the main game). A left click ends it.
#pragma once

#include <cstdint>

#include "engine/graphics/GDIGraphic.h"
#include "sequences/StepSequence.h"

class CLogo : public CStepSequence {
public:
    static constexpr int32_t kTaskId = 1;
    static constexpr int kPictures = 6;
    static constexpr int32_t kStepsExtended = 10;
    static constexpr int32_t kStepsMain = 8;

    CLogo();
    ~CLogo() override;

    CGDIGraphic m_Canvas;  // released first when the logo ends, then all sound stops
    CGDIGraphic m_Picture[kPictures];
    // The fade (extended edition): next time (ms after the start), rectangle
    // (inclusive), opacity.
    uint32_t m_dwFadeNext = 0;
    struct { int32_t left, top, right, bottom; } m_rcFade = {0, 0, 0, 0};
    int32_t m_nOpacity = 0;

    // Registers the logo with the task factory for both games.
    static void Register();

protected:
    void _FillTable() override;
    void _ClearOwn() override;

    int _Setup(const STEPACTION&);
    int _Blend(const STEPACTION&);
    int _FadeSetup(const STEPACTION&);
    int _Fade(const STEPACTION&);
};
