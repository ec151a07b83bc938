// Presenting a full 640x480 frame to the window (texture upload, composition with the
// menu strip, the renderer's present, no vsync) against a plain 1.2 MB memcpy, and
// against a bare SDL program that uploads and presents the same frame with the same
// renderer. Runs the SDL backend on SDL's dummy video driver unless a display is set.
// What the window shows is read back once, after the timing: reading it is a tool's
// and a test's business, not part of a present.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/common/in_turn.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

namespace {

using namespace platform::ui;

constexpr int kW = 640, kH = 480;

bool OpenWindow() {
    static bool ok = [] {
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (!InitUi(Backend::Sdl)) return false;
        static Menu menu;
        menu.AppendItem(1, "menu");
        WindowDesc d;
        d.title = "bench";
        d.menu = &menu;
        if (!CreateMainWindow(d, [](const Message&) { return intptr_t(0); })) return false;
        ShowMainWindow();
        return true;
    }();
    return ok;
}

std::vector<uint32_t>& Frame() {
    static std::vector<uint32_t> frame(size_t(kW) * kH);
    return frame;
}

// A changed frame each time, presented whole.
void PresentOnce(uint32_t& n) {
    std::vector<uint32_t>& frame = Frame();
    frame[n % frame.size()] = n;
    ++n;
    PresentPixels(frame.data(), kW * 4, kW, kH, 0, 0, kW, kH, 0, 0);
}

void CheckShown(benchmark::State& state) {
    const uint32_t* shown = GetWindowFramebuffer();
    if (!shown || std::memcmp(shown, Frame().data(), Frame().size() * 4) != 0) state.SkipWithError("frame not shown");
}

void PresentFrame(benchmark::State& state) {
    if (!OpenWindow()) {
        state.SkipWithError("no SDL window");
        return;
    }
    uint32_t n = 0;
    for (auto _ : state) {
        PresentOnce(n);
        benchmark::ClobberMemory();
    }
    CheckShown(state);
}

// Against the memcpy of the frame, in turn.
void PresentVsCopy(benchmark::State& state) {
    if (!OpenWindow()) {
        state.SkipWithError("no SDL window");
        return;
    }
    static std::vector<uint32_t> src(size_t(kW) * kH, 0x123456), dst(size_t(kW) * kH);
    uint32_t n = 0;
    InTurn(state, [&] { PresentOnce(n); }, [] { std::memcpy(dst.data(), src.data(), src.size() * 4); });
    CheckShown(state);
}
BENCHMARK(PresentVsCopy)->Name("present_full_frame")->UseManualTime();

BENCHMARK(PresentFrame)->Name("present_vs_sdl/ours");

// The floor: a window of the same outer size with the renderer our layer uses, one
// streaming texture, and per frame an upload, a copy and a present.
void BareSdlFrame(benchmark::State& state) {
    if (!OpenWindow()) {
        state.SkipWithError("no SDL window");
        return;
    }
    SDL_Window* win = SDL_CreateWindow("bare", 0, 0, kW, kH + 20, SDL_WINDOW_SHOWN);
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    SDL_Texture* tex = ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kW, kH) : nullptr;
    if (!tex) {
        state.SkipWithError(SDL_GetError());
        if (ren) SDL_DestroyRenderer(ren);
        if (win) SDL_DestroyWindow(win);
        return;
    }
    std::vector<uint32_t> frame(size_t(kW) * kH);
    uint32_t n = 0;
    const SDL_Rect dst{0, 20, kW, kH};
    for (auto _ : state) {
        frame[n % frame.size()] = n;
        ++n;
        SDL_UpdateTexture(tex, nullptr, frame.data(), kW * 4);
        SDL_RenderCopy(ren, tex, nullptr, &dst);
        SDL_RenderPresent(ren);
    }
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
}
BENCHMARK(BareSdlFrame)->Name("present_vs_sdl/ref");

}  // namespace
