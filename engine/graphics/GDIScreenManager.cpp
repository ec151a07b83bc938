/*
 * Composes the game's picture in an off-screen back buffer, sends the changed part to the window
 * and steps timed transitions between the old picture and the new. Drawing widens one dirty
 * rectangle; presenting sends that area out and copies it to the front copy, the record of what
 * the window shows, from which lost areas are painted again. A transition writes mixed pixels into
 * the front copy, reading the back buffer as the goal and, for some effects, a snapshot as the
 * start. StartEffect must come before RunEffect, which does at most one step per call and returns
 * early while the next step is not due.
 */
#include "engine/graphics/GDIScreenManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/config/game_variant.h"
#include "engine/data/GameData.h"
#include "engine/graphics/TransitionKernels.h"
#include "engine/graphics/WipeMap.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/ui/display.h"
#include "platform/ui/window.h"

namespace {

using transition::PixelRect;
using SM = CGDIScreenManager;

constexpr int kMinWidth = 640, kMinHeight = 480;
constexpr int kDisplayTries = 5;
constexpr uint32_t kDisplayRetryMs = 250;
constexpr int32_t kCrossFadeMs = 31;
constexpr int32_t kFadeLastMs = 31;
// A plain quake is 15 shifted frames plus one final frame in place, 16 in all.
constexpr int32_t kQuakeSteps = 16, kQuakeMs = 100;
constexpr int32_t kWipeThreshold = 10, kWipeFade = 16, kWipeMs = 25;

#define KRS_WIPE(n, tag) {&SM::_FEReplaceMap, n, "_FEReplaceMap" tag}
// The position in this table is the effect number, so the order must hold: 0 ends, 1 is immediate
// (StartEffect tests for it), and wipe map 1 is effect 12.
constexpr EFFECTENTRY kEffectTable[SM::kEffectsExtended] = {
    {&SM::_FEEnd, 0, "_FEEnd"},
    {&SM::_FEImmediate, 0, "_FEImmediate"},
    {&SM::_FECrossFade, 8, "_FECrossFade8"},
    {&SM::_FECrossFade, 16, "_FECrossFade16"},
    {&SM::_FECrossFade, 32, "_FECrossFade32"},
    {&SM::_FECrossFadeCustomize, 8, "_FECrossFade8Customize"},
    {&SM::_FECrossFadeCustomize, 16, "_FECrossFade16Customize"},
    {&SM::_FECrossFadeCustomize, 32, "_FECrossFade32Customize"},
    {&SM::_FEFadeCustomize, 0, "_FEFadeCustomize"},
    {&SM::_FEQuake, 0, "_FEQuake"},
    {&SM::_FEQuakeCustomize, 0, "_FEQuakeCustomize"},
    {&SM::_FEReplaceMapCustomize, 0, "_FEReplaceMapCustomize"},
    KRS_WIPE(1, "01"), KRS_WIPE(2, "02"), KRS_WIPE(3, "03"), KRS_WIPE(4, "04"),
    KRS_WIPE(5, "05"), KRS_WIPE(6, "06"), KRS_WIPE(7, "07"), KRS_WIPE(8, "08"),
    KRS_WIPE(9, "09"), KRS_WIPE(10, "10"), KRS_WIPE(11, "11"), KRS_WIPE(12, "12"),
    KRS_WIPE(13, "13"), KRS_WIPE(14, "14"), KRS_WIPE(15, "15"), KRS_WIPE(16, "16"),
    KRS_WIPE(17, "17"), KRS_WIPE(18, "18"), KRS_WIPE(19, "19"), KRS_WIPE(20, "20"),
    KRS_WIPE(21, "21"), KRS_WIPE(22, "22"), KRS_WIPE(23, "23"),
};
#undef KRS_WIPE

// The layer is tested first, so nothing asks for a window before it is initialised.
bool UiWindow() { return platform::ui::IsUiInitialised() && platform::ui::HasMainWindow(); }

// Remainder that is never negative for a positive n: Mod(-1, 100) is 99, where plain % would give
// -1.
int64_t Mod(int64_t a, int64_t n) { return ((a % n) + n) % n; }

}  // namespace

static_assert(sizeof(kEffectTable) / sizeof(kEffectTable[0]) == CGDIScreenManager::kEffectsExtended);

// The effect parameters are set here and not in _ResetMembers, so they survive Destroy and a
// failed Create.
CGDIScreenManager::CGDIScreenManager()
    : m_nEffectInterval(0), m_nEffectSteps(0), m_nEffectMap(0), m_nEffectThreshold(0),
      m_nEffectFade(0), m_nQuakeY(0), m_nQuakeX(0), m_EffectTable(kEffectTable) {
    _ResetMembers();
}

CGDIScreenManager::~CGDIScreenManager() { Destroy(); }

CGDIScreenManager* GetScreenManager() {
    static CGDIScreenManager s_ScreenManager;
    return &s_ScreenManager;
}

// Clears the wipe pointers without freeing what they point to, so Destroy calls _FreeWipe first.
void CGDIScreenManager::_ResetMembers() {
    m_hWnd = nullptr;
    m_hMenu = nullptr;
    m_nWidth = m_nHeight = 0;
    m_nDesktopBpp = 0;
    m_nDesktopWidth = m_nDesktopHeight = 0;
    m_rcWindow = {0, 0, 0, 0};
    // 1 stands for windowed, and _SetWindowStyle does nothing while the requested style equals
    // this value.
    m_bWindowStyle = 1;
    m_bFullScreen = 0;
    m_bDirectDraw = 0;
    m_bDirty = 0;
    m_rcDirty = {0, 0, 0, 0};
    m_bDdbFront = 0;
    m_bEffectWait = 1;
    m_nEffect = 0;
    m_nEffectCount = 0;
    m_dwEffectNext = 0;
    m_nWipeLevel = 0;
    m_lpWipeMap = nullptr;
    m_lpWipeProgress = nullptr;
    m_nWipeRight = m_nWipeBottom = m_nWipeStride = m_nWipePitch = 0;
    m_nWipeRemaining = 0;
}

int CGDIScreenManager::EffectTableSize() const {
    return krs::IsExtendedEdition() ? kEffectsExtended : kEffectsMain;
}

// Any number is accepted and wrapped into the edition's range, so -1 picks its last entry and the
// table size picks entry 0.
const EFFECTENTRY& CGDIScreenManager::EffectEntry(int32_t nEffect) const {
    return m_EffectTable[Mod(nEffect, EffectTableSize())];
}

void CGDIScreenManager::WipeMapName(int32_t nMap, char (&szName)[16]) {
    // Two digit places: larger or negative numbers keep their last two digits.
    int n = int(Mod(nMap, 100));
    // Map 7 gives map_07.map, 123 gives map_23.map and -7 gives map_93.map.
    std::snprintf(szName, sizeof(szName), "map_%c%c.map", char('0' + n / 10), char('0' + n % 10));
}

// The width is positive only between a successful Create and Destroy, so this also tells whether
// the buffers were made.
bool CGDIScreenManager::_HasWindow() const { return m_nWidth > 0 && UiWindow(); }

// Returns 1 on success. A size under the minimum is refused before any member changes; a failed
// bitmap releases all the surfaces and resets the members.
int CGDIScreenManager::Create(void* hWnd, platform::ui::Menu* hMenu, int32_t nWidth, int32_t nHeight) {
    if (nWidth < kMinWidth || nHeight < kMinHeight) return 0;
    // The window layer always offers the driver's set-mode path.
    m_bDirectDraw = 1;
    m_hWnd = hWnd;
    m_hMenu = hMenu;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    // The desktop is measured here rather than at construction: the static object is
    // built before the window layer exists.
    if (platform::ui::IsUiInitialised()) {
        platform::ui::Size desk = platform::ui::GetScreenSize();
        m_nDesktopWidth = desk.width;
        m_nDesktopHeight = desk.height;
        m_nDesktopBpp = platform::ui::GetScreenBitsPerPixel();
    } else {
        m_nDesktopBpp = platform::gfx::ScreenBitsPerPixel();
    }
    bool ok = m_BackBuffer.Create(nWidth, nHeight) && m_FrontCopy.Create(nWidth, nHeight);
    if (ok && krs::IsExtendedEdition()) ok = m_Ddb.Create(nWidth, nHeight) != 0;
    if (!ok) {
        m_BackBuffer.Release();
        m_FrontCopy.Release();
        m_Ddb.Release();
        _ResetMembers();
        return 0;
    }
    // Back buffer and front copy start with the same white, so a repaint before the first Present
    // shows a plain picture.
    m_BackBuffer.Fill(255, 255, 255);
    m_FrontCopy.Fill(255, 255, 255);
    if (krs::IsExtendedEdition()) m_Ddb.Fill(255, 255, 255);
    return 1;
}

// The count has to follow the surfaces Create makes; the transition snapshot is not included in
// it.
void CGDIScreenManager::PrepareBuffers(int32_t nWidth, int32_t nHeight) {
    // The back buffer and the front copy, and the extended edition's display bitmap.
    platform::gfx::ReserveBitmaps(nWidth, nHeight, 32, krs::IsExtendedEdition() ? 3 : 2);
}

void CGDIScreenManager::Destroy() {
    // Must run before _ResetMembers, which clears the full-screen flag and the sizes that
    // _ChangeDisplay compares.
    if (m_bFullScreen) _ChangeDisplay(false, 0);
    _FreeWipe();
    m_BackBuffer.Release();
    m_FrontCopy.Release();
    m_Snapshot.Release();
    m_Ddb.Release();
    _ResetMembers();
}

// All four edges are inclusive. On a 640 wide screen, 10..50 joined with 30..700 becomes 10..639.
// An area wholly off the screen can leave left greater than right, which Present treats as empty.
void CGDIScreenManager::_AddDirtyRect(int32_t l, int32_t t, int32_t r, int32_t b) {
    if (m_bDirty) {
        l = std::min(l, m_rcDirty.left);
        t = std::min(t, m_rcDirty.top);
        r = std::max(r, m_rcDirty.right);
        b = std::max(b, m_rcDirty.bottom);
    }
    m_rcDirty.left = std::max(l, 0);
    m_rcDirty.top = std::max(t, 0);
    m_rcDirty.right = std::min(r, m_nWidth - 1);
    m_rcDirty.bottom = std::min(b, m_nHeight - 1);
    m_bDirty = 1;
}

// The source edges are inclusive: columns 0..31 drawn at x = 100 mark 100..131 dirty. A null
// picture draws nothing but still marks the area, which sends what the back buffer already holds
// there.
void CGDIScreenManager::Draw(int32_t x, int32_t y, CGDIGraphic* lpGraphic, int32_t l, int32_t t, int32_t r,
                             int32_t b) {
    // Blt alpha-blends a picture with an alpha plane and copies any other.
    if (lpGraphic) m_BackBuffer.Blt(x, y, lpGraphic, l, t, r, b, 0);
    _AddDirtyRect(x, y, x + r - l, y + b - t);
}

// Takes inclusive edges and turns them into the width and height the window layer expects, hence
// the + 1. The area lands at the same place in the window as in the source.
void CGDIScreenManager::_ToWindow(const CGDIGraphic& src, int32_t l, int32_t t, int32_t r, int32_t b) {
    if (!src.m_lpBits || r < l || b < t) return;
    platform::ui::PresentPixels(src.m_lpBits, src.m_nWidth * 4, src.m_nWidth, src.m_nHeight, l, t, r - l + 1,
                                b - t + 1, l, t);
}

void CGDIScreenManager::DrawDirect(int32_t x, int32_t y, CGDIGraphic* lpGraphic, int32_t l, int32_t t,
                                   int32_t r, int32_t b) {
    if (!lpGraphic || !lpGraphic->m_lpBits || !_HasWindow()) return;
    // The front copy gets the picture too, so a later Paint shows it. The back buffer does not, so
    // the next Present over this area replaces it.
    m_FrontCopy.BitBlt(x, y, lpGraphic, l, t, r, b, platform::gfx::kRopCopy);
    // The window layer clips to both the picture and the client area.
    platform::ui::PresentPixels(lpGraphic->m_lpBits, lpGraphic->m_nWidth * 4, lpGraphic->m_nWidth,
                                lpGraphic->m_nHeight, l, t, r - l + 1, b - t + 1, x, y);
}

// Returns 0 on every path, so the result says nothing about whether anything was sent.
int CGDIScreenManager::Present() {
    if (!m_bDirty) return 0;
    if (!_HasWindow()) return 0;  // kept for the next pass
    const auto& rc = m_rcDirty;
    if (rc.left <= rc.right && rc.top <= rc.bottom && m_BackBuffer.m_lpBits && m_FrontCopy.m_lpBits) {
        _ToWindow(m_BackBuffer, rc.left, rc.top, rc.right, rc.bottom);
        // The front copy must follow the window, since Paint and the transitions' starting picture
        // are taken from it.
        transition::CopyRect(m_FrontCopy.m_lpBits, m_BackBuffer.m_lpBits, m_nWidth,
                             {rc.left, rc.top, rc.right, rc.bottom});
    }
    m_bDirty = 0;
    m_rcDirty = {0, 0, 0, 0};
    return 0;
}

void CGDIScreenManager::Repaint() {
    if (!_HasWindow()) return;
    _ToWindow(m_FrontCopy, 0, 0, m_nWidth - 1, m_nHeight - 1);
}

void CGDIScreenManager::Paint(const platform::ui::Rect* lpRect) {
    if (!_HasWindow()) return;
    // Right and bottom are exclusive here, unlike in the dirty rectangle. A null lpRect means the
    // whole client area.
    platform::ui::Rect rc{0, 0, m_nWidth, m_nHeight};
    if (lpRect) rc = *lpRect;
    rc.left = std::max(rc.left, 0);
    rc.top = std::max(rc.top, 0);
    rc.right = std::min(rc.right, m_nWidth);
    rc.bottom = std::min(rc.bottom, m_nHeight);
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    // While m_bDdbFront is set the display bitmap holds the screen's image, so the front copy is
    // not the source.
    if (krs::IsExtendedEdition() && m_bDdbFront && m_Ddb.m_hBitmap) {
        auto* bits = reinterpret_cast<const uint32_t*>(platform::gfx::BitmapData(m_Ddb.m_hBitmap));
        platform::ui::PresentPixels(bits, platform::gfx::BitmapStride(m_Ddb.m_hBitmap), m_Ddb.m_nWidth,
                                    m_Ddb.m_nHeight, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                                    rc.left, rc.top);
        return;
    }
    // The - 1 converts the exclusive edges to the inclusive ones _ToWindow takes.
    _ToWindow(m_FrontCopy, rc.left, rc.top, rc.right - 1, rc.bottom - 1);
}

// ---- full screen -------------------------------------------------------------------

int CGDIScreenManager::_ChangeDisplay(bool bDirectDraw, int32_t bOn) {
    using platform::ui::DisplayPath;
    // A desktop already of the game's size needs no mode call, neither to enter full screen nor to
    // leave it.
    if (m_nDesktopWidth == m_nWidth && m_nDesktopHeight == m_nHeight) return 1;
    const DisplayPath path = bDirectDraw ? DisplayPath::SetMode : DisplayPath::ChangeSettings;
    // Each failed try waits, the last one included, so total failure takes at least 5 * 250 = 1250
    // ms before 0 is returned.
    for (int i = 0; i < kDisplayTries; ++i) {
        bool ok = bOn ? platform::ui::ChangeDisplayMode(path, m_nWidth, m_nHeight, m_nDesktopBpp)
                      : platform::ui::RestoreDisplayMode(path);
        // The window layer's full screen is a desktop-sized window, not a new display
        // mode: nothing settles after a success, so only a failed try waits (a quarter
        // of a second that would otherwise hold up every start in full screen).
        if (ok) return 1;
        platform::Sleep(kDisplayRetryMs);
    }
    return 0;
}

void CGDIScreenManager::_SetWindowStyle(int32_t bWindowed) {
    bWindowed = bWindowed ? 1 : 0;
    if (m_bWindowStyle == bWindowed) return;
    if (UiWindow()) {
        if (bWindowed) {
            platform::ui::SetWindowStyle(true, m_rcWindow.left, m_rcWindow.top);
        } else {
            // The position is read before the style changes, so that going back to windowed can
            // restore the place the user left it.
            platform::ui::Rect rc = platform::ui::GetWindowRect();
            m_rcWindow = {rc.left, rc.top, rc.right, rc.bottom};
            platform::ui::SetWindowStyle(false, 0, 0);
        }
    }
    m_bWindowStyle = bWindowed;
}

int CGDIScreenManager::SetFullScreen(int32_t bOn) {
    bOn = bOn ? 1 : 0;
    const CGameData* data = GetGameData();
    // The driver path needs both the window layer's offer and the setting in the game data; with
    // no game data the display settings are used.
    const bool bDirectDraw = m_bDirectDraw && data && data->m_System.m_byUseDirectDraw;
    if (!_ChangeDisplay(bDirectDraw, bOn)) {
        if (!bDirectDraw) return 0;
        // The driver path failed: fall back to the display settings for good.
        m_bDirectDraw = 0;
        // With m_bDirectDraw now 0 the second call takes the other path, so the recursion is one
        // level deep and returns 0 if that fails too.
        return SetFullScreen(bOn);
    }
    m_bFullScreen = bOn;
    _SetWindowStyle(!bOn);
    if (krs::IsExtendedEdition() && m_nWidth > 0) {
        // The device-dependent surface is made again for the new mode, keeping its image
        // while it holds the screen.
        using platform::gfx::BitBlt;
        using platform::gfx::kRopCopy;
        // The image is parked in the front copy while the bitmap is remade. With the flag at 0 in
        // between, Paint would read the front copy and not the released bitmap.
        if (m_bDdbFront) {
            BitBlt(m_FrontCopy.m_hDC, 0, 0, m_nWidth, m_nHeight, m_Ddb.m_hDC, 0, 0, kRopCopy);
            m_bDdbFront = 0;
            m_Ddb.Release();
            m_Ddb.Create(m_nWidth, m_nHeight);
            m_bDdbFront = 1;
            BitBlt(m_Ddb.m_hDC, 0, 0, m_nWidth, m_nHeight, m_FrontCopy.m_hDC, 0, 0, kRopCopy);
        } else {
            m_Ddb.Release();
            m_Ddb.Create(m_nWidth, m_nHeight);
        }
    }
    return 1;
}

// ---- transitions -------------------------------------------------------------------

void CGDIScreenManager::StartEffect(int32_t nEffect) {
    m_nEffect = nEffect;
    // Only the flag is cleared: Present then has nothing to do, while m_rcDirty stays for the
    // steps to read. A Draw during the transition would replace that rectangle, because
    // _AddDirtyRect merges only while the flag is set.
    m_bDirty = 0;
    // The immediate effect does no blending and needs no snapshot. The others overwrite the front
    // copy as they go, so the old picture is saved first.
    if (Mod(nEffect, EffectTableSize()) != 1) {
        m_Snapshot.Create(m_nWidth, m_nHeight);
        if (m_FrontCopy.m_lpBits && m_Snapshot.m_lpBits)
            transition::CopyRect(m_Snapshot.m_lpBits, m_FrontCopy.m_lpBits, m_nWidth,
                                 {0, 0, m_nWidth - 1, m_nHeight - 1});
    }
}

void CGDIScreenManager::RunEffect() {
    if (m_nEffect == 0) return;
    if (!m_BackBuffer.m_lpBits || !m_FrontCopy.m_lpBits) {
        _FEEnd();  // nothing to show a transition on
        return;
    }
    // A nonzero number that wraps to 0 selects _FEEnd, so such an effect stops at its first step.
    const EFFECTENTRY& entry = EffectEntry(m_nEffect);
    (this->*entry.lpfnStep)(entry.nArg);
}

// Tells whether a step may run and, if so, books the next one. At tick 1000 with interval 31 the
// next is due at 1031, and a call at 1020 returns false. Time counts from the actual call, so late
// steps are not caught up.
bool CGDIScreenManager::_EffectDue(int32_t nInterval) {
    const uint32_t now = platform::GetTickCount();
    // 0 means "at once"; otherwise compared across the tick count's wrap.
    if (m_dwEffectNext != 0 && !platform::TickReached(now, m_dwEffectNext)) return false;
    // With m_bEffectWait at 0 the product is 0, which makes the next call due at once.
    m_dwEffectNext = (now + uint32_t(nInterval)) * uint32_t(m_bEffectWait ? 1 : 0);
    return true;
}

namespace {

// The dirty rectangle as the transitions use it, kept inside the screen (callers write
// it directly).
PixelRect DirtyRect(const CGDIScreenManager& sm) {
    PixelRect rc{std::max(sm.m_rcDirty.left, 0), std::max(sm.m_rcDirty.top, 0),
                 std::min(sm.m_rcDirty.right, sm.m_nWidth - 1), std::min(sm.m_rcDirty.bottom, sm.m_nHeight - 1)};
    return rc;
}

PixelRect WholeScreen(const CGDIScreenManager& sm) { return {0, 0, sm.m_nWidth - 1, sm.m_nHeight - 1}; }

// The snapshot the blending effects read; made from the front copy when a starter
// left it out.
const uint32_t* SnapshotBits(CGDIScreenManager& sm) {
    // A snapshot of another size is remade, as the blends index it with the screen width. If that
    // fails the front copy stands in, and after the first step it already holds mixed pixels.
    if (!sm.m_Snapshot.m_lpBits || sm.m_Snapshot.m_nWidth != sm.m_nWidth || sm.m_Snapshot.m_nHeight != sm.m_nHeight) {
        if (!sm.m_Snapshot.Create(sm.m_nWidth, sm.m_nHeight)) return sm.m_FrontCopy.m_lpBits;
        transition::CopyRect(sm.m_Snapshot.m_lpBits, sm.m_FrontCopy.m_lpBits, sm.m_nWidth, WholeScreen(sm));
    }
    return sm.m_Snapshot.m_lpBits;
}

// Changes memory only; the window follows at the caller's Repaint. It covers the whole screen, so
// changes outside the dirty rectangle appear here too.
void ShowBackBuffer(CGDIScreenManager& sm) {
    transition::CopyRect(sm.m_FrontCopy.m_lpBits, sm.m_BackBuffer.m_lpBits, sm.m_nWidth, WholeScreen(sm));
}

}  // namespace

// Also the common ending of the other effects. Zeroing the count and the due time lets the next
// effect begin at its first frame without a wait.
void CGDIScreenManager::_FEEnd(int32_t) {
    _FreeWipe();
    m_nEffect = 0;
    m_nEffectCount = 0;
    m_dwEffectNext = 0;
    m_nWipeLevel = 0;
    m_Snapshot.Release();
}

void CGDIScreenManager::_FEImmediate(int32_t) {
    if (_HasWindow()) {
        // Reads the rectangle and not m_bDirty, which StartEffect has already cleared.
        const PixelRect rc = DirtyRect(*this);
        _ToWindow(m_BackBuffer, rc.left, rc.top, rc.right, rc.bottom);
        transition::CopyRect(m_FrontCopy.m_lpBits, m_BackBuffer.m_lpBits, m_nWidth, rc);
    }
    m_bDirty = 0;
    m_rcDirty = {0, 0, 0, 0};
    _FEEnd();
}

void CGDIScreenManager::_FECrossFade(int32_t nSteps) { _FECrossFadeRunning(nSteps, kCrossFadeMs); }

void CGDIScreenManager::_FECrossFadeCustomize(int32_t nSteps) { _FECrossFadeRunning(nSteps, m_nEffectInterval); }

void CGDIScreenManager::_FECrossFadeRunning(int32_t nSteps, int32_t nInterval) {
    if (!_EffectDue(nInterval)) return;
    const uint8_t* weights = transition::CrossFadeWeights(nSteps);
    // With 8 steps, counts 0 to 6 blend, count 7 shows the finished picture and count 8 ends, so
    // the last frame stays up for one interval. Without weights, each of those 8 frames shows the
    // finished picture.
    if (m_nEffectCount < nSteps - 1 && weights) {
        transition::CrossFade(m_FrontCopy.m_lpBits, m_BackBuffer.m_lpBits, SnapshotBits(*this), m_nWidth,
                              DirtyRect(*this), weights[m_nEffectCount]);
    } else if (m_nEffectCount <= nSteps - 1) {
        ShowBackBuffer(*this);
    } else {
        _FEEnd();
        return;
    }
    Repaint();
    ++m_nEffectCount;
}

void CGDIScreenManager::_FEFadeCustomize(int32_t) {
    if (!_EffectDue(m_nEffectInterval)) return;
    const int32_t steps = std::max(m_nEffectSteps, 1);  // 0 would divide by zero
    if (m_nEffectCount < steps - 1) {
        // No snapshot is used: each step moves the front copy on from where the last one left it.
        // Ten steps pass 256 / 10 = 25.
        transition::FadeToward(m_FrontCopy.m_lpBits, m_BackBuffer.m_lpBits, m_nWidth, DirtyRect(*this),
                               256 / steps);
    } else if (m_nEffectCount == steps - 1) {
        ShowBackBuffer(*this);
        // Replaces the time _EffectDue booked, so the final frame is held 31 ms whatever the
        // interval, even with waiting switched off.
        m_dwEffectNext = platform::GetTickCount() + kFadeLastMs;
    } else {
        _FEEnd();
        return;
    }
    Repaint();
    ++m_nEffectCount;
}

void CGDIScreenManager::_FEQuake(int32_t) {
    // One amplitude serves both axes: a 640 wide screen gives 26 pixels.
    const int32_t amp = m_nWidth / 24;
    _FEQuakeRunning(kQuakeSteps - 1, kQuakeMs, amp, amp);
}

// Here m_nEffectSteps counts the shifts alone: 5 means five shifted frames and then the picture in
// place, whereas a fade of 5 has four mixed frames before it.
void CGDIScreenManager::_FEQuakeCustomize(int32_t) {
    // A negative count would end before the new picture is shown.
    _FEQuakeRunning(std::max(m_nEffectSteps, 0), m_nEffectInterval, m_nQuakeX, m_nQuakeY);
}

void CGDIScreenManager::_FEQuakeRunning(int32_t nShifts, int32_t nInterval, int32_t nAmpX, int32_t nAmpY) {
    if (!_EffectDue(nInterval)) return;
    if (m_nEffectCount < nShifts) {
        const double r1 = m_Random.NextDouble();
        const double r2 = m_Random.NextDouble();
        // Subtracting half the amplitude centres the shift: with 26, a draw of 0 gives 0 - 13 =
        // -13 and a draw of 0.99 gives 25 - 13 = 12.
        const int64_t dx = int64_t(std::floor(r1 * nAmpX)) - (nAmpX >> 1);
        const int64_t dy = int64_t(std::floor(r2 * nAmpY)) - (nAmpY >> 1);
        const int64_t limX = m_nWidth, limY = m_nHeight;  // beyond these nothing overlaps
        transition::ShiftCopy(m_FrontCopy.m_lpBits, m_BackBuffer.m_lpBits, m_nWidth, m_nHeight,
                              int(std::clamp(dx, -limX, limX)), int(std::clamp(dy, -limY, limY)));
    } else if (m_nEffectCount == nShifts) {
        ShowBackBuffer(*this);
    } else {
        _FEEnd();
        return;
    }
    Repaint();
    ++m_nEffectCount;
}

void CGDIScreenManager::_FEReplaceMapCustomize(int32_t) {
    char name[16];
    WipeMapName(m_nEffectMap, name);
    _FEReplaceMapRunningCustomize(name, m_nEffectThreshold, m_nEffectFade, m_nEffectInterval);
}

void CGDIScreenManager::_FEReplaceMap(int32_t nMap) {
    char name[16];
    WipeMapName(nMap, name);
    _FEReplaceMapRunningCustomize(name, kWipeThreshold, kWipeFade, kWipeMs);
}

// Can be called repeatedly, since the pointers are nulled after the delete.
void CGDIScreenManager::_FreeWipe() {
    delete[] m_lpWipeMap;
    delete[] m_lpWipeProgress;
    m_lpWipeMap = nullptr;
    m_lpWipeProgress = nullptr;
    m_WipeRows = {};
}

void CGDIScreenManager::_FEReplaceMapRunningCustomize(const char* lpszMap, int32_t nThreshold, int32_t nFade,
                                                     int32_t nInterval) {
    if (!_EffectDue(nInterval)) return;
    // A step of 0 or less would never start or never finish a pixel; above 256 the
    // steps act as 256 does (every pixel starts, or finishes, at once).
    nThreshold = std::clamp(nThreshold, 1, 256);
    nFade = std::clamp(nFade, 1, 256);
    // The rectangle has to stay the same for the whole wipe, because the count of remaining pixels
    // is taken from it at the first step only.
    const PixelRect rc = DirtyRect(*this);
    // Setup runs on the first step, and again if either array is gone.
    if (m_nEffectCount == 0 || !m_lpWipeMap || !m_lpWipeProgress) {
        _FreeWipe();
        std::unique_ptr<uint8_t[]> map = LoadWipeMap(lpszMap, m_nWidth, m_nHeight);
        const size_t pixels = size_t(m_nWidth) * size_t(m_nHeight);
        // Without a map there is no order to reveal pixels in, so the new picture is shown at once
        // and the effect ends.
        if (!map) {
            static const std::string s_msg =
                platform::FromUtf8("置換マップの読み込みに失敗しました [%s]", platform::CodePage::CP932);
            platform::TraceLog("CGDIScreenManager::_FEReplaceMapRunningCustomize", s_msg.c_str(), lpszMap);
            ShowBackBuffer(*this);
            Repaint();
            _FEEnd();
            return;
        }
        // Ownership passes to the raw member here, and _FreeWipe deletes it.
        m_lpWipeMap = map.release();
        // The trailing () zeroes the array, so every pixel starts with no progress.
        m_lpWipeProgress = new uint16_t[pixels]();
        // A difference of inclusive edges, one less than the width: columns 0..639 give 639.
        m_nWipeRight = rc.right - rc.left;
        m_nWipeBottom = rc.bottom - rc.top;
        m_nWipeStride = m_nWidth;
        m_nWipePitch = m_nWidth * 4;
        m_nWipeRemaining = rc.Area();  // an empty rectangle ends on this step
    }
    // Raised before the step is drawn, so a built-in wipe works with levels 10, 20, 30 and so on.
    m_nWipeLevel += nThreshold;
    // The count WipeStep returns is taken off the remaining pixels; a full 640 by 480 wipe starts
    // from 307200.
    m_nWipeRemaining -= transition::WipeStep(m_FrontCopy.m_lpBits, m_BackBuffer.m_lpBits, SnapshotBits(*this),
                                             m_lpWipeMap, m_lpWipeProgress, m_nWidth, rc, m_nWipeLevel, nFade,
                                             &m_WipeRows);
    Repaint();
    ++m_nEffectCount;
    // Ends in the same call that finishes the last pixel, with no extra step to hold the final
    // frame as the fades have.
    if (m_nWipeRemaining < 1) _FEEnd();
}
