// The main game's title menu. Heroine figures join its picture as the endings are
// seen, its extra buttons appear once the player holds an item, and its music follows
// the endings seen.
#pragma once

#include <cstdint>

#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIGraphic.h"
#include "screens/ScreenPattern.h"

class CMainTitle : public CScreenPattern {
public:
    static constexpr int32_t kTaskId = 4;
    static constexpr int kButtons = 7;

    // Button ids (also the sender of their events).
    enum : int32_t {
        BTN_START = 1,
        BTN_CONTINUE = 2,
        BTN_END = 3,
        BTN_ITEM = 4,
        BTN_CG = 5,
        BTN_MUSIC = 6,
        BTN_RECALL = 7,
    };

    // The title tracks by music index.
    static constexpr int32_t kTitleTracks[5] = {19, 35, 36, 37, 38};
    // Marked seen whenever the last ending's figure is shown.
    static constexpr int kLastEndingCg = 2770;

    int OnCreate() override;
    void OnStart() override;
    void OnReceiveEvent(KREVENT event) override;
    void OnRelease() override;

    // Whether a button belongs to the title as the flags stand, and where it sits.
    bool _Shown(int nButtonId) const;
    bool _ItemHeld() const;

    CGDIGraphic m_Background;
    CButtonGraphic m_Button[kButtons];  // button id n at index n - 1
    int32_t m_nTitleMusic = 0;          // 0 to 4

    static void Register();

protected:
    void _DrawBackground();

private:
    bool _Seen(int nEnding) const;
};
