// Raw window-system input -> the messages the program reads.
#include <SDL2/SDL_keycode.h>

#include "platform/ui/backend.h"

namespace platform::ui {

// Letters become uppercase codes and digits their character codes: SDLK_c gives 'C' (67). The
// subtractions rely on SDL numbering each of the three ranges consecutively, so F4 gives kVkF1 +
// 3. Left and right modifiers share one code, and an unlisted key gives kVkNone, for which
// Translate queues nothing.
uint32_t VirtualKeyFromKeycode(int32_t k) {
    if (k >= SDLK_a && k <= SDLK_z) return uint32_t(k - SDLK_a + 'A');
    if (k >= SDLK_0 && k <= SDLK_9) return uint32_t(k - SDLK_0 + '0');
    if (k >= SDLK_F1 && k <= SDLK_F12) return kVkF1 + uint32_t(k - SDLK_F1);
    switch (k) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return kVkReturn;
        case SDLK_SPACE: return kVkSpace;
        case SDLK_ESCAPE: return kVkEscape;
        case SDLK_BACKSPACE: return kVkBack;
        case SDLK_TAB: return kVkTab;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return kVkControl;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return kVkShift;
        case SDLK_LALT:
        case SDLK_RALT: return kVkAlt;
        case SDLK_PAUSE: return kVkPause;
        case SDLK_PAGEUP: return kVkPageUp;
        case SDLK_PAGEDOWN: return kVkPageDown;
        case SDLK_HOME: return kVkHome;
        case SDLK_END: return kVkEnd;
        case SDLK_LEFT: return kVkLeft;
        case SDLK_UP: return kVkUp;
        case SDLK_RIGHT: return kVkRight;
        case SDLK_DOWN: return kVkDown;
        case SDLK_INSERT: return kVkInsert;
        case SDLK_DELETE: return kVkDelete;
        default: return kVkNone;
    }
}

namespace detail {

namespace {
// Half-open test: with a 640x480 client area (639, 479) is inside and (640, 479) is not.
bool Inside(Point p) {
    State& s = S();
    return p.x >= 0 && p.y >= 0 && p.x < s.clientW && p.y < s.clientH;
}
// Reads the current state, so Translate must update the buttons before calling it.
uint32_t Flags() {
    State& s = S();
    return s.heldButtons | (s.ctrlDown ? kMkControl : 0u) | (s.shiftDown ? kMkShift : 0u);
}
// Serves only the Alt+F4 test in Translate; Flags does not report Alt.
bool altDown = false;
}  // namespace

void Translate(const RawEvent& ev) {
    State& s = S();
    if (!s.hasWindow) return;
    switch (ev.type) {
        case RawEvent::MouseMotion: {
            Point c = WindowToClient({ev.x, ev.y});
            bool ours = s.expectWarp && c == s.warpTarget;
            // The first motion after a warp clears this whether or not it matches, so a later real
            // move to the same point is not swallowed.
            s.expectWarp = false;
            if (ours || !Inside(c)) return;  // our warp already queued its move
            s.cursor = c;
            Enqueue(MsgKind::MouseMove, Flags(), MakePointParam(c.x, c.y));
            return;
        }
        case RawEvent::MouseDown:
        case RawEvent::MouseUp: {
            bool down = ev.type == RawEvent::MouseDown;
            // Every number other than 1 and 3 counts as the middle button, whose bit still shows
            // up in the flags of other mouse messages.
            uint32_t bit = ev.button == 1 ? kMkLButton : ev.button == 3 ? kMkRButton : kMkMButton;
            // Done before the position test: a release outside the client area queues no message,
            // yet its bit is cleared and later moves do not report the button as held.
            if (down) s.heldButtons |= bit;
            else s.heldButtons &= ~bit;
            if (bit == kMkMButton) return;  // the middle button is not passed on
            Point c = WindowToClient({ev.x, ev.y});
            if (!Inside(c)) return;
            MsgKind k = bit == kMkLButton ? (down ? MsgKind::LButtonDown : MsgKind::LButtonUp)
                                          : (down ? MsgKind::RButtonDown : MsgKind::RButtonUp);
            Enqueue(k, Flags(), MakePointParam(c.x, c.y));
            return;
        }
        case RawEvent::Wheel: {
            if (ev.wheelY == 0) return;  // horizontal-only turns are dropped
            Point c = WindowToClient({ev.x, ev.y});
            int delta = ev.wheelY * kWheelNotch;
            // Keeps the delta within signed 16 bits, so 40000 becomes 32767 instead of turning
            // negative when cut to 16 bits. There is no Inside test here: the wheel also counts
            // outside the client area.
            delta = delta > 32767 ? 32767 : delta < -32768 ? -32768 : delta;
            Enqueue(MsgKind::MouseWheel, MakeWParam(Flags(), uint32_t(delta)), MakePointParam(c.x, c.y));
            return;
        }
        case RawEvent::KeyDown:
        case RawEvent::KeyUp: {
            bool down = ev.type == RawEvent::KeyDown;
            uint32_t vk = VirtualKeyFromKeycode(ev.key);
            if (vk == kVkControl) s.ctrlDown = down;
            if (vk == kVkShift) s.shiftDown = down;
            if (vk == kVkAlt) altDown = down;
            if (vk == kVkNone) return;
            // Close replaces the KeyDown of F4; the later release of F4 still queues a KeyUp.
            if (down && vk == kVkF4 && altDown) {
                Enqueue(MsgKind::Close, 0, 0);
                return;
            }
            if (down) Enqueue(MsgKind::KeyDown, vk, 1 | (ev.repeat ? kKeyRepeat : 0));
            else Enqueue(MsgKind::KeyUp, vk, 1 | kKeyPrevDown | kKeyReleased);
            return;
        }
        case RawEvent::FocusGained:
            if (!s.active) {
                s.active = true;
                Enqueue(MsgKind::ActivateApp, 1, 0);
            }
            return;
        case RawEvent::FocusLost:
            if (s.active) {
                s.active = false;
                // Releases made while another window has the focus do not arrive here, so a
                // modifier held at this moment would otherwise stay set.
                s.ctrlDown = s.shiftDown = altDown = false;
                Enqueue(MsgKind::ActivateApp, 0, 0);
            }
            return;
        case RawEvent::Minimized:
            // Only a change of state queues a command, so repeated notices have no effect.
            if (!s.minimized) {
                s.minimized = true;
                Enqueue(MsgKind::SysCommand, uintptr_t(SysCmd::Minimize), 0);
            }
            return;
        case RawEvent::Restored:
            if (s.minimized) {
                s.minimized = false;
                Enqueue(MsgKind::SysCommand, uintptr_t(SysCmd::Restore), 0);
                QueuePaint({0, 0, s.clientW, s.clientH});
            }
            return;
        case RawEvent::Exposed: {
            // An empty rectangle stands for the whole client area.
            if (ev.rect.Empty()) {
                QueuePaint({0, 0, s.clientW, s.clientH});
            } else {
                Point a = WindowToClient({ev.rect.left, ev.rect.top});
                Point b = WindowToClient({ev.rect.right, ev.rect.bottom});
                // The extra pixel covers an edge that scaling puts inside a client pixel: a right
                // edge converted to 66 is queued as 67.
                QueuePaint({a.x, a.y, b.x + 1, b.y + 1});
            }
            return;
        }
        case RawEvent::CloseRequest:
            Enqueue(MsgKind::Close, 0, 0);
            return;
    }
}

}  // namespace detail
}  // namespace platform::ui
