// The five picture endings: full-screen pictures against the route's song, then the
// epilogue pictures against track 34, the items and the close. mid3 has a third part
// in front: a long mail scrolling through a board's window over a background.
#pragma once

#include <cstdint>

#include "sequences/Ending.h"

class CPictureEnding : public CEnding {
public:
    // Extra picture slots some tables load ahead of their cue.
    enum : int { kB = kFirstOwnSlot, kC };

    // The table (exactly nSteps rows) and the skip targets by part.
    CPictureEnding(const STEPROW* lpRows, int32_t nSteps, int32_t nTargetOne, int32_t nTargetTwo,
                   int32_t nTargetThree = 0);
    ~CPictureEnding() override;

    CGDIGraphic m_B, m_C;

    // Registers the five for both games (the main game's story endings, the extended
    // edition's replays).
    static void Register();

protected:
    void _FillTable() override;

private:
    const STEPROW* m_lpRows;
};

class CEndingFut1 : public CPictureEnding {
public:
    CEndingFut1();
};
class CEndingYuz2 : public CPictureEnding {
public:
    CEndingYuz2();
};
class CEndingMid1 : public CPictureEnding {
public:
    CEndingMid1();
};
class CEndingYuz1 : public CPictureEnding {
public:
    CEndingYuz1();
};

class CEndingMid3 : public CPictureEnding {
public:
    static constexpr int32_t kWindowLeft = 90, kWindowTop = 70, kWindowRight = 289, kWindowBottom = 429;

    CEndingMid3();
    ~CEndingMid3() override;

    // Freed with the sequence, not by OnRelease.
    CGDIGraphic m_Board, m_Mail;
    struct { int32_t left, top, right, bottom; } m_rcMailSource = {0, 0, 0, 0};
    struct { int32_t left, top, right, bottom; } m_rcMailWindow = {0, 0, 0, 0};
    uint32_t m_dwScrollCue = 0;

    int _MailSetup(const STEPACTION&);
    int _MailScroll(const STEPACTION&);
};
