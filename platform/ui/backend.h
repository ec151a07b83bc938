// Inside the window layer: what a backend provides, and the shared state the
// backends feed. Not for code outside platform/ui.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/display.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/raw_input.h"
#include "platform/ui/window.h"

namespace platform::ui::detail {

class BackendImpl {
public:
    virtual ~BackendImpl() = default;
    virtual bool Start() = 0;
    virtual bool CreateWindow(const WindowDesc& desc, Point outerPos, Size outer) = 0;
    virtual void DestroyWindow() = 0;
    virtual void Show() = 0;
    virtual void SetTitle(const std::string& utf8) = 0;
    virtual void SetIcon(const uint32_t* argb, int w, int h) = 0;
    virtual void Move(Point outerPos) = 0;
    virtual void Resize(Size outer) = 0;
    virtual Rect WindowRect() = 0;               // outer, on the screen
    virtual Size WindowPixels() = 0;              // drawable size of the window (client + strip, or the display)
    virtual void Minimize(bool minimize) = 0;
    // Moves the input of the window system into the shared state (RawEvents), and in
    // the SDL backend runs a UI frame when something of the UI changed.
    virtual void Pump() = 0;
    // Blocks until the window system has input or `ms` have passed.
    virtual void Wait(uint32_t ms) = 0;
    // The framebuffer rectangle changed (client coordinates): get it on screen.
    virtual void Present(const Rect& rc) = 0;
    // Takes the pixels for the client rectangle `dst` straight from the caller's picture
    // (`src` points at its first pixel) and gets them on screen; false when the backend
    // works from the shared framebuffer instead (Present after the copy into it).
    virtual bool PresentFrom(const uint8_t* src, int srcStride, const Rect& dst) {
        (void)src, (void)srcStride, (void)dst;
        return false;
    }
    // Brings the shared framebuffer up to what the window shows (a backend that presents
    // from the caller's pixels reads its own copy back).
    virtual void ReadBack() {}
    // Whether presents go through the shared framebuffer, which the window then keeps
    // from its creation; a backend that takes the caller's pixels sizes it when read back.
    virtual bool PresentsFromFramebuffer() const { return true; }
    virtual void WarpPointer(Point windowPixel) = 0;
    virtual Point PointerWindowPos() = 0;
    virtual Size ScreenSize() = 0;
    virtual Rect WorkArea() = 0;
    virtual int BitsPerPixel() = 0;
    virtual bool SetFullScreen(bool on) = 0;
    virtual void SetWindowed(bool windowed) = 0;  // menu strip on/off (style)
    virtual void ExpectStrip() {}
    // One turn of a modal loop (dialog or message box): input to the UI, a frame, a short wait.
    virtual void ModalTurn() = 0;
    // A modal dialog opened: the headless backend runs its script here. Returns when
    // the script is done (the SDL backend returns at once).
    virtual void OnDialogOpened(DialogHandle dlg) = 0;
    // Message box; owner already resolved. Returns the answer.
    virtual int ShowMessageBox(const MsgBoxDesc& desc) = 0;
    virtual void Beep() = 0;
    virtual bool MenuOpen() = 0;
    virtual void RequestRedraw() = 0;
    virtual void Record(const std::string& line) { (void)line; }
};

// A new window's client area before anything is drawn: the window class's white brush.
constexpr uint32_t kWindowBrush = 0x00FFFFFFu;

std::unique_ptr<BackendImpl> MakeHeadlessBackend();
std::unique_ptr<BackendImpl> MakeSdlBackend();

// The shared state of the one window.
struct State {
    std::unique_ptr<BackendImpl> backend;
    bool headless = false;
    bool noDisplay = false;      // no display could be opened: no window either
    bool hasWindow = false;
    bool visible = false;
    bool minimized = false;
    bool windowed = true;        // style: caption and menu strip
    bool displayChanged = false; // full screen in force
    bool active = false;         // application-level activation as last reported
    WindowProc proc;
    std::string title;           // CP936
    Menu* menu = nullptr;
    int clientW = 640, clientH = 480;
    std::deque<Message> queue;
    std::vector<uint32_t> framebuffer;  // clientW x clientH (empty until read back, see PresentsFromFramebuffer)
    bool paintPending = false;
    Rect invalid;
    Point cursor{-1, -1};        // last pointer point told to the program (client)
    bool expectWarp = false;     // the next motion to `warpTarget` is our own warp
    Point warpTarget;
    int testBpp = 0;
    int failures[2] = {0, 0};
    int calls[2] = {0, 0};
    uint32_t heldButtons = 0;    // kMk* flags
    bool ctrlDown = false, shiftDown = false;
};

State& S();

// Client coordinates of a window pixel (menu strip above the client area in window
// mode; letterbox scaling in full screen).
Point WindowToClient(Point p);
Point ClientToWindow(Point p);
// Height of the strip above the client area now (0 in full screen or without a menu).
int StripHeight();
// Feeds one raw event through the translation into the queue.
void Translate(const RawEvent& ev);
void Enqueue(MsgKind kind, uintptr_t wParam, intptr_t lParam);
void QueuePaint(const Rect& rc);
// Dispatches what a modal loop lets through to the main window (paint, posted user
// commands stay queued; input is dropped).
void DrainForModal();

// Dialog runtime helpers the backends use.
std::vector<DialogHandle> VisibleDialogs();    // bottom to top
bool AnyModalOpen();
std::string Utf8Of(DialogHandle dlg, const std::string& cp);

}  // namespace platform::ui::detail
