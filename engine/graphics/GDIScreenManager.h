// What the player sees: screens draw into the back buffer and widen the dirty
// rectangle; the idle pass presents that rectangle to the window and into the front
// copy, which always holds what the window shows. Transitions run one step per idle
// pass instead of the task tree, from a snapshot of the front copy to the back buffer.
// Also switches between the window and full screen.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Random.h"
#include "engine/graphics/GDIDdb.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/TransitionKernels.h"

namespace platform::ui {
class Menu;
struct Rect;
}

class CGDIScreenManager;

// One entry of the effect table: the family's step operation and its argument.
struct EFFECTENTRY {
    void (CGDIScreenManager::*lpfnStep)(int32_t nArg);
    int32_t nArg;
    const char* lpszName;
};

class CGDIScreenManager {
public:
    // Table sizes: the extended edition has wipes up to map 23, the main game up to 21.
    static constexpr int kEffectsExtended = 35;
    static constexpr int kEffectsMain = 33;

    CGDIScreenManager();
    ~CGDIScreenManager();
    CGDIScreenManager(const CGDIScreenManager&) = delete;
    CGDIScreenManager& operator=(const CGDIScreenManager&) = delete;

    // hWnd is the main window's handle as the application holds it (the window layer
    // has one window; presentation needs it to exist). 0 for sizes below 640 x 480.
    int Create(void* hWnd, platform::ui::Menu* hMenu, int32_t nWidth, int32_t nHeight);
    // Has the memory of the screen buffers Create will make for this size made ready
    // meanwhile on another core (start-up calls it before the window is made).
    static void PrepareBuffers(int32_t nWidth, int32_t nHeight);
    void Destroy();

    // Into the back buffer (alpha-blended when the picture has an alpha plane), widening
    // the dirty rectangle by (x, y, x + r - l, y + b - t) even when nothing was drawn.
    void Draw(int32_t x, int32_t y, CGDIGraphic* lpGraphic, int32_t l, int32_t t, int32_t r, int32_t b);
    // Past the back buffer: into the front copy and straight to the window.
    void DrawDirect(int32_t x, int32_t y, CGDIGraphic* lpGraphic, int32_t l, int32_t t, int32_t r, int32_t b);
    // The dirty rectangle to the window and the front copy; keeps it without a window.
    int Present();
    // The whole front copy to the window.
    void Repaint();
    // The window's paint handler: the rectangle (client coordinates, right and bottom
    // exclusive; nullptr = all) from the presented image (m_Ddb while m_bDdbFront).
    void Paint(const platform::ui::Rect* lpRect);
    // 1 on, 0 off; 1 when the display was switched (or needed no switch).
    int SetFullScreen(int32_t bOn);
    void _AddDirtyRect(int32_t l, int32_t t, int32_t r, int32_t b);

    // Starts a transition after the new picture was drawn with Draw: the caller has
    // written the parameters the effect reads (m_nEffectInterval ...). Writes the
    // number, clears the dirty flag (the rectangle stays) and, for every effect but 1,
    // fills the snapshot from the front copy.
    void StartEffect(int32_t nEffect);
    // One idle pass of the running transition (effect number modulo the table size).
    void RunEffect();
    bool IsEffectRunning() const { return m_nEffect != 0; }
    int EffectTableSize() const;
    const EFFECTENTRY& EffectEntry(int32_t nEffect) const;  // taken modulo the size
    // "map_NN.map" for a map number (two digits, tens and units).
    static void WipeMapName(int32_t nMap, char (&szName)[16]);

    void* m_hWnd;
    platform::ui::Menu* m_hMenu;
    int32_t m_nWidth, m_nHeight;
    int32_t m_nDesktopBpp;
    int32_t m_nDesktopWidth, m_nDesktopHeight;
    struct { int32_t left, top, right, bottom; } m_rcWindow;
    int32_t m_bWindowStyle;
    int32_t m_bFullScreen;
    int32_t m_bDirectDraw;
    int32_t m_bDirty;
    struct { int32_t left, top, right, bottom; } m_rcDirty;
    int32_t m_bDdbFront;  // extended edition: m_Ddb holds the screen image (mini-game)
    int32_t m_bEffectWait;
    int32_t m_nEffect;
    int32_t m_nEffectInterval;
    int32_t m_nEffectSteps;
    int32_t m_nEffectMap;
    int32_t m_nEffectThreshold;
    int32_t m_nEffectFade;
    int32_t m_nQuakeY, m_nQuakeX;
    int32_t m_nEffectCount;
    uint32_t m_dwEffectNext;
    int32_t m_nWipeLevel;
    uint8_t* m_lpWipeMap;
    uint16_t* m_lpWipeProgress;
    CGDIGraphic m_BackBuffer;
    CGDIGraphic m_FrontCopy;
    CGDIGraphic m_Snapshot;
    CGDIDdb m_Ddb;
    CRandom m_Random;
    const EFFECTENTRY* m_EffectTable;

    // Effect families; the table entries pass their fixed values as the argument.
    void _FEEnd(int32_t nUnused = 0);
    void _FEImmediate(int32_t nUnused);
    void _FECrossFade(int32_t nSteps);           // 2 to 4: 31 ms
    void _FECrossFadeCustomize(int32_t nSteps);  // 5 to 7: m_nEffectInterval
    void _FEFadeCustomize(int32_t nUnused);
    void _FEQuake(int32_t nUnused);
    void _FEQuakeCustomize(int32_t nUnused);
    void _FEReplaceMapCustomize(int32_t nUnused);
    void _FEReplaceMap(int32_t nMap);  // 12 on: threshold 10, fade 16, 25 ms

private:
    // The gate every stepping effect passes first; false: not due this pass.
    bool _EffectDue(int32_t nInterval);
    void _FECrossFadeRunning(int32_t nSteps, int32_t nInterval);
    // Shift steps while the count is below nShifts, the plain picture at nShifts.
    void _FEQuakeRunning(int32_t nShifts, int32_t nInterval, int32_t nAmpX, int32_t nAmpY);
    void _FEReplaceMapRunningCustomize(const char* lpszMap, int32_t nThreshold, int32_t nFade,
                                       int32_t nInterval);
    void _FreeWipe();
    // One display change through a path, with its retries.
    int _ChangeDisplay(bool bDirectDraw, int32_t bOn);
    void _SetWindowStyle(int32_t bWindowed);
    void _ResetMembers();
    bool _HasWindow() const;
    // The front copy's rectangle (inclusive, already inside the screen) to the window.
    void _ToWindow(const CGDIGraphic& src, int32_t l, int32_t t, int32_t r, int32_t b);

    // The wipe's own counters.
    int32_t m_nWipeRight = 0, m_nWipeBottom = 0;  // dirty width - 1, height - 1
    int32_t m_nWipeStride = 0, m_nWipePitch = 0;  // screen row in pixels and in bytes
    int64_t m_nWipeRemaining = 0;                 // pixels not yet finished
    transition::WipeRows m_WipeRows;              // which rows a step can still change
};

CGDIScreenManager* GetScreenManager();
