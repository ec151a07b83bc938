// What the extra screens of both games (galleries, viewers, music rooms, the recall,
// appreciation and costume screens) share beyond the screen pattern:
//
//   KRNumberedName   the numbered asset names: "%s%02ld%s" (prefix, number, ".cgf")
//                    and "%s%02ld%02ld%s" (prefix, two numbers, ".cgf").
//   _DrawLit/_DrawPlain
//                    a button shown in its hover ("lit") or normal ("plain") picture
//                    without its state following: its state is left normal, so the
//                    next pointer move over it lights it as usual. Music rooms use
//                    this to mark the playing and the selected track.
//   _MakeUsableAgain a button disabled earlier enabled again with the cursor reset,
//                    state normal and redrawn (the main music room's lit track).
//   _PresentPanel    a changed area shown at the next idle pass without a fade:
//                    the dirty rectangle set to it and the immediate transition
//                    started (a preview panel that follows the pointer).
//
// A screen derives from CExtraScreen instead of CScreenPattern to use them; the
// pattern's own helpers (_AddButton, _EnableButton, _StartFadeIn, ...) stay as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screens/ScreenPattern.h"

class CButtonGraphic;

// A numbered asset name in a fixed buffer; the name is cut (never overrun) when the
// buffer is too small.
struct KRNumberedName {
    static constexpr size_t kSize = 64;

    // prefix + n (two digits at least) + suffix: ("f_cg_fut_", 2) gives "f_cg_fut_02.cgf".
    KRNumberedName(const char* lpszPrefix, long n, const char* lpszSuffix = ".cgf");
    // prefix + n1 + n2 (two digits each at least) + suffix: ("cg_mid_", 2, 5) gives
    // "cg_mid_0205.cgf".
    KRNumberedName(const char* lpszPrefix, long n1, long n2, const char* lpszSuffix);

    const char* c_str() const { return m_szName; }
    operator const char*() const { return m_szName; }

    char m_szName[kSize];
};

class CExtraScreen : public CScreenPattern {
public:
    // The effect that presents the dirty rectangle at once.
    static constexpr int32_t kPresentEffect = 1;

protected:
    // The hover picture or the normal picture into the back buffer; the state is
    // normal afterwards either way. Enabling is left to the caller.
    static void _DrawLit(CButtonGraphic& button);
    static void _DrawPlain(CButtonGraphic& button);
    // Enabled, last point (-1, -1), cursor reset, state normal, redrawn.
    void _MakeUsableAgain(CButtonGraphic& button);
    // Rectangle inclusive, in screen coordinates.
    void _PresentPanel(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom);
};
