/*
 * Builds a screen of track, transport and return buttons and plays a music piece on request.
 * OnCreate draws and adds everything, OnStart enables the buttons, and their events then arrive at
 * OnReceiveEvent. Two numbers carry the state: the playing track and the selection, which may be
 * the same track or differ. The helpers redraw buttons by comparing the two, so a helper that
 * reads the old playing track has to run before that number changes.
 */
#include "screens/MusicRoom.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/TaskFactory.h"
#include "engine/graphics/ButtonGraphicUtil.h"
#include "engine/graphics/GDIScreenManager.h"

namespace {

struct Point {
    int32_t x, y;
};

// Tracks 1 to 6 run down a diagonal, 24 right and 28 down each: track 1 at (76, 236), track 6 at
// (196, 376). Tracks 7 and 8 start a second column with the same step.
Point TrackPosition(int32_t n) {
    if (n == 7) return {344, 236};
    if (n == 8) return {368, 264};
    return {52 + 24 * n, 208 + 28 * n};
}

}  // namespace

int CMusicRoom::OnCreate() {
    m_nPlaying = m_nSelection = 0;
    _LoadBackground(m_Background, "f_music_bg.cgf");
    for (int32_t n = 1; n <= kTracks; ++n) {
        CGDIGraphic& title = m_Title[n - 1];
        // Made opaque over the strip of the background once, so that showing it
        // later draws it as it looks there. Without a background it keeps its alpha
        // and is blended when drawn.
        if (title.Load(KRNumberedName("f_music_title", n)) && m_Background.m_lpBits)
            buttonutil::ComposeOverBackBuffer(title, m_Background, 0, kStripY);
        const Point at = TrackPosition(n);
        // The picture carries the music's number, not the track's: track 1 uses 43 and track 8
        // uses 50.
        _AddButton(_TrackButton(n), n, KRNumberedName("f_music_track", n + kFirstMusic - 1), at.x, at.y);
    }
    _AddButton(m_Return, BTN_RETURN, "f_music_return.cgf", 288, 424);
    _AddButton(m_Down, BTN_DOWN, "f_music_down.cgf", 48, 196);
    _AddButton(m_Stop, BTN_STOP, "f_music_stop.cgf", 96, 196);
    _AddButton(m_Play, BTN_PLAY, "f_music_play.cgf", 144, 196);
    _AddButton(m_Up, BTN_UP, "f_music_up.cgf", 192, 196);
    _StartFadeIn();
    return 1;
}

void CMusicRoom::OnStart() {
    for (CButtonGraphic& b : m_Track) _EnableButton(b);
    for (CButtonGraphic* b : {&m_Return, &m_Stop, &m_Play, &m_Up, &m_Down}) _EnableButton(*b);
}

void CMusicRoom::_ShowTitle(int32_t nTrack) {
    CGDIGraphic& title = m_Title[nTrack - 1];
    if (!m_lpScreenManager || !title.m_lpBits) return;
    m_lpScreenManager->Draw(0, kStripY, &title, title.m_rcSrc.left, title.m_rcSrc.top, title.m_rcSrc.right,
                            title.m_rcSrc.bottom);
}

void CMusicRoom::_ClearTitle() {
    if (!m_lpScreenManager || !m_Background.m_lpBits) return;
    // Source and target are the same rows, 144 to 183 inclusive, so the background lands exactly
    // where it was.
    m_lpScreenManager->Draw(0, kStripY, &m_Background, 0, kStripY, 639, kStripY + kStripHeight - 1);
}

void CMusicRoom::_ReleasePlaying() {
    // Zero has no button; its index would be -1. The number itself is left for the caller to
    // change.
    if (m_nPlaying == 0) return;
    CButtonGraphic& b = _TrackButton(m_nPlaying);
    b.m_bEnable = 1;
    _DrawPlain(b);
}

void CMusicRoom::_StartTrack(int32_t nTrack) {
    // Must come before the assignment below, because it finds the old button through m_nPlaying.
    if (m_nPlaying != nTrack) _ReleasePlaying();
    m_nPlaying = m_nSelection = nTrack;
    _ShowTitle(nTrack);
    CButtonGraphic& b = _TrackButton(nTrack);
    b.m_bEnable = 0;
    _DrawLit(b);
    if (m_lpAudioManager) m_lpAudioManager->PlayBGM(nTrack + kFirstMusic - 1);
}

void CMusicRoom::_MoveSelection(int32_t nStep) {
    // The playing track's button is left alone here and below, so it stays lit and disabled while
    // the selection passes over it.
    if (m_nSelection != 0 && m_nSelection != m_nPlaying) {
        CButtonGraphic& b = _TrackButton(m_nSelection);
        b.m_bEnable = 1;
        _DrawPlain(b);
    }
    // The selection wraps round: up from 8 gives 1, down from 1 gives 8. With nothing selected, up
    // starts at 1 and down at 8.
    if (nStep > 0)
        m_nSelection = m_nSelection >= kTracks ? 1 : m_nSelection + 1;
    else
        m_nSelection = m_nSelection <= 1 ? kTracks : m_nSelection - 1;
    if (m_nSelection != m_nPlaying) {
        CButtonGraphic& b = _TrackButton(m_nSelection);
        b.m_bEnable = 1;
        _DrawLit(b);
    }
}

void CMusicRoom::_Leave() {
    if (m_lpAudioManager) m_lpAudioManager->StopAll();
    _PostResult(0, BTN_RETURN);
}

void CMusicRoom::OnReceiveEvent(KREVENT event) {
    const int32_t id = event.nSender;
    if (event.nCode == KRE_BUTTON_ENTER) {
        if (id < 1 || id > kTracks) return;
        // Pointing at another track drops a selection that is not playing, so two idle tracks are
        // not lit together.
        if (m_nSelection != 0 && m_nSelection != id && m_nSelection != m_nPlaying) {
            _DrawPlain(_TrackButton(m_nSelection));
            m_nSelection = 0;
        }
        return;
    }
    if (event.nCode != KRE_BUTTON_CLICK) return;
    if (id >= 1 && id <= kTracks) {
        _StartTrack(id);
        return;
    }
    switch (id) {
    case BTN_RETURN:
        _Leave();
        break;
    case BTN_STOP:
        _ClearTitle();
        // Needs m_nPlaying, so it is cleared only afterwards. The selection is kept, which lets
        // play start the same track again.
        _ReleasePlaying();
        if (m_lpAudioManager) m_lpAudioManager->StopAll();
        m_nPlaying = 0;
        break;
    case BTN_PLAY:
        // A selection that is already playing is not restarted.
        if (m_nSelection != 0 && m_nSelection != m_nPlaying) _StartTrack(m_nSelection);
        break;
    case BTN_UP:
        _MoveSelection(+1);
        break;
    case BTN_DOWN:
        _MoveSelection(-1);
        break;
    default:
        break;
    }
}

void CMusicRoom::OnRButtonUp(KRWPARAM, int, int) { _Leave(); }

void CMusicRoom::OnRelease() {
    m_Background.Release();
    for (CGDIGraphic& t : m_Title) t.Release();
    for (CButtonGraphic& b : m_Track) b.OnRelease();
    for (CButtonGraphic* b : {&m_Return, &m_Stop, &m_Play, &m_Up, &m_Down}) b->OnRelease();
}

void CMusicRoom::Register() {
    GetTaskFactory().Register(krs::Game::Extended, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CMusicRoom; });
}
