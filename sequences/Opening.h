// The opening movie of both games: about 223 s of credits, prologue, song title and
// poem, the animated title, the two heroines with animated captions, a run of
// scenes, portraits and flashes, an animated pair picture and a scrolling sky,
// played against track 39 (once). A right click ends it on the next frame.
#pragma once

#include <cstdint>

#include "engine/graphics/GDIGraphic.h"
#include "sequences/StepSequence.h"

class COp : public CStepSequence {
public:
    static constexpr int32_t kTaskId = 2;
    static constexpr int32_t kCapacity = 102;
    static constexpr int32_t kSteps = 92;
    static constexpr int32_t kTrack = 39;
    // Picture slots as the rows name them; E is the animations' canvas.
    enum : int { kA, kB, kC, kD, kE };

    COp();
    ~COp() override;

    CGDIGraphic m_A, m_B, m_C, m_D, m_E;
    CGDIGraphic m_Noise[4];  // freed with the sequence, not by OnRelease

    struct Point {
        int32_t x, y;
    };
    struct TitleState {
        Point small, medium, large;
        int32_t nSplash, nTitle, nNoise, k, nCue, nNoiseIndex;
    } m_Title = {};
    struct CaptionState {
        Point splash, first, second;
        int32_t nSplash, nFirst, nSecond, k, nCue;
    } m_Caption = {};
    struct PairState {
        Point a, b;
        int32_t nA, nB, k;
        uint8_t byGrey;
        int32_t nCue;
    } m_Pair = {};
    struct SkyState {
        int32_t x, y, nLine, nCue;
    } m_Sky = {};

    // Registers the opening as task 2 of both games.
    static void Register();

    // The table's routines (0: the row stays).
    int _TitleSetup(const STEPACTION&);
    int _TitleFrame(const STEPACTION&);
    int _CaptionSetup(const STEPACTION&);  // n[0]: 0 the first heroine, 1 the second
    int _CaptionFrame(const STEPACTION&);  // n[0] as above
    int _PairSetup(const STEPACTION&);
    int _PairFrame(const STEPACTION&);
    int _SkySetup(const STEPACTION&);
    int _SkyLine(const STEPACTION&);

protected:
    void _FillTable() override;
    void _ClearOwn() override;
};
