// The extended edition's appreciation screen: scene replays (one of them the
// opening) always open, and the five heroines' ending replays, each open once its
// ending has been seen.
#pragma once

#include <cstdint>

#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIGraphic.h"
#include "screens/ExtraScreen.h"

class CAppre : public CExtraScreen {
public:
    static constexpr int32_t kTaskId = 11;
    static constexpr int kReplays = 28;      // ids 1 to 28
    static constexpr int32_t kFirstHeroine = 24;  // ids 24 to 28 wait for an ending
    static constexpr int32_t BTN_RETURN = 29;
    static constexpr int32_t kOpeningCode = 1100;

    int OnCreate() override;
    void OnStart() override;
    void OnReceiveEvent(KREVENT event) override;
    void OnRelease() override;

    // What a replay button posts: a scenario to replay, or the opening (0 outside 1 to 28).
    static int32_t ReplayCode(int32_t nId);
    // The ending whose mark opens heroine button id (24 to 28; 0 for the others).
    static int32_t HeroineEnding(int32_t nId);

    CGDIGraphic m_Background;
    CButtonGraphic m_Replay[kReplays];  // id n at index n - 1
    CButtonGraphic m_Return;

    // Registers the screen with the task factory (extended edition).
    static void Register();

protected:
    bool _IsOpen(int32_t nId) const;
};
