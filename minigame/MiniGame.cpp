/*
 * Plays one round of the mini-game as a chain of steps: reset, ready, go, play, clear, time over,
 * result. OnFrame runs the current step once per frame, and a step that has to wait returns and is
 * called again, so nothing blocks for long. The rules live in m_Board; this class feeds it input
 * and ticks, draws its objects into m_Work and shows that picture. Banners and the score go
 * through the screen manager's back buffer, while play presents m_Work directly. After the last
 * step the outcome is sent as an event.
 */
#include "minigame/MiniGame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/audio/AudioManager.h"
#include "engine/audio/SoundBuffer.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIScreenManager.h"
#include "platform/clock.h"
#include "platform/diag.h"

namespace gfx = platform::gfx;

namespace {

// The 16/15/15 cadence runs on across screens, as one counter for the program.
int32_t g_nTickPhase = 0;

// Indexed by direction code and built into picture names, so code 1 loads mgArrowLeft.cgf and
// mgMiniArrowLeft.cgf.
constexpr const char* kDirNames[5] = {"Up", "Left", "Down", "Right", "Stop"};
constexpr const char* kSounds[MGS_COUNT] = {"o001", "o157", "o134", "o154", "o032"};
// Toolbar x by direction code (drawn up, down, left, right, stop).
constexpr int32_t kToolbarX[5] = {8, 76, 42, 110, 144};

// A sheet whose mask is missing draws opaque instead of OR-ing over the board.
void LoadSheet(CGDIMaskSprite& s, int32_t w, int32_t h, const char* image, const char* mask) {
    s.SetCellSize(w, h);
    s.Load(image, mask);
    // Loads again only if the picture itself arrived and its mask did not. A missing picture is
    // left empty, and _DrawClipped skips it.
    if (mask && s.m_Image.m_hBitmap && !s.m_Mask.m_hBitmap) {
        s.SetCellSize(w, h);
        s.Load(image, nullptr);
    }
}

}  // namespace

// Both numbers are clamped to 0 to 6 and count from 1 in the names, and a set has one mask for its
// seven kinds. Set 2 swaps kinds 2 and 3: set 2, kind 2 gives mg_chara3_4.cgf with the mask
// mg_chara3m.cgf.
void KRMiniGameWalkerSheet(int32_t set, int32_t kind, char (&name)[32], char (&mask)[32]) {
    set = std::clamp(set, 0, 6);
    kind = std::clamp(kind, 0, 6);
    int32_t sheet = kind + 1;
    if (set == 2 && kind == 2) sheet = 4;
    if (set == 2 && kind == 3) sheet = 3;
    std::snprintf(name, sizeof name, "mg_chara%ld_%ld.cgf", long(set + 1), long(sheet));
    std::snprintf(mask, sizeof mask, "mg_chara%ldm.cgf", long(set + 1));
}

// The board draws its random numbers from m_Random through this captured pointer, so the object
// has to stay where it was built; a copy's board would still use the old one.
CMiniGame::CMiniGame() : m_Board([this] { return m_Random.NextDouble(); }) {}

CMiniGame::~CMiniGame() {
    // OnRelease does the same and leaves null pointers, so after it this loop has nothing to free.
    for (CSoundBuffer*& b : m_lpSound) {
        if (b) b->Release();
        delete b;
        b = nullptr;
    }
}

void CMiniGame::OnStart() {
    CKRTaskGroup::OnStart();
    // Seeded before the board is set up, so that numbers drawn during Setup already come from the
    // new seed.
    m_Random.Seed(platform::GetTickCount());
    // Run in array order. The clear and time over steps both follow play, and the one that does
    // not fit the outcome passes straight on.
    m_Steps[0] = &CMiniGame::_StepReset;
    m_Steps[1] = &CMiniGame::_StepReady;
    m_Steps[2] = &CMiniGame::_StepGo;
    m_Steps[3] = &CMiniGame::_StepPlay;
    m_Steps[4] = &CMiniGame::_StepClear;
    m_Steps[5] = &CMiniGame::_StepTimeOver;
    m_Steps[6] = &CMiniGame::_StepResult;
    m_nStepCount = kSteps;
    m_nStep = 0;

    int32_t mode = m_lpData ? m_lpData->m_nMiniGameMode : 8;
    // ValidStage hands a valid mode back unchanged, so a difference means the stored mode is out
    // of range.
    if (CMiniGameBoard::ValidStage(mode) != mode) {
        platform::TraceLog("CMiniGame::OnStart", "mini-game mode %ld outside 1-8: stage 1", long(mode));
        mode = 1;
    }
    // Has to come before _LoadPictures, which picks the background by the board's stage and the
    // walker sheets by its set.
    m_Board.Setup(mode);
    m_dwNextTick = platform::GetTickCount();
    m_bPresented = 0;
    m_bCleared = 0;
    m_nResultPhase = 0;
    _LoadPictures();
    for (int32_t i = 0; i < MGS_COUNT; ++i)
        m_lpSound[i] = m_lpAudioManager ? m_lpAudioManager->CreateSE(kSounds[i]) : nullptr;
    if (m_lpAudioManager) m_lpAudioManager->PlayBGM(kMusicTrack);

    // Draws the opening position before a step runs, because the ready banner takes its snapshot
    // from m_Work.
    m_Board.Refresh();
    _DrawBoard();
    _DrawStatus();
    if (m_lpScreenManager) {
        CGDIScreenManager& sm = *m_lpScreenManager;
        gfx::BitBlt(sm.m_BackBuffer.m_hDC, 0, 0, m_Work.m_nWidth, m_Work.m_nHeight, m_Work.m_hDC, 0, 0,
                    gfx::kRopCopy);
        sm._AddDirtyRect(0, 0, sm.m_nWidth - 1, sm.m_nHeight - 1);
        sm.StartEffect(3);
    }
}

// Ends in two ways: the step index reaches the count, or an empty entry sets it there. From then
// on the call reports the outcome together with the mode played.
void CMiniGame::OnFrame() {
    if (m_nStep < m_nStepCount) {
        STEP step = m_Steps[m_nStep];
        if (!step) {
            m_nStep = m_nStepCount;
        } else {
            (this->*step)();
            // Gives up the processor briefly, as the steps return at once while they wait for
            // their time.
            platform::Sleep(1);
        }
        return;
    }
    SendEvent(KRE_RESULT, m_bCleared, m_lpData ? m_lpData->m_nMiniGameMode : 0);
}

void CMiniGame::OnLButtonUp(KRWPARAM, int x, int y) { m_Board.LButtonUp(x, y); }

void CMiniGame::OnRButtonUp(KRWPARAM, int x, int y) { m_Board.RButtonUp(x, y); }

void CMiniGame::OnKeyUp(KRWPARAM wParam, KRLPARAM) {
    // The key event carries no position, so the pointer's place is fetched for the board.
    const platform::ui::Point pt = _PointerPos();
    m_Board.KeyUp(uint32_t(wParam), pt.x, pt.y);
}

void CMiniGame::OnReceiveEvent(KREVENT event) {
    if (event.nCode != KRE_SCREEN_MODE) return;
    // Releases before loading. The sounds, the banner and its snapshot are not part of this and
    // stay as they are.
    _ReleasePictures();
    _LoadPictures();
}

void CMiniGame::OnRelease() {
    // The screen can be released in the middle of play, before _StepClear has switched the front
    // picture back.
    if (m_lpScreenManager && m_lpScreenManager->m_bDdbFront) _LeaveDdbFront();
    for (CSoundBuffer*& b : m_lpSound) {
        if (b) b->Release();
        delete b;
        b = nullptr;
    }
    _ReleasePictures();
    m_Banner.Release();
    m_Snapshot.Release();
    m_Board.Clear();
    if (m_lpData) m_lpData->SaveSystemFile();
}

// ---- pictures ----

void CMiniGame::_LoadPictures() {
    // Without a screen manager the work picture falls back to 640 by 480.
    const int32_t w = m_lpScreenManager ? m_lpScreenManager->m_nWidth : 640;
    const int32_t h = m_lpScreenManager ? m_lpScreenManager->m_nHeight : 480;
    m_Work.Create(w, h);
    m_Work.Fill(0, 0, 0);
    CGDIGraphic bg;
    // The loaded file is only a temporary; its pixels are copied to m_BackgroundDdb. If either the
    // load or the creation fails, that stays empty and _DrawBoard paints black instead.
    if (bg.Load(CMiniGameBoard::Stage(m_Board.m_nStage).lpszBackground) && bg.m_nWidth > 0 &&
        m_BackgroundDdb.Create(bg.m_nWidth, bg.m_nHeight))
        gfx::BitBlt(m_BackgroundDdb.m_hDC, 0, 0, bg.m_nWidth, bg.m_nHeight, bg.m_hDC, 0, 0, gfx::kRopCopy);
    char name[32], mask[32];
    LoadSheet(m_Cursor, 48, 48, "mgCursor.cgf", "mgCursorm.cgf");
    for (int i = 0; i < 5; ++i) {
        std::snprintf(name, sizeof name, "mgArrow%s.cgf", kDirNames[i]);
        LoadSheet(m_Arrow[i], 48, 48, name, nullptr);
        std::snprintf(name, sizeof name, "mgMiniArrow%s.cgf", kDirNames[i]);
        LoadSheet(m_MiniArrow[i], 32, 32, name, nullptr);
    }
    for (int k = 0; k < 7; ++k) {
        KRMiniGameWalkerSheet(m_Board.m_nSet, k, name, mask);
        LoadSheet(m_Walker[k], 48, 48, name, mask);
    }
    for (int i = 0; i < 8; ++i) {
        std::snprintf(name, sizeof name, "mgGate%02d.cgf", i + 1);
        LoadSheet(m_Gate[i], 48, 48, name, nullptr);
    }
    for (int i = 0; i < 5; ++i) {
        std::snprintf(name, sizeof name, "mgItemBonus%02d.cgf", i + 1);
        std::snprintf(mask, sizeof mask, "mgItemBonus%02dm.cgf", i + 1);
        LoadSheet(m_Item[i], 48, 48, name, mask);
    }
    for (int i = 0; i < 10; ++i) {
        std::snprintf(name, sizeof name, "mgBlock%02d.cgf", i + 1);
        // Ten blocks share eight masks: blocks 08, 09 and 10 all use mgBlock08m.cgf.
        std::snprintf(mask, sizeof mask, "mgBlock%02dm.cgf", std::min(i, 7) + 1);
        LoadSheet(m_Block[i], 48, 48, name, mask);
    }
    LoadSheet(m_Num, 15, 32, "mgNum.cgf", nullptr);
    LoadSheet(m_PopupFont, 12, 20, "mgFontAlpha.cgf", "mgFontAlpham.cgf");
    LoadSheet(m_GateFont, 20, 24, "mgFontNum.cgf", "mgFontNumm.cgf");
}

void CMiniGame::_ReleasePictures() {
    m_Work.Release();
    m_BackgroundDdb.Release();
    for (CGDIMaskSprite* s : {&m_Cursor, &m_Num, &m_PopupFont, &m_GateFont}) s->Release();
    for (auto& s : m_Arrow) s.Release();
    for (auto& s : m_MiniArrow) s.Release();
    for (auto& s : m_Walker) s.Release();
    for (auto& s : m_Gate) s.Release();
    for (auto& s : m_Item) s.Release();
    for (auto& s : m_Block) s.Release();
}

// Cuts a cell to the play area, x 0 to 640 and y 32 to 480, so board objects do not run into the
// toolbar strip above. A 48 by 48 cell at -10, 20 is drawn at 0, 32 from offset 10, 12 inside the
// cell, 38 wide and 36 high.
void CMiniGame::_DrawClipped(CGDIMaskSprite& sheet, int32_t sx, int32_t sy, int32_t col, int32_t row) {
    const int32_t w = sheet.m_nCellWidth, h = sheet.m_nCellHeight;
    const int32_t l = std::max(sx, 0), t = std::max(sy, 32);
    const int32_t r = std::min(sx + w, 640), b = std::min(sy + h, 480);
    if (r <= l || b <= t || !sheet.m_Image.m_hBitmap) return;
    sheet.DrawCellRect(&m_Work, l, t, col, row, l - sx, t - sy, r - l, b - t);
}

void CMiniGame::_DrawBoard() {
    if (!m_Work.m_hBitmap) return;
    // Without a background every frame would be drawn over the last one.
    if (m_BackgroundDdb.m_hBitmap)
        m_Work.BitBlt(0, 0, &m_BackgroundDdb, 0, 0, m_BackgroundDdb.m_nWidth - 1, m_BackgroundDdb.m_nHeight - 1,
                      gfx::kRopCopy);
    else
        m_Work.Fill(0, 0, 0);
    for (int d = 0; d < 5; ++d) m_MiniArrow[d].DrawCell(&m_Work, kToolbarX[d], 0, 0, 0);
    // Drawn in list order, so later objects cover earlier ones. The kinds are brought into range
    // before they index a sheet array.
    for (const MGOBJECT* o : m_Board.DrawList()) {
        const int32_t sx = o->x + CMiniGameBoard::kBoardX, sy = o->y + CMiniGameBoard::kBoardY;
        switch (o->nType) {
        case MGO_HELD: _DrawClipped(m_MiniArrow[std::clamp(o->nKind, 0, 4)], sx, sy, 0, 0); break;
        case MGO_CURSOR: _DrawClipped(m_Cursor, sx, sy, 0, 0); break;
        case MGO_POPUP:
            // Draws at most seven characters. One that is not a digit is left out but keeps its 12
            // pixels; nDrift moves the text sideways at a quarter of its value.
            for (int i = 0; o->szText[i] && i < 7; ++i)
                if (o->szText[i] >= '0' && o->szText[i] <= '9')
                    _DrawClipped(m_PopupFont, sx + o->nDrift / 4 + 12 * i, sy - o->nRise, o->szText[i] - '0', 0);
            break;
        case MGO_ARROW: _DrawClipped(m_Arrow[std::clamp(o->nKind, 0, 4)], sx, sy, 0, 0); break;
        case MGO_BLOCK: _DrawClipped(m_Block[std::clamp(o->nKind, 0, 9)], sx, sy, 0, 0); break;
        case MGO_ITEM: _DrawClipped(m_Item[std::clamp(o->nKind, 0, 4)], sx, sy, 0, 0); break;
        case MGO_GATE: {
            _DrawClipped(m_Gate[std::clamp(o->nKind, 0, 7)], sx, sy, 0, 0);
            char text[8];
            // The clamp keeps the text to one or two digits with no sign, which the subtraction of
            // '0' below relies on. For 42 the digits go to sx + 14 and sx + 34.
            std::snprintf(text, sizeof text, "%ld", long(std::clamp(o->nCounter, 0, 99)));
            for (int i = 0; text[i]; ++i) _DrawClipped(m_GateFont, sx + 14 + 20 * i, sy + 12, text[i] - '0', 0);
            break;
        }
        case MGO_WALKER:
            // The sheet's column is the walking direction, 0 to 3, and its row the animation
            // frame.
            _DrawClipped(m_Walker[o->nKind % 7], sx, sy, o->nDir & 3, o->FrameRow());
            break;
        default: break;
        }
    }
}

void CMiniGame::_DrawStatus() {
    if (!m_Work.m_hBitmap) return;
    int32_t col[5];
    KRMiniGameTimeDigits(m_Board.m_nTime, col);
    // Digits stand 15 apart, with 20 between the third and the fourth. The last two come from row
    // 1 of the number sheet, the first three from row 0.
    static constexpr int32_t kX[5] = {290, 305, 320, 340, 355};
    for (int i = 0; i < 5; ++i) m_Num.DrawCell(&m_Work, kX[i], 0, col[i], i < 3 ? 0 : 1);
    int32_t x[7], digit[7];
    const int32_t n = KRMiniGameScoreDigits(m_Board.m_nScore, x, digit);
    for (int i = 0; i < n; ++i) m_Num.DrawCell(&m_Work, x[i], 0, digit[i], i == 0 ? 0 : 1);
}

void CMiniGame::_PlaySound(int32_t nSound) {
    // A number outside the table means silence, so the result of TickEnd can be passed in
    // unchecked.
    if (nSound < 0 || nSound >= MGS_COUNT || !m_lpSound[nSound]) return;
    CSoundBuffer* b = m_lpSound[nSound];
    // Rewound first, so a sound still playing starts over. The volume is read at each play and
    // follows a changed setting.
    b->Rewind();
    if (m_lpData && m_lpData->m_System.m_bySeOn) {
        b->SetVolume(CAudioManager::LevelToVolume(m_lpData->m_System.m_bySeVolume));
        b->Play(0);
    }
}

// Sends the 32-bit pixels of m_Work straight to the window, past the screen manager, whose copy of
// the front picture _StepPlay updates afterwards.
void CMiniGame::_PresentWork() {
    if (!m_Work.m_hBitmap) return;
    const auto* bits = reinterpret_cast<const uint32_t*>(gfx::BitmapData(m_Work.m_hBitmap));
    platform::ui::PresentPixels(bits, gfx::BitmapStride(m_Work.m_hBitmap), m_Work.m_nWidth, m_Work.m_nHeight, 0, 0,
                                m_Work.m_nWidth, m_Work.m_nHeight, 0, 0);
}

void CMiniGame::_EnterDdbFront() {
    if (!m_lpScreenManager) return;
    CGDIScreenManager& sm = *m_lpScreenManager;
    // Copies the current front picture across before the switch, so both hold the same image when
    // m_bDdbFront changes. _LeaveDdbFront copies in the other direction.
    if (sm.m_Ddb.m_hDC && sm.m_FrontCopy.m_hDC)
        gfx::BitBlt(sm.m_Ddb.m_hDC, 0, 0, sm.m_nWidth, sm.m_nHeight, sm.m_FrontCopy.m_hDC, 0, 0, gfx::kRopCopy);
    sm.m_bDdbFront = 1;
}

void CMiniGame::_LeaveDdbFront() {
    if (!m_lpScreenManager) return;
    CGDIScreenManager& sm = *m_lpScreenManager;
    if (sm.m_Ddb.m_hDC && sm.m_FrontCopy.m_hDC)
        gfx::BitBlt(sm.m_FrontCopy.m_hDC, 0, 0, sm.m_nWidth, sm.m_nHeight, sm.m_Ddb.m_hDC, 0, 0, gfx::kRopCopy);
    sm.m_bDdbFront = 0;
}

// Keeps the picture a banner moves over. If the copy cannot be made the snapshot stays empty, and
// _ShowBannerAt then leaves the back buffer as it is.
void CMiniGame::_SnapshotWork() {
    m_Snapshot.Release();
    if (!m_Work.m_hBitmap || !m_Snapshot.Create(m_Work.m_nWidth, m_Work.m_nHeight)) return;
    gfx::BitBlt(m_Snapshot.m_hDC, 0, 0, m_Work.m_nWidth, m_Work.m_nHeight, m_Work.m_hDC, 0, 0, gfx::kRopCopy);
}

// ---- steps ----

void CMiniGame::_StepReset() {
    // _Banner starts from phase 0.
    m_nPhase = 0;
    _Advance();
}

void CMiniGame::_StepReady() {
    if (_Banner("mg_ready.cgf", true)) _Advance();
}

void CMiniGame::_StepGo() {
    // Takes no snapshot of its own: the one from the ready banner still fits, since the board has
    // not ticked since.
    if (!_Banner("mg_go.cgf", false)) return;
    m_Banner.Release();
    m_Snapshot.Release();
    _EnterDdbFront();
    _Advance();
}

void CMiniGame::_StepPlay() {
    const int32_t end = m_Board.EndState();
    if (end != 0) {
        // An end state of 1 is a win; other values that are not 0 count as not cleared.
        m_bCleared = end == 1;
        _Advance();
        return;
    }
    const uint32_t now = platform::GetTickCount();
    if (platform::TickReached(now, m_dwNextTick)) {
        // The phase counter is passed along and lives outside the object, so the uneven tick
        // lengths carry on from one round to the next.
        m_dwNextTick = KRMiniGameNextTick(now, g_nTickPhase);
        const platform::ui::Point pt = _PointerPos();
        // The board moves first, is then drawn, and TickEnd closes the tick and names the sound to
        // play.
        m_Board.TickBegin(pt.x, pt.y);
        _DrawBoard();
        _DrawStatus();
        _PlaySound(m_Board.TickEnd());
        _PresentWork();
        // Puts the copy for the screen manager off to the next frame without a due tick, which
        // keeps it out of the tick's own time. The flag makes that copy happen once per presented
        // picture.
        m_bPresented = 1;
    } else if (m_bPresented) {
        // The screen manager keeps the last frame for repaints.
        if (m_lpScreenManager && m_Work.m_hBitmap) {
            CGDIScreenManager& sm = *m_lpScreenManager;
            gfx::DeviceContext* front = sm.m_bDdbFront ? sm.m_Ddb.m_hDC : sm.m_FrontCopy.m_hDC;
            if (front) gfx::BitBlt(front, 0, 0, m_Work.m_nWidth, m_Work.m_nHeight, m_Work.m_hDC, 0, 0, gfx::kRopCopy);
        }
        m_bPresented = 0;
    }
}

void CMiniGame::_StepClear() {
    if (m_nPhase == 0) {
        // Stands before the early exit, so the front picture is switched back after a loss as
        // well, before the time over banner uses the screen manager.
        if (m_lpScreenManager && m_lpScreenManager->m_bDdbFront) _LeaveDdbFront();
        if (!m_bCleared && !IsFreeGame()) {
            _Advance();
            return;
        }
    }
    if (_Banner("mg_clear.cgf", true)) _Advance();
}

void CMiniGame::_StepTimeOver() {
    // A free game gets the clear banner however it ended, so it is passed over here.
    if (m_bCleared || IsFreeGame()) {
        _Advance();
        return;
    }
    // Has to be taken anew, because the old snapshot was released in _StepGo and shows the board
    // before play.
    if (m_nPhase == 0) _SnapshotWork();
    if (_Banner("mg_timeover.cgf", false)) _Advance();
}

void CMiniGame::_StepResult() {
    CGDIScreenManager* sm = m_lpScreenManager;
    const uint32_t now = platform::GetTickCount();
    if (m_nResultPhase == 0) {
        m_Snapshot.Release();
        // A lost stage has no score screen; setting the index to the count lets the next OnFrame
        // send the outcome.
        if (!m_bCleared && !IsFreeGame()) {
            m_nStep = m_nStepCount;
            return;
        }
        // Added once, as m_nResultPhase moves on to 1 below and later calls skip this part.
        m_Board.m_nScore += KRMiniGameTimeBonus(m_Board.m_nTime);
        // A negative score is shown as 0. This also keeps a minus sign out of the text, whose
        // characters index the ten digit pictures.
        const int32_t score = std::max(0, m_Board.m_nScore);
        if (sm) {
            gfx::BitBlt(sm->m_BackBuffer.m_hDC, 0, 0, m_Work.m_nWidth, m_Work.m_nHeight, m_Work.m_hDC, 0, 0,
                        gfx::kRopCopy);
            // Tints the back buffer only; m_Work keeps its colours.
            sm->m_BackBuffer.Sepia();
            CGDIGraphic digits[10];
            for (int d = 0; d < 10; ++d) {
                char name[32];
                std::snprintf(name, sizeof name, "mg_rank_num%1ldl%s", long(d), ".cgf");
                digits[d].Load(name);
            }
            char text[16];
            const int n = std::snprintf(text, sizeof text, "%ld", long(score));
            // Centres the number at 45 pixels a digit: on a 640 by 480 screen four digits start at
            // x 230, y 206.
            int32_t x = (sm->m_nWidth - n * 45) / 2;
            const int32_t y = (sm->m_nHeight - 67) / 2;
            for (int i = 0; i < n; ++i, x += 45) {
                CGDIGraphic& g = digits[text[i] - '0'];
                if (g.m_nWidth > 0)
                    sm->m_BackBuffer.AlphaBlt(x, y, &g, g.m_rcSrc.left, g.m_rcSrc.top, g.m_rcSrc.right,
                                              g.m_rcSrc.bottom);
            }
            sm->_AddDirtyRect(0, 0, sm->m_nWidth - 1, sm->m_nHeight - 1);
            sm->StartEffect(3);
        }
        // Only a free game enters the high scores, and with the time bonus included.
        if (IsFreeGame() && m_lpData) m_lpData->GamAddHighScore(score);
        m_dwResultShown = now;
        m_nResultPhase = 1;
        return;
    }
    // Waited over frames: the score stays on screen while the effect shows it.
    if (platform::TickElapsed(m_dwResultShown, now) < 3000) return;
    if (sm) {
        // After three seconds the screen goes over to white, and the last step is done.
        sm->m_BackBuffer.Fill(255, 255, 255);
        sm->_AddDirtyRect(0, 0, sm->m_nWidth - 1, sm->m_nHeight - 1);
        sm->StartEffect(3);
    }
    m_nStep = m_nStepCount;
}

void CMiniGame::_ShowBannerAt(int32_t y) {
    CGDIScreenManager* sm = m_lpScreenManager;
    if (!sm) return;
    // Puts the snapshot back over the whole picture first, which wipes the banner from its
    // previous position.
    if (m_Snapshot.m_hDC)
        gfx::BitBlt(sm->m_BackBuffer.m_hDC, 0, 0, m_Snapshot.m_nWidth, m_Snapshot.m_nHeight, m_Snapshot.m_hDC, 0, 0,
                    gfx::kRopCopy);
    if (m_Banner.m_nWidth > 0 && m_Banner.m_nHeight > 0)
        sm->m_BackBuffer.AlphaBlt(m_nBannerX, y, &m_Banner, m_Banner.m_rcSrc.left, m_Banner.m_rcSrc.top,
                                  m_Banner.m_rcSrc.right, m_Banner.m_rcSrc.bottom);
    sm->_AddDirtyRect(0, 0, sm->m_nWidth - 1, sm->m_nHeight - 1);
    sm->Present();
}

// Moves a banner in, holds it and drops it out, one position per call. It returns false until the
// end, then true once with m_nPhase back at 0, ready for the next banner. The caller must keep
// passing the same name, though it is loaded only in phase 0.
bool CMiniGame::_Banner(const char* lpszName, bool bSnapshot) {
    const uint32_t now = platform::GetTickCount();
    // The pauses are kept by time and not by sleeping; phase 0 has no resume time yet and skips
    // the test.
    if (m_nPhase != 0 && !platform::TickReached(now, m_dwResume)) return false;
    const int32_t sw = m_lpScreenManager ? m_lpScreenManager->m_nWidth : 640;
    const int32_t sh = m_lpScreenManager ? m_lpScreenManager->m_nHeight : 480;
    switch (m_nPhase) {
    case 0: {
        if (bSnapshot) _SnapshotWork();
        m_Banner.Release();
        m_Banner.Load(lpszName);
        // A banner that failed to load counts as size 0, so the timing still runs and the steps go
        // on without a picture.
        const int32_t bw = std::max(0, m_Banner.m_nWidth), bh = std::max(0, m_Banner.m_nHeight);
        m_nBannerX = (sw - bw) / 2;
        m_nBannerY = (sh - bh) / 2;
        const MGBANNERDROP d = KRMiniGameBannerDrop(m_nBannerY, bh, sh);
        m_nDropIn = d.nIn;
        m_nDropOut = d.nOut;
        m_nPhase = 1;
        m_dwResume = now;
        return false;
    }
    case 1:
        _ShowBannerAt(m_nBannerY - KRMiniGameDrop(m_nDropIn));
        m_dwResume = now + 50;
        // Counts down through 0: a value of 3 shows four positions, for 3, 2, 1 and 0, at 50 ms
        // each. The way out counts up from 0 through m_nDropOut in the same manner.
        if (--m_nDropIn < 0) m_nPhase = 2;
        return false;
    case 2:
        _ShowBannerAt(m_nBannerY);
        // Rests in the centre for half a second before the fall begins.
        m_dwResume = now + 500;
        m_nPhase = 3;
        m_nFall = 0;
        return false;
    case 3:
        _ShowBannerAt(m_nBannerY + KRMiniGameDrop(m_nFall));
        m_dwResume = now + 50;
        if (++m_nFall > m_nDropOut) m_nPhase = 4;
        return false;
    default:
        m_Banner.Release();
        m_nPhase = 0;
        return true;
    }
}

void CMiniGame::Register() {
    // One class serves both task ids; the stage played comes from m_nMiniGameMode, as the id
    // passed to the factory function is ignored.
    for (int32_t id : {kFreeTaskId, kStageTaskId})
        GetTaskFactory().Register(krs::Game::Extended, id, [](int32_t) -> CKRTaskGroup* { return new CMiniGame; });
}
