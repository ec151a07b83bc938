// The one window: state, queue, cursor, presentation and display changes, shared
// by both backends.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ui/backend.h"
#include "platform/ui/menu.h"
#include "platform/ui/metrics.h"

namespace platform::ui {

namespace detail {

State& S() {
    // Never destroyed at exit: a program ended by exit() without ShutdownUi (Xlib does
    // that when the display goes away) would otherwise tear the window down through the
    // dead connection, and SDL waits on it for ever.
    static State* s = new State;
    return *s;
}

// Needs both a windowed style and a menu, so the strip disappears from the coordinate mapping as
// soon as either is gone. Full screen is handled by the callers, which use the letterbox instead
// of this height.
int StripHeight() {
    State& s = S();
    return (s.windowed && s.menu) ? kMenuStripHeight : 0;
}

namespace {
// Maps client to window pixels as client * scale + offset. The defaults are the identity mapping,
// used when the window has no usable size.
struct Letterbox {
    double scale = 1;
    double ox = 0, oy = 0;
};
// The smaller of the two ratios wins, so the whole client area fits and the spare room is split
// evenly between both sides. A 640x480 client in a 1920x1080 window gets scale min(3, 2.25) =
// 2.25, ox = (1920 - 1440) / 2 = 240 and oy = 0.
Letterbox FullScreenBox() {
    State& s = S();
    Size px = s.backend ? s.backend->WindowPixels() : Size{s.clientW, s.clientH};
    Letterbox b;
    // Returning the identity keeps scale at 1, since WindowToClient divides by it.
    if (px.width <= 0 || px.height <= 0) return b;
    b.scale = std::min(double(px.width) / s.clientW, double(px.height) / s.clientH);
    b.ox = (px.width - s.clientW * b.scale) / 2;
    b.oy = (px.height - s.clientH * b.scale) / 2;
    return b;
}
}  // namespace

// The result is not clamped: a point on the strip or in a letterbox bar comes out negative or
// beyond the client size.
Point WindowToClient(Point p) {
    State& s = S();
    if (s.displayChanged) {
        Letterbox b = FullScreenBox();
        // Floor rather than truncation keeps the bars outside the client. With scale 2.25 and ox
        // 240, window x 239 gives -0.44, which floors to -1; a plain cast would make it 0, a point
        // inside the client.
        return {int(std::floor((p.x - b.ox) / b.scale)), int(std::floor((p.y - b.oy) / b.scale))};
    }
    return {p.x, p.y - StripHeight()};
}

Point ClientToWindow(Point p) {
    State& s = S();
    if (s.displayChanged) {
        Letterbox b = FullScreenBox();
        // Aims at the middle of the scaled-up client pixel, so that WindowToClient leads back to
        // the same one. With scale 2.25 and ox 240, x = 10 gives 22.5 + 240 + 1.125 - 0.5 =
        // 263.125, so 263, and (263 - 240) / 2.25 floors to 10 again. At scale 1 the correction is
        // zero.
        return {int(std::lround(p.x * b.scale + b.ox + b.scale / 2 - 0.5)),
                int(std::lround(p.y * b.scale + b.oy + b.scale / 2 - 0.5))};
    }
    return {p.x, p.y + StripHeight()};
}

void Enqueue(MsgKind kind, uintptr_t wParam, intptr_t lParam) {
    Message m;
    m.kind = kind;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    S().queue.push_back(m);
}

// Paints are not queue entries: one pending flag and one rectangle stand for all of them.
// PeekMessage turns these into a Paint message when the queue is empty.
void QueuePaint(const Rect& rc) {
    State& s = S();
    Rect r{std::max(0, rc.left), std::max(0, rc.top), std::min(s.clientW, rc.right), std::min(s.clientH, rc.bottom)};
    // A rectangle wholly outside the client must not set the flag, or the program would be sent an
    // empty paint.
    if (r.Empty()) return;
    if (s.paintPending) {
        // The union is a bounding box, not a region: {0,0,10,10} followed by {100,100,110,110}
        // leaves {0,0,110,110} to repaint.
        s.invalid = {std::min(s.invalid.left, r.left), std::min(s.invalid.top, r.top),
                     std::max(s.invalid.right, r.right), std::max(s.invalid.bottom, r.bottom)};
    } else {
        s.invalid = r;
        s.paintPending = true;
    }
}

void DrainForModal() {
    State& s = S();
    std::deque<Message> keep;
    // Runs until the queue is empty, so messages that a handler posts meanwhile are sorted in the
    // same pass. A SysCommand Close, which DefWindowProc turns into a queued Close, is therefore
    // also handled here.
    while (!s.queue.empty()) {
        Message m = s.queue.front();
        s.queue.pop_front();
        switch (m.kind) {
            case MsgKind::ActivateApp:
            case MsgKind::Close:
            case MsgKind::SysCommand:
                // Tested for each message, because a Close handled earlier in this loop destroys
                // the window.
                if (s.hasWindow) {
                    DispatchMessage(m);
                    DefWindowProc(m);
                }
                break;
            case MsgKind::MouseMove:
            case MsgKind::LButtonDown:
            case MsgKind::LButtonUp:
            case MsgKind::RButtonDown:
            case MsgKind::RButtonUp:
            case MsgKind::MouseWheel:
            case MsgKind::KeyDown:
            case MsgKind::KeyUp:
                break;  // the owner is disabled while a modal dialog runs
            default:
                // Quit lands here too, so the program's own loop still finds it after the dialog.
                // Kept messages stay in their order.
                keep.push_back(m);
                break;
        }
    }
    s.queue.swap(keep);
    if (s.paintPending && s.hasWindow && s.visible) {
        Message p;
        p.kind = MsgKind::Paint;
        p.paint = s.invalid;
        // Cleared before the dispatch, so that an InvalidateRect made by the paint handler asks
        // for a new paint instead of being wiped out afterwards.
        s.paintPending = false;
        DispatchMessage(p);
    }
}

}  // namespace detail

using detail::S;

// ---- backend choice ----

bool InitUi(Backend backend) {
    auto& s = S();
    // The first successful choice stands: a later call returns true whatever backend it names.
    if (s.backend) return true;
    bool wantHeadless = backend == Backend::Headless;
    bool asked = wantHeadless;  // headless by request, not for want of a display
    if (backend == Backend::Auto) {
        const char* env = std::getenv("KRS_UI_HEADLESS");
        const char* drv = std::getenv("SDL_VIDEODRIVER");
        bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
        // An empty KRS_UI_HEADLESS or the value "0" counts as not set.
        asked = (env && *env && std::strcmp(env, "0") != 0) ||
                (drv && (std::strcmp(drv, "dummy") == 0 || std::strcmp(drv, "offscreen") == 0));
        // Having no display leads to the headless backend as well, but leaves `asked` false, and
        // that is what later makes CreateMainWindow refuse.
        wantHeadless = asked || !display;
    }
    if (!wantHeadless) {
        auto sdl = detail::MakeSdlBackend();
        // When Start fails, an explicit Sdl request reports false and leaves no backend set, so
        // InitUi can be tried again. Auto falls through to the headless backend with `asked` still
        // false.
        if (sdl && sdl->Start()) {
            s.backend = std::move(sdl);
            s.headless = false;
        } else if (backend == Backend::Sdl) {
            return false;
        }
    }
    if (!s.backend) {
        s.backend = detail::MakeHeadlessBackend();
        s.backend->Start();
        s.headless = true;
        // With no display the window is refused, so that the program says so and ends
        // instead of running invisibly; warnings still reach standard error.
        s.noDisplay = !asked;
    }
    InstallWarningSink();
    return true;
}

bool IsHeadless() { return S().headless; }
bool IsUiInitialised() { return S().backend != nullptr; }

// ---- window ----

Size OuterSizeFromClient(int clientWidth, int clientHeight, bool withMenu) {
    return {clientWidth, clientHeight + kCaptionHeight + (withMenu ? kMenuStripHeight : 0)};
}

// Centres on the whole screen, not the work area. A window larger than the screen gets negative
// coordinates: 800 wide on 640 starts at -80.
Point CentredPosition(Size outer) {
    Size scr = GetScreenSize();
    return {(scr.width - outer.width) / 2, (scr.height - outer.height) / 2};
}

// Leaves the window hidden, with no paint pending; ShowMainWindow starts the first one. The menu
// is kept as a bare pointer, so it must outlive its use here.
bool CreateMainWindow(const WindowDesc& desc, WindowProc proc) {
    auto& s = S();
    if (!s.backend || s.noDisplay || s.hasWindow || desc.clientWidth <= 0 || desc.clientHeight <= 0) return false;
    s.clientW = desc.clientWidth;
    s.clientH = desc.clientHeight;
    s.menu = desc.menu;
    s.windowed = true;
    s.displayChanged = false;
    s.title = desc.title;
    Size outer = OuterSizeFromClient(s.clientW, s.clientH, s.menu != nullptr);
    // A negative x asks for centring, and y is then ignored.
    Point pos = desc.x < 0 ? CentredPosition(outer) : Point{desc.x, desc.y};
    // PresentPixels copies into this buffer without checking its size, so it has to hold clientW x
    // clientH pixels for a backend that presents from it.
    if (s.backend->PresentsFromFramebuffer()) s.framebuffer.assign(size_t(s.clientW) * s.clientH, detail::kWindowBrush);
    else s.framebuffer.clear();
    if (!s.backend->CreateWindow(desc, pos, outer)) return false;
    s.proc = std::move(proc);
    s.hasWindow = true;
    s.visible = false;
    s.minimized = false;
    s.active = false;
    s.paintPending = false;
    s.cursor = {-1, -1};
    return true;
}

void DestroyMainWindow() {
    auto& s = S();
    if (!s.hasWindow) return;
    Message m;
    m.kind = MsgKind::Destroy;
    // Called directly while hasWindow is still true, so the handler can still use the window
    // functions.
    if (s.proc) s.proc(m);
    s.backend->DestroyWindow();
    s.hasWindow = false;
    s.visible = false;
    s.paintPending = false;
    // Messages for the dead window are dropped, but Quit must survive: a handler that answers
    // Destroy with PostQuitMessage has just put it in this queue, and the program's loop ends on
    // it.
    std::deque<Message> keep;
    for (const Message& q : s.queue)
        if (q.kind == MsgKind::Quit) keep.push_back(q);
    s.queue.swap(keep);
}

bool HasMainWindow() { return S().hasWindow; }

void ShowMainWindow() {
    auto& s = S();
    if (!s.hasWindow) return;
    s.backend->Show();
    // Only the change from hidden to visible queues a full paint; showing a visible window again
    // does not.
    if (!s.visible) {
        s.visible = true;
        detail::QueuePaint({0, 0, s.clientW, s.clientH});
    }
}

// Paints at once, ahead of messages already queued, whereas PeekMessage hands out a paint only
// after them.
void UpdateMainWindow() {
    auto& s = S();
    if (!s.hasWindow || !s.visible || !s.paintPending) return;
    Message p;
    p.kind = MsgKind::Paint;
    p.paint = s.invalid;
    s.paintPending = false;
    DispatchMessage(p);
}

// Without a window the title is merely stored, and CreateMainWindow then replaces it with the one
// in its description.
void SetWindowTitle(const std::string& cp936Title) {
    auto& s = S();
    s.title = cp936Title;
    if (s.hasWindow) s.backend->SetTitle(ToUtf8(cp936Title, CodePage::CP936));
}

const std::string& GetWindowTitle() { return S().title; }

void SetWindowIcon(const uint32_t* argb, int width, int height) {
    auto& s = S();
    if (s.hasWindow && argb && width > 0 && height > 0) s.backend->SetIcon(argb, width, height);
}

void ExpectWindowStrip() {
    auto& s = S();
    if (s.hasWindow) s.backend->ExpectStrip();
}

void MoveMainWindow(int x, int y) {
    auto& s = S();
    if (s.hasWindow) s.backend->Move({x, y});
}

Rect GetWindowRect() {
    auto& s = S();
    return s.hasWindow ? s.backend->WindowRect() : Rect{};
}

bool IsMinimized() { return S().minimized; }
bool IsVisible() { return S().visible; }

void SetWindowMenu(Menu* menu) {
    auto& s = S();
    bool had = s.menu != nullptr;
    s.menu = menu;
    // The outer size changes only when a menu appears or disappears, which keeps the client size
    // constant; swapping one menu for another needs just the redraw. In the frameless style
    // nothing is resized, as SetWindowStyle works out the strip when it goes back to windowed.
    if (s.hasWindow && had != (menu != nullptr) && s.windowed) {
        Rect r = s.backend->WindowRect();
        s.backend->Resize(OuterSizeFromClient(s.clientW, s.clientH, menu != nullptr));
        // The corner was read before the resize and is set again, so the window stays where it
        // was.
        s.backend->Move({r.left, r.top});
    }
    if (s.backend) s.backend->RequestRedraw();
}

Menu* GetWindowMenu() { return S().menu; }

void InvalidateRect(const Rect* rect) {
    auto& s = S();
    if (!s.hasWindow) return;
    // On a hidden window the paint stays pending until the window is shown.
    detail::QueuePaint(rect ? *rect : Rect{0, 0, s.clientW, s.clientH});
}

// ---- metrics ----

Size GetScreenSize() {
    auto& s = S();
    return s.backend ? s.backend->ScreenSize() : Size{kHeadlessScreenWidth, kHeadlessScreenHeight};
}

Rect GetWorkArea() {
    auto& s = S();
    if (s.backend) return s.backend->WorkArea();
    return {0, 0, kHeadlessScreenWidth, kHeadlessScreenHeight - kHeadlessTaskbarHeight};
}

int GetCaptionHeight() { return kCaptionHeight; }
int GetMenuHeight() { return kMenuStripHeight; }

int GetScreenBitsPerPixel() {
    auto& s = S();
    // The test value wins over the backend; setting zero or less gives the real depth back.
    if (s.testBpp > 0) return s.testBpp;
    return s.backend ? s.backend->BitsPerPixel() : 32;
}

void SetTestBitsPerPixel(int bits) { S().testBpp = bits; }

// ---- queue ----

bool PeekMessage(Message& out) {
    auto& s = S();
    if (!s.backend) return false;
    s.backend->Pump();
    while (s.hasWindow && s.backend->MenuOpen()) s.backend->ModalTurn();
    // Queued messages go before the paint, so several invalidations made while handling them merge
    // into one repaint.
    if (!s.queue.empty()) {
        out = s.queue.front();
        s.queue.pop_front();
        return true;
    }
    if (s.paintPending && s.hasWindow && s.visible) {
        // Resets the caller's message, which may still hold parameters from the previous call.
        out = Message{};
        out.kind = MsgKind::Paint;
        out.paint = s.invalid;
        out.time = GetTickCount();
        // The paint counts as delivered once it is handed out, so a caller that takes it without
        // dispatching it loses that repaint.
        s.paintPending = false;
        return true;
    }
    return false;
}

void WaitMessage(uint32_t timeoutMs) {
    auto& s = S();
    if (!s.backend || timeoutMs == 0) return;
    // The same conditions under which PeekMessage would return something. A paint for a hidden
    // window is left out, since PeekMessage withholds it and a peek-and-wait loop would spin
    // without ever sleeping.
    if (!s.queue.empty() || (s.paintPending && s.hasWindow && s.visible)) return;
    s.backend->Wait(timeoutMs);
}

void PostMessage(MsgKind kind, uintptr_t wParam, intptr_t lParam) { detail::Enqueue(kind, wParam, lParam); }
void PostCommand(uint32_t id) { detail::Enqueue(MsgKind::Command, MakeWParam(id, 0), 0); }
void PostQuitMessage(int exitCode) { detail::Enqueue(MsgKind::Quit, static_cast<uintptr_t>(exitCode), 0); }

intptr_t DispatchMessage(const Message& msg) {
    auto& s = S();
    // Quit is for the message loop itself and does not reach the window procedure.
    if (!s.hasWindow || !s.proc || msg.kind == MsgKind::Quit) return 0;
    return s.proc(msg);
}

intptr_t DefWindowProc(const Message& msg) {
    auto& s = S();
    if (!s.hasWindow) return 0;
    switch (msg.kind) {
        case MsgKind::Close:
            DestroyMainWindow();
            break;
        case MsgKind::SysCommand:
            // The tests of `minimized` make a repeated Minimize or Restore do nothing, so the
            // backend is called only on a real change.
            if (msg.wParam == uintptr_t(SysCmd::Minimize) && !s.minimized) {
                s.minimized = true;
                s.backend->Minimize(true);
            } else if (msg.wParam == uintptr_t(SysCmd::Restore) && s.minimized) {
                s.minimized = false;
                s.backend->Minimize(false);
                detail::QueuePaint({0, 0, s.clientW, s.clientH});
            } else if (msg.wParam == uintptr_t(SysCmd::Close)) {
                // Queued rather than carried out, so the program's procedure sees Close first and
                // can decide before the window is destroyed.
                detail::Enqueue(MsgKind::Close, 0, 0);
            }
            break;
        default:
            break;
    }
    return 0;
}

size_t QueuedMessageCount() { return S().queue.size(); }

// ---- cursor ----

void SetCursorPos(int x, int y) {
    auto& s = S();
    if (!s.backend) return;
    s.backend->WarpPointer(detail::ClientToWindow({x, y}));
    s.expectWarp = true;
    s.warpTarget = {x, y};
    // Recorded as the last point told to the program, matching the MouseMove queued below.
    s.cursor = {x, y};
    if (s.hasWindow) detail::Enqueue(MsgKind::MouseMove, s.heldButtons, MakePointParam(x, y));
}

Point GetCursorPos() {
    auto& s = S();
    if (!s.backend) return {};
    if (s.expectWarp) return s.warpTarget;  // the window system has not caught up with our warp yet
    return detail::WindowToClient(s.backend->PointerWindowPos());
}

// ---- presentation ----

void PresentPixels(const uint32_t* pixels, int srcStride, int srcWidth, int srcHeight, int srcX, int srcY, int w,
                   int h, int dstX, int dstY) {
    // srcStride is in bytes, while positions and sizes are in pixels of 4 bytes. Each clip moves
    // the source and destination corners together, so the visible pixels keep their place.
    auto& s = S();
    if (!s.hasWindow || !pixels || w <= 0 || h <= 0) return;
    // Clip against the source picture.
    if (srcX < 0) { w += srcX; dstX -= srcX; srcX = 0; }
    // With srcY = -5, h = 20 and dstY = 10 this gives h = 15, dstY = 15 and srcY = 0.
    if (srcY < 0) { h += srcY; dstY -= srcY; srcY = 0; }
    w = std::min(w, srcWidth - srcX);
    h = std::min(h, srcHeight - srcY);
    // And against the client area.
    if (dstX < 0) { w += dstX; srcX -= dstX; dstX = 0; }
    // The mirror case: dstY = -8 with h = 20 and srcY = 0 skips eight source rows, leaving h = 12,
    // srcY = 8 and dstY = 0.
    if (dstY < 0) { h += dstY; srcY -= dstY; dstY = 0; }
    w = std::min(w, s.clientW - dstX);
    h = std::min(h, s.clientH - dstY);
    // The clips can drive w or h to zero or below, and a negative w would become a huge size in
    // the memcpy.
    if (w <= 0 || h <= 0) return;
    const auto* src = reinterpret_cast<const uint8_t*>(pixels) + size_t(srcY) * srcStride + size_t(srcX) * 4;
    if (s.backend->PresentFrom(src, srcStride, {dstX, dstY, dstX + w, dstY + h})) return;
    uint32_t* dst = s.framebuffer.data() + size_t(dstY) * s.clientW + dstX;
    // Copied row by row, because the source advances by its own stride and the framebuffer by
    // clientW pixels.
    for (int row = 0; row < h; ++row) {
        std::memcpy(dst, src, size_t(w) * 4);
        src += srcStride;
        dst += s.clientW;
    }
    s.backend->Present({dstX, dstY, dstX + w, dstY + h});
}

// The buffer can be resized by a read-back or a new window, so fetch the pointer again instead of
// keeping it. After the window is destroyed the last contents are still returned.
const uint32_t* GetWindowFramebuffer() {
    auto& s = S();
    if (s.backend && s.hasWindow) s.backend->ReadBack();
    return s.framebuffer.empty() ? nullptr : s.framebuffer.data();
}

// ---- display modes ----

namespace {
// Counts the call before deciding its fate, so DisplayCallCount includes the injected failures.
// With a count of 2, the first two calls return false and the third goes ahead.
bool TakeCall(DisplayPath path) {
    auto& s = S();
    int i = path == DisplayPath::ChangeSettings ? 0 : 1;
    ++s.calls[i];
    if (s.failures[i] == -1) return false;
    if (s.failures[i] > 0) {
        --s.failures[i];
        return false;
    }
    return true;
}
const char* PathName(DisplayPath path) { return path == DisplayPath::ChangeSettings ? "settings" : "mode"; }
}  // namespace

bool ChangeDisplayMode(DisplayPath path, int width, int height, int bitsPerPixel) {
    auto& s = S();
    if (!s.backend) return false;
    // TakeCall stands first so that the call is counted even without a window. The requested size
    // and depth are only recorded: the picture is scaled from the client size.
    bool ok = TakeCall(path) && s.hasWindow && s.backend->SetFullScreen(true);
    s.backend->Record(std::string("ChangeDisplayMode ") + PathName(path) + " " + std::to_string(width) + "x" +
                      std::to_string(height) + "x" + std::to_string(bitsPerPixel) + (ok ? " ok" : " failed"));
    // Set only on success, as this flag switches the coordinate mapping to the letterbox.
    if (ok) s.displayChanged = true;
    return ok;
}

bool RestoreDisplayMode(DisplayPath path) {
    auto& s = S();
    if (!s.backend) return false;
    // Without a window there is nothing to switch back, so the restore succeeds and still clears
    // displayChanged.
    bool ok = TakeCall(path) && (!s.hasWindow || s.backend->SetFullScreen(false));
    s.backend->Record(std::string("RestoreDisplayMode ") + PathName(path) + (ok ? " ok" : " failed"));
    if (ok) s.displayChanged = false;
    return ok;
}

bool IsDisplayChanged() { return S().displayChanged; }

void SetWindowStyle(bool windowed, int x, int y) {
    auto& s = S();
    if (!s.hasWindow || s.windowed == windowed) return;
    // Set before the backend calls, so that StripHeight already answers for the new style while
    // they run.
    s.windowed = windowed;
    s.backend->SetWindowed(windowed);
    if (windowed) {
        s.backend->Resize(OuterSizeFromClient(s.clientW, s.clientH, s.menu != nullptr));
        s.backend->Move({x, y});
    } else {
        // Frameless, the outer size equals the client size, and the x and y passed in are not
        // used.
        s.backend->Resize({s.clientW, s.clientH});
        s.backend->Move({0, 0});
    }
    s.backend->Record(std::string("SetWindowStyle ") + (windowed ? "windowed" : "frameless"));
    detail::QueuePaint({0, 0, s.clientW, s.clientH});
}

bool IsWindowStyleWindowed() { return S().windowed; }

void InjectDisplayFailures(DisplayPath path, int count) {
    // Replaces any count still left over rather than adding to it.
    S().failures[path == DisplayPath::ChangeSettings ? 0 : 1] = count;
}

int DisplayCallCount(DisplayPath path) { return S().calls[path == DisplayPath::ChangeSettings ? 0 : 1]; }

void ResetDisplayCallCounts() {
    // Leaves injected failures in force; those are reset through InjectDisplayFailures.
    S().calls[0] = S().calls[1] = 0;
}

}  // namespace platform::ui
