// The extended edition's entry to the mini-game: story mode, free game, ranking and
// the way back to the title. Track 38 plays on into the ranking screen.
#pragma once

#include <cstdint>

#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIGraphic.h"
#include "screens/ScreenPattern.h"

class CMiniGameMenu : public CScreenPattern {
public:
    static constexpr int32_t kTaskId = 20;
    static constexpr int32_t kMusicTrack = 38;
    enum : int32_t { BTN_START = 1, BTN_TRIAL = 2, BTN_RANKING = 3, BTN_END = 4 };

    int OnCreate() override;
    void OnStart() override;
    void OnReceiveEvent(KREVENT event) override;
    void OnRelease() override;

    CGDIGraphic m_Background;
    CButtonGraphic m_Button[4];  // button id n at index n - 1

    static void Register();
};
