// The extended edition's music room: its eight tracks, played with a click on a
// track or with a selection moved by the up and down buttons and played with play.
// The playing track's button is lit and disabled, a selection that is not playing
// is lit and usable; a strip above the list shows the playing track's title.
#pragma once

#include <cstdint>

#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIGraphic.h"
#include "screens/ExtraScreen.h"

class CMusicRoom : public CExtraScreen {
public:
    static constexpr int32_t kTaskId = 9;
    static constexpr int kTracks = 8;
    static constexpr int32_t kFirstMusic = 43;  // track n plays music n + 42
    // The title strip.
    static constexpr int32_t kStripY = 144;
    static constexpr int32_t kStripHeight = 40;

    enum : int32_t {
        BTN_RETURN = 9,
        BTN_STOP = 10,
        BTN_PLAY = 11,
        BTN_UP = 12,
        BTN_DOWN = 13,
    };

    int OnCreate() override;
    void OnStart() override;
    void OnReceiveEvent(KREVENT event) override;
    void OnRButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnRelease() override;

    CGDIGraphic m_Background;
    CGDIGraphic m_Title[kTracks];   // track n at index n - 1, flattened onto the background
    CButtonGraphic m_Track[kTracks];  // id n at index n - 1
    CButtonGraphic m_Return;
    CButtonGraphic m_Stop;
    CButtonGraphic m_Play;
    CButtonGraphic m_Up;
    CButtonGraphic m_Down;
    int32_t m_nPlaying = 0;    // 0: none, else 1 to 8
    int32_t m_nSelection = 0;  // 0: none, else 1 to 8

    // Registers the music room with the task factory (extended edition).
    static void Register();

protected:
    void _ShowTitle(int32_t nTrack);
    void _ClearTitle();
    // The playing track's button back to usable and plain (nothing when none plays).
    void _ReleasePlaying();
    // Track n plays: strip, lit and disabled button, music.
    void _StartTrack(int32_t nTrack);
    void _MoveSelection(int32_t nStep);
    void _Leave();
    CButtonGraphic& _TrackButton(int32_t nTrack) { return m_Track[nTrack - 1]; }
};
