// What the twelve endings both games show have in common: the endings' driver rules
// (advance clamped to the count, the step tick kept, a right click skips by part),
// the shown picture A, and the item display that ends each of them: the items the
// play has newly obtained (main game only) wiped one by one into the lower right of
// the last picture.
//
// A table ends with
//   AtOnce({Load(kA, last), Draw(kA, 0, 0), Transition(6, 62), Call<&CEnding::_ItemSetup>()}),
//   kItemDisplay, kFadeOut, kClose
// (the rows below), and the last part's skip target is that first row.
#pragma once

#include <cstdint>

#include "engine/graphics/GDIGraphic.h"
#include "sequences/StepSequence.h"

class CEnding : public CStepSequence {
public:
    // Slots: A the shown picture, the item picture, the item canvas; a sequence binds
    // its own from kFirstOwnSlot on.
    enum : int { kA = 0, kItemSlot = 1, kItemCanvasSlot = 2, kFirstOwnSlot = 3 };
    // The item rectangle (inclusive) and where an item is blended into it.
    static constexpr int32_t kItemLeft = 406, kItemTop = 295, kItemRight = 586, kItemBottom = 475;
    static constexpr int32_t kItemX = 424, kItemY = 329;
    static constexpr int kMaxItems = 10;
    // Where the endings stand in the flows: the main game's story ending, the extended
    // edition's replayed ending (the variant is the ending number).
    static constexpr int32_t kStoryEndingTask = 3, kReplayEndingTask = 4;

    // nSteps: the table's length; targets of a skip in each part (0: no such part).
    CEnding(int32_t nSteps, int32_t nTargetOne, int32_t nTargetTwo, int32_t nTargetThree = 0);
    ~CEnding() override;

    CGDIGraphic m_A, m_Item, m_ItemCanvas;
    struct { int32_t left, top, right, bottom; } m_rcItem = {0, 0, 0, 0};
    int32_t m_nItemCount = 0;
    int32_t m_nItem = 0;
    int32_t m_bItemShown = 0;

    // The last picture step's routine, then the display row's.
    int _ItemSetup(const STEPACTION&);
    int _ItemDisplay(const STEPACTION&);

    // Rows every ending closes with.
    static const STEPROW kItemDisplay;  // stays until every item has been shown and hidden
    static const STEPROW kFadeOut;      // the song faded out (blocks while it fades)
    static const STEPROW kClose;        // fill white, cross-fade, end

protected:
    void _ClearOwn() override;

private:
    // The item rectangle of A into the canvas, the canvas's rectangle drawn and wiped in.
    void _WipeItemRect();
};
