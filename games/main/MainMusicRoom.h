// The main game's music room: each of the game's 34 tracks with one click. The
// playing track's button shows its hover picture and takes no clicks until another
// track is chosen or the music is stopped.
#pragma once

#include <cstdint>

#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIGraphic.h"
#include "screens/ExtraScreen.h"

class CMainMusicRoom : public CExtraScreen {
public:
    static constexpr int32_t kTaskId = 9;
    static constexpr int kTracks = 34;
    enum : int32_t { BTN_RETURN = 35, BTN_STOP = 36 };

    struct Place {
        int32_t x, y;
    };
    static Place TrackPlace(int32_t nTrack);

    int OnCreate() override;
    void OnStart() override;
    void OnReceiveEvent(KREVENT event) override;
    void OnRButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnRelease() override;

    CGDIGraphic m_Background;
    CButtonGraphic m_Track[kTracks];  // id n at index n - 1
    CButtonGraphic m_Return;
    CButtonGraphic m_Stop;
    int32_t m_nLit = 0;  // the playing track's button, 0 for none

    static void Register();

protected:
    void _Unlight();
    void _Leave();
};
