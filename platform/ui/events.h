// Messages the window layer puts into the program's queue, and our virtual-key codes.
#pragma once

#include <cstdint>

namespace platform::ui {

// A rectangle; right and bottom are exclusive.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

struct Point {
    int32_t x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

enum class MsgKind : uint32_t {
    None = 0,
    Destroy,      // the window is being destroyed (sent, never queued)
    Close,        // close box, Alt+F4, SIGTERM/SIGINT; the default handling destroys the window
    Paint,        // expose; `paint` holds the client rectangle to repaint
    ActivateApp,  // wParam 1 = the program became active, 0 = it lost activation
    SysCommand,   // wParam is a SysCmd value
    Command,      // low word of wParam: command id; high word: Notify code (0 for menus)
    KeyDown,      // wParam: VKey; lParam: kKeyRepeat bit set for an auto-repeat
    KeyUp,        // wParam: VKey; lParam: kKeyPrevDown | kKeyReleased
    MouseMove,    // wParam: Mk* button flags; lParam: MakePointParam(x, y) in client coordinates
    LButtonDown,
    LButtonUp,
    RButtonDown,
    RButtonUp,
    MouseWheel,   // wParam: flags in the low word, signed delta (+-120 a notch, + away from the user) in the high word
    InitDialog,   // dialogs only: first message of a dialog procedure
    HScroll,      // dialogs only: a trackbar moved; wParam: its position; lParam: its control id
    Quit,         // the loop is done; wParam is the exit code
    User = 0x400, // program-defined messages from here
};

// System commands (MsgKind::SysCommand).
enum class SysCmd : uint32_t { Minimize = 1, Restore = 2, Move = 3, Close = 4 };

// Dialog control notifications (high word of a Command's wParam).
enum Notify : uint32_t { kNotifyClicked = 0, kNotifySelChange = 1, kNotifyEditChange = 2, kNotifyDblClk = 3 };

// Mouse button and modifier flags in the wParam of mouse messages.
enum MouseFlags : uint32_t { kMkLButton = 0x1, kMkRButton = 0x2, kMkShift = 0x4, kMkControl = 0x8, kMkMButton = 0x10 };

// Key message lParam bits.
constexpr intptr_t kKeyRepeat = intptr_t(1) << 30;    // key down: the key was already down (auto-repeat)
constexpr intptr_t kKeyPrevDown = intptr_t(1) << 30;  // key up: always set
constexpr intptr_t kKeyReleased = intptr_t(1) << 31;  // key up: always set

// Our virtual-key codes. Letters and digits are their upper-case ASCII codes.
enum VKey : uint32_t {
    kVkNone = 0,
    kVkBack = 0x08,
    kVkTab = 0x09,
    kVkReturn = 0x0D,
    kVkShift = 0x10,
    kVkControl = 0x11,
    kVkAlt = 0x12,
    kVkPause = 0x13,
    kVkEscape = 0x1B,
    kVkSpace = 0x20,
    kVkPageUp = 0x21,
    kVkPageDown = 0x22,
    kVkEnd = 0x23,
    kVkHome = 0x24,
    kVkLeft = 0x25,
    kVkUp = 0x26,
    kVkRight = 0x27,
    kVkDown = 0x28,
    kVkInsert = 0x2D,
    kVkDelete = 0x2E,
    kVk0 = '0',
    kVk9 = '9',
    kVkA = 'A',
    kVkZ = 'Z',
    kVkF1 = 0x70,
    kVkF2, kVkF3, kVkF4, kVkF5, kVkF6, kVkF7, kVkF8, kVkF9, kVkF10, kVkF11, kVkF12,
};

struct Message {
    MsgKind kind = MsgKind::None;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    Rect paint;          // MsgKind::Paint only
    uint32_t time = 0;   // tick count when queued
};

// Packing of points and words, as the task tree reads them: x in the low 16 bits, y in the high 16 bits.
constexpr intptr_t MakePointParam(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) | ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}
constexpr uintptr_t MakeWParam(uint32_t low, uint32_t high) { return (low & 0xFFFF) | ((high & 0xFFFF) << 16); }
constexpr uint32_t LoWord(uintptr_t v) { return static_cast<uint32_t>(v) & 0xFFFF; }
constexpr uint32_t HiWord(uintptr_t v) { return (static_cast<uint32_t>(v) >> 16) & 0xFFFF; }
// Signed coordinates of a mouse message (the task tree reads them unsigned).
constexpr int PointX(intptr_t lParam) { return static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam))); }
constexpr int PointY(intptr_t lParam) { return static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam))); }
constexpr int WheelDelta(uintptr_t wParam) { return static_cast<int16_t>(HiWord(wParam)); }
constexpr int kWheelNotch = 120;

}  // namespace platform::ui
