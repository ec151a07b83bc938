// The program's one top-level window: creation, the message queue, the cursor,
// presentation of pixels and the display metrics.
//
// All functions run on the main thread. Coordinates are client coordinates of the
// 640x480 game area unless a name says "screen": in window mode the menu strip sits
// above the client area and is not part of it; in full screen the client area is
// scaled to the display with letterboxing and the pointer is still reported in
// 640x480 client coordinates.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/events.h"

namespace platform::ui {

class Menu;

// ---- backend choice (once, at start-up) ----

enum class Backend { Auto, Sdl, Headless };

// Auto picks the SDL backend when a display is available and KRS_UI_HEADLESS is
// unset or 0, else the headless one; when it is headless only for want of a display
// (none named, or none that opens) no window can be created, while message boxes
// still reach standard error. Returns false when the SDL backend was asked
// for explicitly and cannot start. Calling it again keeps the first choice.
bool InitUi(Backend backend = Backend::Auto);
// Closes the window (without sending Destroy), every dialog and the backend.
void ShutdownUi();
bool IsHeadless();
bool IsUiInitialised();

// ---- the window ----

// The window procedure: the layer calls it for every message it dispatches, and
// synchronously for Destroy and for Paint during modal loops.
using WindowProc = std::function<intptr_t(const Message&)>;

struct WindowDesc {
    std::string title;       // CP936 bytes; also the caption of message boxes
    int clientWidth = 640;
    int clientHeight = 480;
    int x = -1, y = -1;      // outer position on the screen; x < 0 centres the window
    Menu* menu = nullptr;    // shown as the strip above the client area (not owned)
    int iconId = 0;          // informative; the icon picture is set with SetWindowIcon
};

// Creates the window hidden. Fails (false) when one exists or the backend cannot.
bool CreateMainWindow(const WindowDesc& desc, WindowProc proc);
// Sends Destroy to the window procedure, then removes the window. Later messages
// for it are dropped.
void DestroyMainWindow();
bool HasMainWindow();

void ShowMainWindow();                  // visible, with a first Paint of the whole client area queued
void UpdateMainWindow();                // dispatches a pending Paint now
void SetWindowTitle(const std::string& cp936Title);
const std::string& GetWindowTitle();    // CP936 bytes; empty before the window exists
// Icon picture: 0x00RRGGBB pixels with an alpha byte in the top 8 bits (0 = opaque is not assumed).
void SetWindowIcon(const uint32_t* argb, int width, int height);
void MoveMainWindow(int x, int y);      // outer top-left corner, screen coordinates
// The window will be shown with its menu strip: the layer may find the strip's face now,
// beside the caller's work, rather than before the first frame.
void ExpectWindowStrip();
Rect GetWindowRect();                   // outer rectangle on the screen
bool IsMinimized();
bool IsVisible();
void SetWindowMenu(Menu* menu);         // nullptr removes the strip
Menu* GetWindowMenu();
// Marks part of the client area for repainting (nullptr: all); a Paint is queued.
void InvalidateRect(const Rect* rect);

// Outer size of a captioned window around a client area, with or without the menu strip.
struct Size { int32_t width = 0, height = 0; bool operator==(const Size&) const = default; };
Size OuterSizeFromClient(int clientWidth, int clientHeight, bool withMenu);
// Where CreateMainWindow puts a centred window of that outer size:
// ((screen width - w) / 2, (screen height - h) / 2), truncating toward zero.
Point CentredPosition(Size outer);

// ---- display metrics ----

Size GetScreenSize();         // the desktop in pixels
Rect GetWorkArea();           // usable bounds (without panels)
int GetCaptionHeight();       // height of a window caption
int GetMenuHeight();          // height of the menu strip
int GetScreenBitsPerPixel();  // colour depth of the desktop
// Test hook: report this colour depth instead of the real one (0 = real).
void SetTestBitsPerPixel(int bits);

// ---- the message queue ----

// Takes the next message without waiting; false when the queue is empty. Gathers
// what the backend has (input, expose, activation) first. While a menu of the
// strip is open this does not return (idle passes pause, as with native menus);
// the window keeps repainting.
bool PeekMessage(Message& out);
// The loop's rest between idle passes: returns when input may have arrived or after
// `timeoutMs`, whichever comes first; at once when a message is queued already.
void WaitMessage(uint32_t timeoutMs);
// Queues a message for a later loop turn.
void PostMessage(MsgKind kind, uintptr_t wParam = 0, intptr_t lParam = 0);
// Queues a menu command (Command with the id in the low word).
void PostCommand(uint32_t id);
void PostQuitMessage(int exitCode);
// Hands a message to the window procedure; 0 when there is no window.
intptr_t DispatchMessage(const Message& msg);
// The default handling the window procedure runs after its own: Close destroys the
// window, SysCommand Minimize/Restore minimises or restores it, Paint validates.
intptr_t DefWindowProc(const Message& msg);
// Number of queued messages (tests).
size_t QueuedMessageCount();

// ---- the cursor ----

// Moves the pointer to a client point and queues exactly one MouseMove there, also
// when the pointer already is at that point.
void SetCursorPos(int x, int y);
Point GetCursorPos();   // client coordinates (may lie outside the client area)

// ---- presentation ----

// Copies a w x h block of 0x00RRGGBB pixels, starting at (srcX, srcY) of a picture
// of srcWidth x srcHeight with srcStride bytes a row, to the client area at
// (dstX, dstY), clipped to both, and gets it on screen without waiting for vsync.
void PresentPixels(const uint32_t* pixels, int srcStride, int srcWidth, int srcHeight, int srcX, int srcY,
                   int w, int h, int dstX, int dstY);
// What the window's client area holds now (client width x height, 0x00RRGGBB,
// tightly packed): the headless framebuffer, or what the SDL backend reads back from
// its texture (slow: for tools and tests).
const uint32_t* GetWindowFramebuffer();

}  // namespace platform::ui
