/*
 * Lays out one button per track, plays the clicked one and keeps its button lit. m_nLit links the
 * methods: a click sets it, and _Unlight uses it to free the old button and then clears it. _Leave
 * stops the sound and posts the result for both the return button and a right click.
 */
#include "games/main/MainMusicRoom.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/TaskFactory.h"

// Three columns, the first two of 11 rows and the last of 12: track 15 sits at 236, 158, and track
// 34 at 416, 366.
CMainMusicRoom::Place CMainMusicRoom::TrackPlace(int32_t nTrack) {
    if (nTrack <= 11) return {56, 80 + 26 * (nTrack - 1)};
    if (nTrack <= 22) return {236, 80 + 26 * (nTrack - 12)};
    return {416, 80 + 26 * (nTrack - 23)};
}

int CMainMusicRoom::OnCreate() {
    m_nLit = 0;
    _LoadBackground(m_Background, "music_bg.cgf");
    for (int32_t n = 1; n <= kTracks; ++n) {
        const Place at = TrackPlace(n);
        _AddButton(m_Track[n - 1], n, KRNumberedName("music_track", n), at.x, at.y);
    }
    _AddButton(m_Return, BTN_RETURN, "music_return.cgf", 235, 428);
    _AddButton(m_Stop, BTN_STOP, "music_stop.cgf", 343, 428);
    _StartFadeIn();
    return 1;
}

void CMainMusicRoom::OnStart() {
    for (CButtonGraphic& b : m_Track) _EnableButton(b);
    _EnableButton(m_Return);
    _EnableButton(m_Stop);
}

// The lit track's button usable again; none is lit afterwards, so a later click or
// stop does not enable it a second time.
void CMainMusicRoom::_Unlight() {
    if (m_nLit == 0) return;
    _MakeUsableAgain(m_Track[m_nLit - 1]);
    m_nLit = 0;
}

void CMainMusicRoom::_Leave() {
    if (m_lpAudioManager) m_lpAudioManager->StopAll();
    _PostResult(0, BTN_RETURN);
}

void CMainMusicRoom::OnReceiveEvent(KREVENT event) {
    if (event.nCode != KRE_BUTTON_CLICK) return;
    const int32_t id = event.nSender;
    if (id >= 1 && id <= kTracks) {
        // The old button has to be freed before m_nLit is overwritten, because _Unlight finds it
        // through that field.
        if (m_nLit != id) _Unlight();
        m_nLit = id;
        CButtonGraphic& b = m_Track[id - 1];
        b.m_bEnable = 0;
        b.m_nState = BUTTON_HOVER;
        b.Redraw();
        // A track's button id doubles as the number passed to PlayBGM.
        if (m_lpAudioManager) m_lpAudioManager->PlayBGM(id);
    } else if (id == BTN_STOP) {
        _Unlight();
        if (m_lpAudioManager) m_lpAudioManager->StopAll();
    } else if (id == BTN_RETURN) {
        _Leave();
    }
}

void CMainMusicRoom::OnRButtonUp(KRWPARAM, int, int) { _Leave(); }

void CMainMusicRoom::OnRelease() {
    m_Background.Release();
    for (CButtonGraphic& b : m_Track) b.OnRelease();
    m_Return.OnRelease();
    m_Stop.OnRelease();
}

void CMainMusicRoom::Register() {
    GetTaskFactory().Register(krs::Game::Main, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CMainMusicRoom; });
}
