// Input as the window system reports it, before it becomes our messages. Both
// backends feed these through one translation (platform/ui/translate.cpp).
#pragma once

#include <cstdint>

#include "platform/ui/events.h"

namespace platform::ui {

struct RawEvent {
    enum Type {
        MouseMotion,   // x, y: window pixels
        MouseDown,     // button: 1 left, 2 middle, 3 right; x, y
        MouseUp,
        Wheel,         // wheelX, wheelY: notches (y > 0 away from the user); x, y: pointer
        KeyDown,       // key: keyboard-layer key code (SDL_Keycode values); repeat
        KeyUp,
        FocusGained,   // the program's window got the keyboard
        FocusLost,     // the keyboard went to another program
        Minimized,
        Restored,
        Exposed,       // rect: window pixels to repaint (empty: everything)
        CloseRequest,  // close box, Alt+F4, SIGTERM, SIGINT
    } type = MouseMotion;
    int x = 0, y = 0;
    int button = 0;
    int wheelX = 0, wheelY = 0;
    int32_t key = 0;
    bool repeat = false;
    Rect rect;

    static RawEvent Motion(int x, int y) { RawEvent e; e.type = MouseMotion; e.x = x; e.y = y; return e; }
    static RawEvent Button(bool down, int button, int x, int y) {
        RawEvent e; e.type = down ? MouseDown : MouseUp; e.button = button; e.x = x; e.y = y; return e;
    }
    static RawEvent WheelAt(int dx, int dy, int x, int y) {
        RawEvent e; e.type = Wheel; e.wheelX = dx; e.wheelY = dy; e.x = x; e.y = y; return e;
    }
    static RawEvent Key(bool down, int32_t key, bool repeat = false) {
        RawEvent e; e.type = down ? KeyDown : KeyUp; e.key = key; e.repeat = repeat; return e;
    }
    static RawEvent Of(Type t) { RawEvent e; e.type = t; return e; }
};

// Our virtual key for a keyboard-layer key code; kVkNone for keys we do not pass on.
uint32_t VirtualKeyFromKeycode(int32_t keycode);

}  // namespace platform::ui
