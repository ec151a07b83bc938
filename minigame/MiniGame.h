// The mini-game's play screen: the free game (task 24) and the story stages (task 25).
// The rules are the board model's; this screen owns the pictures and sounds, runs
// the seven steps (ready, go, play, clear, time over, result) and, while the play
// runs, presents its own work surface to the window past the screen manager.
#pragma once

#include <cstdint>

#include "engine/core/KRTask.h"
#include "engine/core/Random.h"
#include "engine/graphics/GDIDdb.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/GDIMaskSprite.h"
#include "minigame/MiniGameBoard.h"
#include "platform/ui/window.h"

class CSoundBuffer;

class CMiniGame : public CKRTaskGroup {
public:
    static constexpr int32_t kFreeTaskId = 24, kStageTaskId = 25;
    static constexpr int32_t kMusicTrack = 10;
    static constexpr int32_t kSteps = 7;

    CMiniGame();
    ~CMiniGame() override;

    void OnStart() override;
    void OnFrame() override;
    void OnLButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnRButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnKeyUp(KRWPARAM wParam, KRLPARAM lParam) override;
    void OnReceiveEvent(KREVENT event) override;
    void OnRelease() override;

    static void Register();
    bool IsFreeGame() const { return m_Board.m_nStage == 8; }
    bool IsDone() const { return m_nStep >= m_nStepCount; }

    // The pointer in client coordinates (tests place it).
    virtual platform::ui::Point _PointerPos() const { return platform::ui::GetCursorPos(); }

    CRandom m_Random;
    CMiniGameBoard m_Board;
    CGDIDdb m_Work;
    CGDIDdb m_BackgroundDdb;
    CGDIMaskSprite m_Cursor, m_Arrow[5], m_MiniArrow[5], m_Walker[7], m_Gate[8], m_Item[5], m_Block[10];
    CGDIMaskSprite m_Num, m_PopupFont, m_GateFont;
    CGDIGraphic m_Banner, m_Snapshot;
    uint32_t m_dwNextTick = 0;
    int32_t m_bPresented = 0;
    int32_t m_bCleared = 0;
    CSoundBuffer* m_lpSound[MGS_COUNT] = {};

    using STEP = void (CMiniGame::*)();
    STEP m_Steps[kSteps] = {};
    int32_t m_nStepCount = 0, m_nStep = 0;
    // Banner animation.
    int32_t m_nPhase = 0;
    uint32_t m_dwResume = 0;
    int32_t m_nBannerX = 0, m_nBannerY = 0, m_nDropIn = 0, m_nDropOut = 0, m_nFall = 0;
    // The result screen: drawn, then 3000 ms on screen before the white fill.
    int32_t m_nResultPhase = 0;
    uint32_t m_dwResultShown = 0;

    void _StepReset();
    void _StepReady();
    void _StepGo();
    void _StepPlay();
    void _StepClear();
    void _StepTimeOver();
    void _StepResult();

    // One banner animation stage per call; true once the banner has gone.
    bool _Banner(const char* lpszName, bool bSnapshot);
    void _LoadPictures();
    void _ReleasePictures();
    void _DrawBoard();
    void _DrawStatus();
    void _PlaySound(int32_t nSound);
    void _PresentWork();
    void _EnterDdbFront();
    void _LeaveDdbFront();
    void _DrawClipped(CGDIMaskSprite& sheet, int32_t sx, int32_t sy, int32_t col, int32_t row);
    void _Advance() { ++m_nStep; }
    void _SnapshotWork();
    void _ShowBannerAt(int32_t y);
};

// The sheet names of walker set s (0..6) and kind k (0..6), and the set's mask.
void KRMiniGameWalkerSheet(int32_t set, int32_t kind, char (&name)[32], char (&mask)[32]);
