// The extended edition's title menu. Its picture, its buttons and its music follow
// the five endings the player has seen; it is composed afresh every time it is made.
#pragma once

#include <cstdint>

#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIGraphic.h"
#include "screens/ScreenPattern.h"

class CTitle : public CScreenPattern {
public:
    static constexpr int32_t kTaskId = 5;
    static constexpr int kButtons = 10;

    // Button ids (also the sender of their events).
    enum : int32_t {
        BTN_S_START = 1,
        BTN_F_START = 2,
        BTN_CONTINUE = 3,
        BTN_O_START = 4,
        BTN_END = 5,
        BTN_CG = 6,
        BTN_MUSIC = 7,
        BTN_RECALL = 8,
        BTN_APPRE = 9,
        BTN_FASHION = 10,
    };

    // The five title tracks by music index.
    static constexpr int32_t kTitleTracks[5] = {43, 44, 45, 46, 47};
    // Marked seen whenever the all-endings picture is shown.
    static constexpr int kAllEndingsCg = 7220;

    int OnCreate() override;
    void OnStart() override;
    void OnReceiveEvent(KREVENT event) override;
    void OnRelease() override;

    CGDIGraphic m_Background;
    CButtonGraphic m_Button[kButtons];  // button id n at index n - 1
    int32_t m_nTitleMusic = 0;          // 0 to 4
    int32_t m_bCgOpen = 0;
    int32_t m_bMusicOpen = 0;
    int32_t m_bMiniGameOpen = 0;  // with the recall screen
    int32_t m_bAppreOpen = 0;
    int32_t m_bFashionOpen = 0;

    // Registers the title with the task factory (extended edition).
    static void Register();

protected:
    void _DrawBackground();
    bool _Unlocked(int nButtonId) const;

private:
    bool _Seen(int nEnding) const;
};
