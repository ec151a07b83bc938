// The extended edition's own four endings: ft and nj (the same part one, other
// pictures), sz good and sz true (the same part one but for one batch, their own
// poems). Every cue is an elapsed one; the pictures of part one come in batches
// loaded between cues, each slot emptied first so a missing picture leaves it empty.
// A table row names a batch by number, and each class has its own batch tables, so
// the shared rows stay constant data.
#pragma once

#include <cstdint>
#include <span>

#include "engine/graphics/GDIGraphic.h"
#include "sequences/StepSequence.h"

class CExtEnding : public CStepSequence {
public:
    static constexpr int kSlots = 9;  // S0, the canvas, and S1 to S8

    // The rows of part one and of part two (empty for nj); one batch table per
    // batch number the rows use; the skip targets of the two parts.
    CExtEnding(std::span<const STEPROW> partOne, std::span<const STEPROW> partTwo,
               std::span<const std::span<const STEPLOAD>> batches, int32_t nTargetOne, int32_t nTargetTwo);
    ~CExtEnding() override;

    CGDIGraphic m_S[kSlots];

    // Batch n[0] of the class.
    int _LoadBatch(const STEPACTION& a);

    // Registers the four for the extended edition: the story's endings, the replays
    // and the windowed story's nj.
    static void Register();

protected:
    void _FillTable() override;

private:
    std::span<const STEPROW> m_PartOne, m_PartTwo;
    std::span<const std::span<const STEPLOAD>> m_Batches;
};

// ft and nj: part one opens with three pictures cross-faded into one another on a
// white canvas while they drift to the right, one frame every 100 ms.
class CEndingFtNj : public CExtEnding {
public:
    using CExtEnding::CExtEnding;

    int32_t m_nAnimNext = 0;       // ms from the music start at which the next frame is due
    int32_t m_nAnimStageTime = 0;  // ms from the music start of the next stage change
    int32_t m_nAnimStage = 0;      // 0 to 4
    int32_t m_nOpacity[3] = {};    // of S1, S2, S3; not clamped (the blend clamps)
    int32_t m_nAnimX = 0;          // where the three are blended into the canvas

    int _DriftSetup(const STEPACTION&);
    // One frame when due; 1 after the last, white frame.
    int _DriftFrame(const STEPACTION&);

protected:
    void _ClearOwn() override;
};

class CEndingFt : public CEndingFtNj {
public:
    CEndingFt();
};

class CEndingNj : public CEndingFtNj {
public:
    CEndingNj();
};

// sz good and sz true: one white wipe covers only the screen right of a column.
class CEndingSz : public CExtEnding {
public:
    using CExtEnding::CExtEnding;

    struct { int32_t left, top, right, bottom; } m_rcWipe = {0, 0, 0, 0};  // inclusive

    // The back buffer white, dirty from column n[0] to the right edge.
    int _FillRightOf(const STEPACTION& a);
};

class CEndingSzGood : public CEndingSz {
public:
    CEndingSzGood();
};

class CEndingSzTrue : public CEndingSz {
public:
    CEndingSzTrue();
};
