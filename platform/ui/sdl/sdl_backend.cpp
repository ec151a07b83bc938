// The SDL2 backend: one window, an SDL renderer without vsync, the game's
// framebuffer as a streaming texture, and Dear ImGui for the menu strip, the
// dialogs and the message boxes. Everything is composed on a 640 x (480 + strip)
// canvas which is copied 1:1 in a window and scaled with letterboxing in full screen.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <atomic>

#include "imgui.h"
#include "imgui_internal.h"
#include "imgui_stdlib.h"
#include "backends/imgui_impl_sdl.h"
#include "backends/imgui_impl_sdlrenderer.h"
#include "platform/diag.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog_impl.h"
#include "platform/ui/menu.h"
#include "platform/ui/metrics.h"

namespace platform::ui::detail {

namespace {

// Decodes UTF-8 into code points (for the font atlas).
void CodePoints(const std::string& s, std::set<ImWchar>& out) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned c = static_cast<unsigned char>(s[i]);
        unsigned cp = 0;
        int n = 0;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
        else { i++; continue; }
        if (i + n > s.size()) break;
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x20 && cp <= 0xFFFF) out.insert(ImWchar(cp));
    }
}

std::string StripAmpersand(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            if (s[i + 1] == '&') out += '&';
            else out += s[i + 1];
            ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

// The CJK monospace face the game text uses, found through fontconfig.
bool FindCjkFont(std::string& path, int& index) {
    if (!FcInit()) return false;
    bool ok = false;
    for (const char* pattern : {"WenQuanYi Zen Hei Mono", "monospace:lang=zh-cn", "sans:lang=zh-cn"}) {
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern* match = FcFontMatch(nullptr, pat, &res);
        FcPattern* langPat = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-cn"));
        FcLangSet* want = nullptr;
        FcPatternGetLangSet(langPat, FC_LANG, 0, &want);
        if (match) {
            FcChar8* file = nullptr;
            FcLangSet* ls = nullptr;
            int idx = 0;
            bool hasZh = FcPatternGetLangSet(match, FC_LANG, 0, &ls) == FcResultMatch && want &&
                         FcLangSetHasLang(ls, reinterpret_cast<const FcChar8*>("zh-cn")) != FcLangDifferentLang;
            if (hasZh && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(match, FC_INDEX, 0, &idx);
                path = reinterpret_cast<const char*>(file);
                index = idx;
                ok = true;
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(langPat);
        FcPatternDestroy(pat);
        if (ok) break;
    }
    return ok;
}

// The message box icons: a yellow warning triangle and a blue question disc.
std::shared_ptr<const Image> IconImage(MsgBoxIcon icon) {
    static std::shared_ptr<const Image> cache[2];
    int k = icon == MsgBoxIcon::Warning ? 0 : 1;
    if (cache[k]) return cache[k];
    auto img = std::make_shared<Image>();
    img->width = img->height = 32;
    img->pixels.assign(32 * 32, 0x00EDEDED);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t& p = img->pixels[size_t(y) * 32 + x];
            bool mark = x >= 15 && x <= 16 && ((y >= 9 && y <= 20) || (y >= 23 && y <= 25));
            if (k == 0) {
                bool in = y >= 2 && y <= 29 && std::abs(x - 16) * 2 <= (y - 2) + 1;
                if (in) p = mark ? 0x00000000 : 0x00F5C400;
            } else {
                bool in = (x - 16) * (x - 16) + (y - 16) * (y - 16) <= 14 * 14;
                if (in) p = mark ? 0x00FFFFFF : 0x002060D0;
            }
        }
    cache[k] = img;
    return img;
}

// The menu strip's background, also drawn while its labels wait for the face.
const ImVec4 kStripColour(0.86f, 0.86f, 0.86f, 1.0f);

class SdlBackend : public BackendImpl {
public:
    ~SdlBackend() override {
        DestroyWindow();
        if (m_fontData) munmap(m_fontData, m_fontBytes);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Start() override {
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // The software renderer presents through the window system's shared-memory
        // picture; without this SDL opens a trial OpenGL context to decide, and the GL
        // driver it loads stays (some 75 MB and a thread per core under a software GL).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        if (SDL_GetNumVideoDisplays() < 1) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        return true;
    }

    bool CreateWindow(const WindowDesc& desc, Point pos, Size outer) override {
        m_clientW = desc.clientWidth;
        m_clientH = desc.clientHeight;
        m_win = SDL_CreateWindow(ToUtf8(desc.title, CodePage::CP936).c_str(), pos.x, pos.y + kCaptionHeight,
                                 outer.width, outer.height - kCaptionHeight, SDL_WINDOW_HIDDEN);
        if (!m_win) return false;
        // Everything is composed in memory and only changed rectangles of a 640 x 480
        // picture are shown: the software renderer does that for less than a GPU upload
        // (and far less than a GL that is itself software, as on a remote or virtual display).
        m_ren = SDL_CreateRenderer(m_win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        if (!m_ren) m_ren = SDL_CreateRenderer(m_win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!m_ren) {
            SDL_DestroyWindow(m_win);
            m_win = nullptr;
            return false;
        }
        SDL_RendererInfo info;
        m_software = SDL_GetRendererInfo(m_ren, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
        m_game = SDL_CreateTexture(m_ren, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, m_clientW, m_clientH);
        if (!m_game || !(m_software || Canvas())) {
            DestroyWindow();
            return false;
        }
        // The first picture: what the shared framebuffer holds (a box window's grey), or
        // the window brush.
        const auto& fb = S().framebuffer;
        if (fb.size() >= size_t(m_clientW) * m_clientH) {
            SDL_UpdateTexture(m_game, nullptr, fb.data(), m_clientW * 4);
        } else {
            void* px = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(m_game, nullptr, &px, &pitch) == 0) {
                for (int y = 0; y < m_clientH; ++y) {
                    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(px) + size_t(y) * size_t(pitch));
                    std::fill(row, row + m_clientW, kWindowBrush);
                }
                SDL_UnlockTexture(m_game);
            }
        }
        // The UI layer starts with the first frame that shows UI (EnsureImGui), and the
        // CJK face is looked up when the UI first shows text: in full screen the strip is
        // hidden, and the logo draws no UI at all.
        m_fontLooked = false;
        for (ImWchar c = 0x20; c < 0x7F; ++c) m_glyphs.insert(c);
        m_fontDirty = true;
        return true;
    }

    void DestroyWindow() override {
        if (m_fontLookup.joinable()) m_fontLookup.join();  // it writes m_fontData
        if (m_imgui) {
            ImGui_ImplSDLRenderer_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::SetCurrentContext(m_imgui);
            DisownMappedFace();
            ImGui::DestroyContext(m_imgui);
            m_imgui = nullptr;
        }
        for (auto& [k, v] : m_images) SDL_DestroyTexture(v.second);
        m_images.clear();
        if (m_game) SDL_DestroyTexture(m_game);
        if (m_canvas) SDL_DestroyTexture(m_canvas);
        if (m_ren) SDL_DestroyRenderer(m_ren);
        if (m_win) SDL_DestroyWindow(m_win);
        m_game = m_canvas = nullptr;
        m_ren = nullptr;
        m_win = nullptr;
    }

    void Show() override {
        if (!m_win) return;
        SDL_ShowWindow(m_win);
        SDL_RaiseWindow(m_win);
        Render();
    }
    void SetTitle(const std::string& utf8) override {
        if (m_win) SDL_SetWindowTitle(m_win, utf8.c_str());
    }
    void SetIcon(const uint32_t* argb, int w, int h) override {
        if (!m_win) return;
        SDL_Surface* s = SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(argb), w, h, 32, w * 4, 0x00FF0000, 0x0000FF00,
                                                  0x000000FF, 0xFF000000);
        if (s) {
            SDL_SetWindowIcon(m_win, s);
            SDL_FreeSurface(s);
        }
    }
    void Move(Point p) override {
        if (m_win && !m_full) SDL_SetWindowPosition(m_win, p.x, p.y + (S().windowed ? kCaptionHeight : 0));
    }
    void Resize(Size s) override {
        if (m_win && !m_full) SDL_SetWindowSize(m_win, s.width, s.height - (S().windowed ? kCaptionHeight : 0));
    }
    Rect WindowRect() override {
        if (!m_win) return {};
        // Changing the display leaves the window where it was until it is restyled.
        if (m_full && S().windowed) return m_savedRect;
        int x, y, w, h;
        SDL_GetWindowPosition(m_win, &x, &y);
        SDL_GetWindowSize(m_win, &w, &h);
        int cap = (S().windowed && !m_full) ? kCaptionHeight : 0;
        return {x, y - cap, x + w, y + h};
    }
    Size WindowPixels() override {
        if (!m_ren) return {m_clientW, m_clientH};
        // While the canvas is the render target SDL reports the canvas's size, not the
        // window's; the pointer is mapped inside the frame, so keep the window's last size.
        int w, h;
        if (!SDL_GetRenderTarget(m_ren) && SDL_GetRendererOutputSize(m_ren, &w, &h) == 0 && w > 0 && h > 0)
            m_output = {w, h};
        return m_output;
    }
    void Minimize(bool m) override {
        if (!m_win) return;
        if (m) SDL_MinimizeWindow(m_win);
        else SDL_RestoreWindow(m_win);
    }

    void Pump() override {
        SDL_Event e;
        bool any = m_woken;
        m_woken = false;
        while (SDL_PollEvent(&e)) {
            any = true;
            Handle(e);
        }
        uint32_t now = SDL_GetTicks();
        bool uiLive = m_menuOpen || !VisibleDialogs().empty();
        if (m_win && (any || m_redraw || (uiLive && now - m_lastFrame >= 30))) {
            Render();
            // ImGui sees a press and its release in separate frames: give it the next one.
            if (any) m_redraw = true;
        }
    }

    void Wait(uint32_t ms) override {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, int(std::min<uint32_t>(ms, 1000)))) return;
        Handle(e);
        m_woken = true;  // the next pump composes a UI frame for it, as for polled input
    }

    // One copy, from the game's picture into the texture (no framebuffer in between).
    bool PresentFrom(const uint8_t* src, int srcStride, const Rect& rc) override {
        if (!m_game) return true;
        SDL_Rect r{rc.left, rc.top, rc.Width(), rc.Height()};
        SDL_UpdateTexture(m_game, &r, src, srcStride);
        Show(rc);
        return true;
    }

    // Presents take the caller's pixels (PresentFrom); the framebuffer is only read back.
    bool PresentsFromFramebuffer() const override { return false; }

    void Present(const Rect& rc) override {
        const auto& fb = S().framebuffer;
        if (!m_game || fb.size() < size_t(m_clientW) * m_clientH) return;
        SDL_Rect r{rc.left, rc.top, rc.Width(), rc.Height()};
        SDL_UpdateTexture(m_game, &r, fb.data() + size_t(rc.top) * m_clientW + rc.left, m_clientW * 4);
        Show(rc);
    }

    void ReadBack() override {
        if (!m_game || m_inFrame || !Canvas()) return;
        auto& fb = S().framebuffer;
        fb.resize(size_t(m_clientW) * m_clientH);
        SDL_Rect r{0, 0, m_clientW, m_clientH};
        SDL_SetRenderTarget(m_ren, m_canvas);
        SDL_RenderCopy(m_ren, m_game, nullptr, &r);
        SDL_RenderReadPixels(m_ren, &r, SDL_PIXELFORMAT_RGB888, fb.data(), m_clientW * 4);
        SDL_SetRenderTarget(m_ren, nullptr);
        m_canvasStale = true;  // its strip row lies under the game's pixels now
    }

    // The texture's rectangle on screen.
    void Show(const Rect& rc) {
        SDL_Rect r{rc.left, rc.top, rc.Width(), rc.Height()};
        // Nothing of the UI lies over the game and nothing of it changed: the strip stays
        // as composed, so only the changed rectangle is composed again.
        if (m_redraw || m_fontDirty || m_menuOpen || !VisibleDialogs().empty() || !m_canvasValid) {
            Render();
            return;
        }
        SDL_Rect dst{rc.left, rc.top + StripHeight(), rc.Width(), rc.Height()};
        if (m_software && !S().displayChanged) {
            // The software renderer draws into the window's own picture, which keeps
            // the strip between presents: the rectangle goes straight there. The canvas
            // misses it, so a present through the canvas composes it whole first.
            SDL_SetRenderTarget(m_ren, nullptr);
            SDL_RenderCopy(m_ren, m_game, &r, &dst);
            PresentRenderer();
            m_canvasStale = true;
            return;
        }
        if (m_software && !UiOverGame()) {
            // Scaled, the whole game goes again: pieces scaled apart would not meet.
            ComposeScaledGame();
            PresentRenderer();
            return;
        }
        if (m_canvasStale || !m_canvas) {
            Render();
            return;
        }
        SDL_SetRenderTarget(m_ren, m_canvas);
        SDL_RenderCopy(m_ren, m_game, &r, &dst);
        ShowCanvas();
    }

    void WarpPointer(Point p) override {
        if (m_win) SDL_WarpMouseInWindow(m_win, p.x, p.y);
    }
    Point PointerWindowPos() override {
        if (!m_win) return {};
        // Over the window the last motion event is exact; the global state can lag
        // behind synthetic input.
        if (SDL_GetMouseFocus() == m_win) {
            int x, y;
            SDL_GetMouseState(&x, &y);
            return {x, y};
        }
        int gx, gy, wx, wy;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(m_win, &wx, &wy);
        return {gx - wx, gy - wy};
    }
    Size ScreenSize() override {
        SDL_DisplayMode m;
        if (SDL_GetDesktopDisplayMode(0, &m) != 0) return {640, 480};
        return {m.w, m.h};
    }
    Rect WorkArea() override {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(0, &r) != 0) {
            Size s = ScreenSize();
            return {0, 0, s.width, s.height};
        }
        return {r.x, r.y, r.x + r.w, r.y + r.h};
    }
    int BitsPerPixel() override {
        SDL_DisplayMode m;
        if (SDL_GetDesktopDisplayMode(0, &m) != 0) return 32;
        int bytes = SDL_BYTESPERPIXEL(m.format);
        return bytes >= 3 ? 32 : int(SDL_BITSPERPIXEL(m.format));
    }
    bool SetFullScreen(bool on) override {
        if (!m_win) return false;
        if (on) {
            m_savedRect = WindowRect();
            // Without a window manager (a captioned window with no frame) nobody honours
            // the full-screen state: cover the display with a borderless window ourselves.
            int t = 0, l = 0, b = 0, r = 0;
            m_fakeFull = SDL_GetWindowBordersSize(m_win, &t, &l, &b, &r) != 0 || (t | l | b | r) == 0;
            if (m_fakeFull) {
                SDL_Rect d;
                if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(m_win)), &d) != 0) return false;
                SDL_SetWindowBordered(m_win, SDL_FALSE);
                SDL_SetWindowPosition(m_win, d.x, d.y);
                SDL_SetWindowSize(m_win, d.w, d.h);
                SDL_RaiseWindow(m_win);
            } else if (SDL_SetWindowFullscreen(m_win, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
                return false;
            }
        } else if (!m_fakeFull && SDL_SetWindowFullscreen(m_win, 0) != 0) {
            return false;
        }
        m_full = on;
        m_redraw = true;
        return true;
    }
    void SetWindowed(bool windowed) override {
        if (m_win) SDL_SetWindowBordered(m_win, windowed ? SDL_TRUE : SDL_FALSE);
        m_redraw = true;
    }
    void ModalTurn() override {
        Pump();
        SDL_Delay(5);
    }
    void OnDialogOpened(DialogHandle) override { m_redraw = true; }

    int ShowMessageBox(const MsgBoxDesc& d) override;
    struct BoxLayout {
        int w = 0, h = 0, textH = 0, iconW = 0, by = 0;  // client size, text height, icon room, button row
    };
    BoxLayout LayOutBox(const MsgBoxDesc& d, const std::string& text, int maxW);
    // maxW: the widest the box may be (0: the client area less a margin).
    int OwnedBox(const MsgBoxDesc& d, const std::string& caption, const std::string& text, int maxW = 0);
    int BoxWindow(const MsgBoxDesc& d, const std::string& caption, const std::string& text);
    void Beep() override {
        // No system bell through SDL; the terminal's bell stands in for it.
        fputc('\a', stderr);
    }
    bool MenuOpen() override { return m_menuOpen; }
    // Finding the face (fontconfig reads its whole configuration first) runs on a thread
    // of its own while the game fills its screen; a full-screen start never starts it.
    void ExpectStrip() override {
        if (m_fontLooked || m_fontLookup.joinable()) return;
        m_fontLookup = std::thread([this] {
            m_haveFont = FindCjkFont(m_fontPath, m_fontIndex) && MapFontFile();
            m_fontFound = true;
        });
    }
    void RequestRedraw() override { m_redraw = true; }

private:
    void Handle(const SDL_Event& e);
    // A close request also closes an open pop-up menu: while one is open the loop only
    // turns the menu, and the request would wait unseen until the player closed it.
    void CloseRequested() {
        Translate(RawEvent::Of(RawEvent::CloseRequest));
        if (m_menuOpen) m_closeMenus = true;
        m_redraw = true;
    }
    void Render();
    // The ImGui context and its SDL bindings, made for the first frame with UI (its
    // start loads the pointer shapes, which the game's own frames do not need).
    void EnsureImGui();
    // The canvas, made when first needed: a scaled window, a renderer that does not keep
    // the window's picture, or a read-back.
    SDL_Texture* Canvas();
    void ShowCanvas();
    // Whether a menu or a dialog is shown over the game (the strip is beside it).
    bool UiOverGame() { return m_menuOpen || !VisibleDialogs().empty(); }
    // Where the client area lies in the full-screen window, letterboxed.
    SDL_Rect LetterboxRect();
    // Full screen with no UI: the game texture scaled straight into the window.
    void ComposeScaledGame();
    void PresentRenderer();  // marks the first present in the start-up trace
    void EnsureFont();
    bool MapFontFile();  // the CJK face's file mapped into m_fontData
    void DisownMappedFace();  // the atlas must not free the mapping
    void DrawMenu(Menu& menu, DialogHandle owner, bool bar, bool frozen = false);
    void DrawDialog(DialogHandle dlg, bool top);
    void DrawControl(DialogHandle dlg, Control& c, ImVec2 origin);
    SDL_Texture* TextureOf(const std::shared_ptr<const Image>& img);
    ImVec2 CanvasMouse();
    ImVec2 CanvasPoint(Point windowPixel);
    bool OverUi(Point windowPixel);

    SDL_Window* m_win = nullptr;
    SDL_Renderer* m_ren = nullptr;
    SDL_Texture* m_game = nullptr;
    SDL_Texture* m_canvas = nullptr;
    ImGuiContext* m_imgui = nullptr;
    int m_clientW = 640, m_clientH = 480;
    Size m_output{640, 480};  // renderer output (window) size, as last seen with no target set
    bool m_full = false;
    bool m_fakeFull = false;
    Rect m_savedRect;
    bool m_redraw = true;
    bool m_canvasValid = false;
    bool m_inFrame = false;
    bool m_menuOpen = false;
    bool m_uiActive = false;  // a control holds the mouse (a slider being dragged)
    bool m_uiText = false;
    uint32_t m_lastFrame = 0;
    bool m_woken = false;
    bool m_software = false;
    bool m_canvasStale = false;  // the game area went straight to the window since the last composition  // the software renderer: the window's picture persists between presents  // Wait handled an event the next Pump has not seen
    std::string m_fontPath;
    int m_fontIndex = 0;
    bool m_haveFont = false;
    bool m_fontDirty = true;
    bool m_fontLooked = false;  // FindCjkFont has run
    std::thread m_fontLookup;   // FindCjkFont and MapFontFile, started by ExpectStrip
    std::atomic<bool> m_fontFound{false};  // the lookup thread is done
    void* m_fontData = nullptr;  // the face's file, mapped for as long as the backend lives
    size_t m_fontBytes = 0;
    bool m_presented = false;   // a frame has been presented
    bool m_closeMenus = false;  // Escape: the open pop-ups close in the next frame
    std::set<SDL_Keycode> m_menuKeys;  // pressed while a menu was open; their releases are the menu's
    bool m_fontBuilt = false;   // the atlas holds the UI's characters
    std::set<ImWchar> m_glyphs;
    ImVector<ImWchar> m_ranges;
    std::vector<std::function<void()>> m_actions;  // player actions, run after the frame
    std::map<const Image*, std::pair<std::shared_ptr<const Image>, SDL_Texture*>> m_images;
    DialogHandle m_drag = nullptr;
    ImVec2 m_dragFrom;
    std::map<const Control*, std::string> m_editBuf;
};

// ImGui lays out and draws on the canvas, which the window shows 1:1 in window mode
// and scaled with letterboxing in full screen: window pixels are mapped back the same
// way before ImGui sees them, so it hits what it drew.
ImVec2 SdlBackend::CanvasPoint(Point windowPixel) {
    Point c = WindowToClient(windowPixel);
    return ImVec2(float(c.x), float(c.y + StripHeight()));
}

ImVec2 SdlBackend::CanvasMouse() { return CanvasPoint(PointerWindowPos()); }

// Whether a window pixel lies on something of the UI drawn in the last frame. Asked
// per event, so a move off the UI reaches the game at once, not one frame late.
bool SdlBackend::OverUi(Point windowPixel) {
    if (!m_imgui) return false;
    ImVec2 p = CanvasPoint(windowPixel);
    for (ImGuiWindow* w : m_imgui->Windows)
        if (w->Active && !w->Hidden && !w->IsFallbackWindow && w->Rect().Contains(p)) return true;
    return false;
}

void SdlBackend::Handle(const SDL_Event& e) {
    State& s = S();
    if (m_imgui) {
        ImGui::SetCurrentContext(m_imgui);
        ImGui_ImplSDL2_ProcessEvent(&e);
    }
    bool modal = AnyModalOpen();
    bool uiBusy = modal || m_menuOpen || m_uiActive || m_drag;
    switch (e.type) {
        case SDL_QUIT:
            CloseRequested();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: Translate(RawEvent::Of(RawEvent::FocusGained)); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: Translate(RawEvent::Of(RawEvent::FocusLost)); break;
                case SDL_WINDOWEVENT_MINIMIZED: Translate(RawEvent::Of(RawEvent::Minimized)); break;
                case SDL_WINDOWEVENT_RESTORED: Translate(RawEvent::Of(RawEvent::Restored)); break;
                case SDL_WINDOWEVENT_EXPOSED:
                    m_redraw = true;
                    Translate(RawEvent::Of(RawEvent::Exposed));
                    break;
                case SDL_WINDOWEVENT_CLOSE: CloseRequested(); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: m_redraw = true; break;
                default: break;
            }
            break;
        case SDL_MOUSEMOTION:
            if (!uiBusy && !OverUi({e.motion.x, e.motion.y})) Translate(RawEvent::Motion(e.motion.x, e.motion.y));
            else s.expectWarp = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.clicks > 1 && e.type == SDL_MOUSEBUTTONDOWN) break;  // no double clicks
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // A release of a button the game saw go down is the game's, wherever it happens.
            uint32_t bit = e.button.button == SDL_BUTTON_LEFT ? kMkLButton
                           : e.button.button == SDL_BUTTON_RIGHT ? kMkRButton : kMkMButton;
            bool gameHeld = !down && !modal && (s.heldButtons & bit);
            if (gameHeld || (!uiBusy && !OverUi({e.button.x, e.button.y})))
                Translate(RawEvent::Button(down, e.button.button, e.button.x, e.button.y));
            break;
        }
        case SDL_MOUSEWHEEL: {
            int mx, my;
            SDL_GetMouseState(&mx, &my);
            if (!uiBusy && !OverUi({mx, my})) {
                int dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                Translate(RawEvent::WheelAt(e.wheel.x, dy, mx, my));
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            if (modal) {
                // Keys belong to the top dialog: Enter, Escape and accelerators act on release.
                auto dlgs = VisibleDialogs();
                if (!down && !dlgs.empty()) {
                    uint32_t vk = VirtualKeyFromKeycode(e.key.keysym.sym);
                    bool letter = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
                    DialogHandle top = dlgs.back();
                    if (vk != kVkNone && !(letter && m_uiText)) input::PressKey(top, vk);
                }
                break;
            }
            if (m_uiText) break;  // typing into a modeless dialog's edit
            // While a pop-up menu is open the keys are the menu's, as with a native menu:
            // Escape closes it, and nothing reaches the game then or once it is closed
            // (the release of a key pressed while it was open included).
            if (m_menuOpen || (!down && m_menuKeys.count(e.key.keysym.sym))) {
                if (down) m_menuKeys.insert(e.key.keysym.sym);
                else m_menuKeys.erase(e.key.keysym.sym);
                if (down && e.key.keysym.sym == SDLK_ESCAPE) m_closeMenus = true;
                m_redraw = true;
                break;
            }
            Translate(RawEvent::Key(down, e.key.keysym.sym, e.key.repeat != 0));
            break;
        }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            m_canvasValid = false;
            m_redraw = true;
            // The texture's pixels are gone with the device: the window procedure paints them again.
            QueuePaint({0, 0, s.clientW, s.clientH});
            break;
        case SDL_TEXTINPUT: {
            std::set<ImWchar> add;
            CodePoints(e.text.text, add);
            for (ImWchar c : add)
                if (m_glyphs.insert(c).second) m_fontDirty = true;
            break;
        }
        default: break;
    }
}

void SdlBackend::EnsureFont() {
    // Collect what the menus and dialogs show; nothing shown needs no atlas yet.
    std::string text;
    const bool strip = StripHeight() > 0;
    const auto dialogs = VisibleDialogs();
    if (!strip && dialogs.empty() && !m_fontBuilt) {
        // The frame still wants an atlas: one glyph of the built-in face, not the
        // Latin-1 set it would build by itself.
        ImGuiIO& io = ImGui::GetIO();
        if (io.Fonts->Fonts.empty()) {
            static const ImWchar kSpace[] = {0x20, 0x20, 0};
            ImFontConfig cfg;
            cfg.GlyphRanges = kSpace;
            io.Fonts->AddFontDefault(&cfg);
        }
        return;
    }
    if (State& s = S(); s.menu) s.menu->CollectTextUtf8(text);
    for (DialogHandle d : dialogs) {
        text += Utf8Of(d, d->caption);
        if (d->menu) d->menu->CollectTextUtf8(text);
        for (const Control& c : d->controls) {
            text += Utf8Of(d, c.text);
            for (const auto& it : c.items) text += Utf8Of(d, it);
        }
    }
    std::set<ImWchar> need;
    CodePoints(text, need);
    for (ImWchar c : need)
        if (m_glyphs.insert(c).second) m_fontDirty = true;
    if (!m_fontDirty) return;
    m_fontDirty = false;
    m_fontBuilt = true;
    if (!m_fontLooked) {
        if (m_fontLookup.joinable()) m_fontLookup.join();
        else m_haveFont = FindCjkFont(m_fontPath, m_fontIndex) && MapFontFile();
        m_fontLooked = true;
    }
    ImGuiIO& io = ImGui::GetIO();
    DisownMappedFace();
    io.Fonts->Clear();
    m_ranges.clear();
    for (ImWchar c : m_glyphs) {
        m_ranges.push_back(c);
        m_ranges.push_back(c);
    }
    m_ranges.push_back(0);
    ImFontConfig cfg;
    cfg.FontNo = m_fontIndex;
    cfg.OversampleH = 1;
    cfg.PixelSnapH = true;
    // The face is read through a mapping: the atlas takes a few glyphs of a file that
    // may be many megabytes, and reading it whole would cost more than the rest. The
    // atlas copies a face it does not own, so it is handed the mapping as its own and
    // told otherwise before it lets its fonts go (DisownMappedFace).
    cfg.FontDataOwnedByAtlas = true;
    if (!m_haveFont ||
        !io.Fonts->AddFontFromMemoryTTF(m_fontData, int(m_fontBytes), float(kUiFontPixels), &cfg, m_ranges.Data))
        io.Fonts->AddFontDefault();
    io.Fonts->Build();
    ImGui_ImplSDLRenderer_DestroyFontsTexture();
    ImGui_ImplSDLRenderer_CreateFontsTexture();
}

void SdlBackend::DisownMappedFace() {
    if (!m_fontData) return;
    for (ImFontConfig& c : ImGui::GetIO().Fonts->ConfigData)
        if (c.FontData == m_fontData) c.FontDataOwnedByAtlas = false;
}

bool SdlBackend::MapFontFile() {
    if (m_fontData) return true;
    const int fd = open(m_fontPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    void* p = MAP_FAILED;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < INT32_MAX)
        p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (p == MAP_FAILED) return false;
    m_fontData = p;
    m_fontBytes = size_t(st.st_size);
    return true;
}

SDL_Texture* SdlBackend::TextureOf(const std::shared_ptr<const Image>& img) {
    if (!img || !img->Valid()) return nullptr;
    auto it = m_images.find(img.get());
    if (it != m_images.end()) return it->second.second;
    SDL_Texture* t = SDL_CreateTexture(m_ren, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, img->width, img->height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, img->pixels.data(), img->width * 4);
    m_images[img.get()] = {img, t};
    return t;
}

void SdlBackend::DrawMenu(Menu& menu, DialogHandle owner, bool bar, bool frozen) {
    for (size_t pos = 0; pos < menu.Count(); ++pos) {
        const Menu::Item* it = menu.ItemAt(pos);
        ImGui::PushID(int(pos));
        std::string label = StripAmpersand(ToUtf8(it->text, menu.GetCodePage()));
        if (it->kind == MenuEntry::Separator) {
            ImGui::Separator();
        } else if (it->kind == MenuEntry::Popup) {
            if (ImGui::BeginMenu(label.c_str(), !it->grayed && !frozen)) {
                DrawMenu(*menu.SubMenu(pos), owner, false);
                ImGui::EndMenu();
            }
        } else {
            bool chosen = ImGui::MenuItem(label.c_str(), nullptr, false, !it->grayed && !frozen);
            if (it->checked && !bar) {
                // The mark sits in the room the caption leaves at its left.
                ImVec2 a = ImGui::GetItemRectMin();
                float h = ImGui::GetItemRectSize().y;
                ImDrawList* dl = ImGui::GetWindowDrawList();
                if (SDL_Texture* t = TextureOf(it->checkImage)) {
                    float iw = float(it->checkImage->width), ih = float(it->checkImage->height);
                    ImVec2 p(a.x + 1, a.y + (h - ih) / 2);
                    dl->AddImage(reinterpret_cast<ImTextureID>(t), p, ImVec2(p.x + iw, p.y + ih));
                } else if (it->radio) {
                    dl->AddCircleFilled(ImVec2(a.x + 6, a.y + h / 2), 3.0f, ImGui::GetColorU32(ImGuiCol_Text));
                } else {
                    ImGui::RenderCheckMark(dl, ImVec2(a.x + 1, a.y + (h - 10) / 2), ImGui::GetColorU32(ImGuiCol_Text), 10);
                }
            }
            if (chosen) {
                uint32_t id = it->id;
                if (owner) m_actions.push_back([owner, id] { input::ChooseMenuItem(owner, id); });
                else PostCommand(id);
            }
        }
        ImGui::PopID();
    }
}

void SdlBackend::DrawControl(DialogHandle dlg, Control& c, ImVec2 origin) {
    const ControlDef& d = c.def;
    std::string label = StripAmpersand(Utf8Of(dlg, c.text));
    std::string idLabel = label + "##c" + std::to_string(d.id) + "_" + std::to_string(&c - dlg->controls.data());
    ImGui::SetCursorPos(ImVec2(origin.x + float(d.x), origin.y + float(d.y)));
    ImVec2 size(float(d.width), float(d.height));
    int id = d.id;
    bool disabled = !c.enabled;
    if (disabled) ImGui::BeginDisabled();
    switch (d.kind) {
        case ControlKind::Static: {
            float wrap = ImGui::GetCursorPosX() + size.x;
            if (d.style & kStyleCentre) {
                float tw = ImGui::CalcTextSize(label.c_str()).x;
                if (tw < size.x) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (size.x - tw) / 2);
            }
            ImGui::PushTextWrapPos(wrap);
            ImGui::TextUnformatted(label.c_str());
            ImGui::PopTextWrapPos();
            break;
        }
        case ControlKind::GroupBox: {
            ImVec2 p = ImGui::GetCursorScreenPos();
            ImDrawList* dl = ImGui::GetWindowDrawList();
            float th = ImGui::GetTextLineHeight();
            dl->AddRect(ImVec2(p.x, p.y + th / 2), ImVec2(p.x + size.x, p.y + size.y), ImGui::GetColorU32(ImGuiCol_Border));
            ImVec2 tsz = ImGui::CalcTextSize(label.c_str());
            dl->AddRectFilled(ImVec2(p.x + 6, p.y), ImVec2(p.x + 10 + tsz.x, p.y + th), ImGui::GetColorU32(ImGuiCol_WindowBg));
            dl->AddText(ImVec2(p.x + 8, p.y), ImGui::GetColorU32(ImGuiCol_Text), label.c_str());
            break;
        }
        case ControlKind::PushButton:
            if (d.style & kStyleDefault) ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
            if (ImGui::Button(idLabel.c_str(), size)) m_actions.push_back([dlg, id] { input::ClickButton(dlg, id); });
            if (d.style & kStyleDefault) ImGui::PopStyleVar();
            break;
        case ControlKind::CheckBox: {
            bool v = c.checked;
            if (ImGui::Checkbox(idLabel.c_str(), &v)) m_actions.push_back([dlg, id] { input::ClickButton(dlg, id); });
            break;
        }
        case ControlKind::RadioButton:
            if (ImGui::RadioButton(idLabel.c_str(), c.checked))
                m_actions.push_back([dlg, id] { input::ClickButton(dlg, id); });
            break;
        case ControlKind::Trackbar: {
            int v = c.pos;
            ImGui::SetNextItemWidth(size.x);
            if (ImGui::SliderInt(("##t" + std::to_string(id)).c_str(), &v, c.min, c.max, "") && v != c.pos)
                m_actions.push_back([dlg, id, v] { input::MoveTrackbar(dlg, id, v); });
            break;
        }
        case ControlKind::ListBox:
            if (ImGui::BeginListBox(("##l" + std::to_string(id)).c_str(), size)) {
                for (size_t i = 0; i < c.items.size(); ++i) {
                    ImGui::PushID(int(i));
                    bool sel = int(i) == c.sel;
                    if (ImGui::Selectable(Utf8Of(dlg, c.items[i]).c_str(), sel) && !sel) {
                        int idx = int(i);
                        m_actions.push_back([dlg, id, idx] { input::SelectListItem(dlg, id, idx); });
                    }
                    if (sel && ImGui::IsWindowAppearing()) ImGui::SetScrollHereY();
                    ImGui::PopID();
                }
                ImGui::EndListBox();
            }
            break;
        case ControlKind::Edit: {
            std::string& buf = m_editBuf[&c];
            if (!ImGui::IsItemActive()) buf = Utf8Of(dlg, c.text);
            ImGui::SetNextItemWidth(size.x);
            ImGuiInputTextFlags fl = c.readOnly ? ImGuiInputTextFlags_ReadOnly : ImGuiInputTextFlags_CallbackCharFilter;
            std::string before = buf;
            // A character that would not fit the byte limit in the dialog's code page is refused
            // as it is typed (or pasted), so what the player sees is what is stored.
            struct Limit {
                const std::string* text;
                size_t limit;
                CodePage cp;
            } lim{&buf, c.limit, dlg->cp};
            auto filter = [](ImGuiInputTextCallbackData* data) -> int {
                const auto* l = static_cast<const Limit*>(data->UserData);
                char u8[5];
                size_t add = FromUtf8(ImTextCharToUtf8(u8, data->EventChar), l->cp).size();
                return FromUtf8(*l->text, l->cp).size() + add > l->limit ? 1 : 0;
            };
            if (ImGui::InputText(("##e" + std::to_string(id)).c_str(), &buf, fl, filter, &lim) && buf != before) {
                std::string typed = buf;
                m_actions.push_back([dlg, id, typed] { input::TypeText(dlg, id, typed); });
            }
            if (ImGui::IsItemActive()) m_uiText = true;
            break;
        }
        case ControlKind::Picture:
            if (SDL_Texture* t = TextureOf(c.image))
                ImGui::Image(reinterpret_cast<ImTextureID>(t), ImVec2(float(c.image->width), float(c.image->height)));
            break;
    }
    if (disabled) ImGui::EndDisabled();
}

void SdlBackend::DrawDialog(DialogHandle dlg, bool top) {
    int strip = StripHeight();
    Rect r = dlg->rect;
    ImGui::SetNextWindowPos(ImVec2(float(r.left), float(r.top + strip)));
    // A dialog carrying a menu is never cut below its menu bar.
    float minH = dlg->menu ? ImGui::GetFrameHeight() * 2 + 2 : 0;
    ImGui::SetNextWindowSize(ImVec2(float(r.Width()), std::max(float(r.Height()), minH)));
    if (top && dlg->modal) ImGui::SetNextWindowFocus();
    ImGuiWindowFlags fl = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                          ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    if (dlg->menu) fl |= ImGuiWindowFlags_MenuBar;
    std::string title = Utf8Of(dlg, dlg->caption) + "###dlg" + std::to_string(dlg->serial);
    bool open = true;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    bool shown = ImGui::Begin(title.c_str(), &open, fl);
    ImGui::PopStyleVar();
    if (shown) {
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        float titleH = w->TitleBarHeight();
        float menuH = dlg->menu ? w->MenuBarHeight() : 0;
        bool blocked = !top && AnyModalOpen();
        if (dlg->menu && ImGui::BeginMenuBar()) {
            DrawMenu(*dlg->menu, dlg, true, blocked);
            ImGui::EndMenuBar();
        }
        ImVec2 origin(0, titleH + menuH);
        if (blocked) ImGui::BeginDisabled();
        for (Control& c : dlg->controls) DrawControl(dlg, c, origin);
        if (blocked) ImGui::EndDisabled();
        // Dragging by the caption, which the dialog procedure may refuse.
        ImVec2 m = ImGui::GetIO().MousePos;
        ImRect bar = w->TitleBarRect();
        if (!blocked && ImGui::IsMouseClicked(0) && bar.Contains(m) && ImGui::IsWindowHovered()) {
            m_actions.push_back([this, dlg, m] {
                if (input::BeginMove(dlg)) {
                    m_drag = dlg;
                    m_dragFrom = m;
                }
            });
        }
        if (m_drag == dlg) {
            if (!ImGui::IsMouseDown(0)) {
                m_drag = nullptr;
            } else if (m.x != m_dragFrom.x || m.y != m_dragFrom.y) {
                int dx = int(m.x - m_dragFrom.x), dy = int(m.y - m_dragFrom.y);
                m_dragFrom = m;
                m_actions.push_back([dlg, dx, dy] {
                    Rect rr = GetDialogRect(dlg);
                    MoveDialog(dlg, rr.left + dx, rr.top + dy);
                });
            }
        }
        // Button releases on the dialog's own surface.
        if (!blocked && ImGui::IsWindowHovered() && !ImGui::IsAnyItemHovered() && !bar.Contains(m)) {
            int lx = int(m.x - w->Pos.x), ly = int(m.y - w->Pos.y - titleH - menuH);
            for (int b = 0; b < 2; ++b)
                if (ImGui::IsMouseReleased(b))
                    m_actions.push_back([dlg, b, lx, ly] { input::ReleaseMouse(dlg, b == 0, lx, ly); });
        }
    }
    ImGui::End();
    if (!open) m_actions.push_back([dlg] { input::CloseBox(dlg); });
}

void SdlBackend::EnsureImGui() {
    if (m_imgui) return;
    IMGUI_CHECKVERSION();
    m_imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    ImGuiStyle& st = ImGui::GetStyle();
    st.FramePadding = ImVec2(6, 3);
    st.DisplaySafeAreaPadding = ImVec2(0, 0);
    st.WindowRounding = 0;
    st.FrameBorderSize = 1;
    st.WindowBorderSize = 1;
    st.Colors[ImGuiCol_WindowBg] = ImVec4(0.93f, 0.93f, 0.93f, 1.0f);
    st.Colors[ImGuiCol_MenuBarBg] = kStripColour;
    ImGui_ImplSDL2_InitForSDLRenderer(m_win);
    ImGui_ImplSDLRenderer_Init(m_ren);
}

void SdlBackend::Render() {
    if (!m_win || !m_ren || m_inFrame) return;
    m_inFrame = true;
    m_redraw = false;
    m_lastFrame = SDL_GetTicks();
    State& s = S();
    int strip = StripHeight();
    // While the face is still being looked up and only the strip would show text, the
    // frame goes out with the bar bare and its labels follow once the face is there:
    // the window need not wait for fontconfig.
    const bool labelsLater = strip > 0 && m_fontLookup.joinable() && !m_fontFound && VisibleDialogs().empty();

    WindowPixels();  // the window's size now, before the canvas becomes the target
    // The software renderer composes straight in the window's picture: shown 1:1, or
    // scaled while no UI lies over the game. A scaled UI is composed on the canvas.
    const bool direct = m_software && (!s.displayChanged || !UiOverGame());
    if (!direct && !Canvas()) {
        m_inFrame = false;
        return;
    }
    const bool scaledGameOnly = direct && s.displayChanged;
    if (scaledGameOnly) {
        ComposeScaledGame();
    } else {
        SDL_SetRenderTarget(m_ren, direct ? nullptr : m_canvas);
        SDL_SetRenderDrawColor(m_ren, 240, 240, 240, 255);
        SDL_RenderClear(m_ren);
        SDL_Rect gameDst{0, strip, m_clientW, m_clientH};
        SDL_RenderCopy(m_ren, m_game, nullptr, &gameDst);
    }
    // Full screen with no UI shown before has no UI layer to run yet.
    if (labelsLater || (scaledGameOnly && !m_imgui)) {
        if (labelsLater) {
            SDL_SetRenderDrawColor(m_ren, Uint8(kStripColour.x * 255), Uint8(kStripColour.y * 255),
                                   Uint8(kStripColour.z * 255), 255);
            const SDL_Rect stripRect{0, 0, m_clientW, strip};
            SDL_RenderFillRect(m_ren, &stripRect);
            m_redraw = true;  // every frame looks again until the labels are drawn
        }
        m_canvasValid = true;
        m_canvasStale = false;
        if (direct) PresentRenderer();
        else ShowCanvas();
        m_inFrame = false;
        return;
    }
    EnsureImGui();
    ImGui::SetCurrentContext(m_imgui);
    EnsureFont();

    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(m_clientW), float(m_clientH + strip));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    if (SDL_GetMouseFocus() == m_win || (SDL_GetWindowFlags(m_win) & SDL_WINDOW_INPUT_FOCUS)) io.MousePos = CanvasMouse();
    ImGui::NewFrame();
    if (m_closeMenus) {
        m_closeMenus = false;
        ImGui::ClosePopupToLevel(0, true);
        ImGui::FocusWindow(nullptr);  // the menu bar lets go too
    }
    m_uiText = false;
    auto dlgs = VisibleDialogs();
    bool modal = AnyModalOpen();
    if (strip > 0 && s.menu && ImGui::BeginMainMenuBar()) {
        // The owner window is disabled while a modal dialog runs.
        if (modal) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        DrawMenu(*s.menu, nullptr, true, modal);
        if (modal) ImGui::PopStyleColor();
        ImGui::EndMainMenuBar();
    }
    for (size_t i = 0; i < dlgs.size(); ++i) DrawDialog(dlgs[i], i + 1 == dlgs.size());
    m_menuOpen = ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    m_uiActive = ImGui::IsAnyItemActive();
    ImGui::Render();
    // Scaled with no UI there is nothing to draw, and the window is not in canvas units.
    if (!scaledGameOnly) ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());

    m_canvasValid = true;
    m_canvasStale = false;
    if (direct) PresentRenderer();
    else ShowCanvas();
    m_inFrame = false;

    // Player actions may run dialog procedures, which may open nested dialogs.
    auto actions = std::move(m_actions);
    m_actions.clear();
    for (auto& a : actions) a();
}

SDL_Texture* SdlBackend::Canvas() {
    if (!m_canvas && m_ren)
        m_canvas = SDL_CreateTexture(m_ren, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, m_clientW,
                                     m_clientH + kMenuStripHeight);
    return m_canvas;
}

SDL_Rect SdlBackend::LetterboxRect() {
    const Point a = ClientToWindow({0, 0});
    const Point b = ClientToWindow({m_clientW, m_clientH});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

void SdlBackend::ShowCanvas() {
    SDL_SetRenderTarget(m_ren, nullptr);
    const SDL_Rect src{0, 0, m_clientW, m_clientH + StripHeight()};
    SDL_Rect dst = src;
    if (S().displayChanged) dst = LetterboxRect();
    SDL_SetRenderDrawColor(m_ren, 0, 0, 0, 255);
    SDL_RenderClear(m_ren);
    SDL_RenderCopy(m_ren, m_canvas, &src, &dst);
    PresentRenderer();
}

void SdlBackend::ComposeScaledGame() {
    SDL_SetRenderTarget(m_ren, nullptr);
    const SDL_Rect dst = LetterboxRect();
    // Black bars where the picture does not reach.
    const Size out = m_output;
    if (dst.x > 0 || dst.y > 0 || dst.w < out.width || dst.h < out.height) {
        SDL_SetRenderDrawColor(m_ren, 0, 0, 0, 255);
        SDL_RenderClear(m_ren);
    }
    SDL_RenderCopy(m_ren, m_game, nullptr, &dst);
}

void SdlBackend::PresentRenderer() {
    SDL_RenderPresent(m_ren);
    if (!m_presented) {
        m_presented = true;
        platform::StartupMark("presented");
    }
}

int SdlBackend::ShowMessageBox(const MsgBoxDesc& d) {
    std::string caption = ToUtf8(d.caption, d.codePage);
    std::string text = ToUtf8(d.text, d.codePage);
    if (d.owner.kind == MsgBoxOwner::None || !m_win) {
        SDL_MessageBoxButtonData yesNo[2] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kIdYes, "Yes"},
                                             {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdNo, "No"}};
        SDL_MessageBoxButtonData ok[1] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                           kIdOk, "OK"}};
        SDL_MessageBoxData box{};
        box.flags = d.icon == MsgBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
        box.title = caption.c_str();
        box.message = text.c_str();
        bool yn = d.buttons == MsgBoxButtons::YesNo;
        box.numbuttons = yn ? 2 : 1;
        box.buttons = yn ? yesNo : ok;
        int hit = -1;
        if (SDL_ShowMessageBox(&box, &hit) == 0) return hit < 0 ? (yn ? kIdNo : kIdOk) : hit;
        // SDL's box needs a desktop helper that a plain X server or a remote display may
        // lack: before the window exists the box gets a window of its own.
        if (!m_win) return BoxWindow(d, caption, text);
    }
    return OwnedBox(d, caption, text);
}

// A window just big enough for the box, centred on the screen, for the time it is up.
int SdlBackend::BoxWindow(const MsgBoxDesc& d, const std::string& caption, const std::string& text) {
    const bool yn = d.buttons == MsgBoxButtons::YesNo;
    State& s = S();
    const int maxW = std::max(200, ScreenSize().width - 20);
    const BoxLayout box = LayOutBox(d, text, maxW);
    WindowDesc wd;
    wd.clientWidth = box.w;
    wd.clientHeight = box.h + kCaptionHeight;
    s.clientW = wd.clientWidth;
    s.clientH = wd.clientHeight;
    s.menu = nullptr;
    s.windowed = true;
    s.displayChanged = false;
    s.framebuffer.assign(size_t(s.clientW) * s.clientH, 0x00EDEDED);
    const Size outer = OuterSizeFromClient(s.clientW, s.clientH, false);
    const Size screen = ScreenSize();
    if (!CreateWindow(wd, {(screen.width - outer.width) / 2, (screen.height - outer.height) / 2}, outer)) {
        s.framebuffer.clear();
        return yn ? kIdNo : kIdOk;
    }
    SDL_SetWindowTitle(m_win, caption.c_str());
    s.hasWindow = true;
    s.visible = true;
    Show();
    const int answer = OwnedBox(d, caption, text, maxW);
    // A close request on the box window takes the window down with it.
    DestroyWindow();
    s.hasWindow = false;
    s.visible = false;
    s.paintPending = false;
    s.queue.clear();
    s.framebuffer.clear();
    s.clientW = 640;
    s.clientH = 480;
    return answer;
}

SdlBackend::BoxLayout SdlBackend::LayOutBox(const MsgBoxDesc& d, const std::string& text, int maxW) {
    int lines = 1, widest = 0, cur = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') { ++lines; widest = std::max(widest, cur); cur = 0; continue; }
        if ((c & 0xC0) == 0x80) continue;
        cur += c < 0x80 ? kUiFontPixels / 2 : kUiFontPixels;
    }
    widest = std::max(widest, cur);
    BoxLayout b;
    b.w = std::clamp(widest + 40, 200, maxW);
    b.textH = lines * (kUiFontPixels + 2) + 8;
    b.iconW = d.icon == MsgBoxIcon::None ? 0 : 44;
    b.w = std::min(b.w + b.iconW, maxW);
    b.by = std::max(14 + b.textH + 8, b.iconW ? 14 + 32 + 8 : 0);
    b.h = b.by + 26 + 12;
    return b;
}

// Owned boxes are dialogs of ours, drawn like every other dialog (the same CJK font).
int SdlBackend::OwnedBox(const MsgBoxDesc& d, const std::string& caption, const std::string& text, int maxW) {
    const BoxLayout b = LayOutBox(d, text, maxW > 0 ? maxW : m_clientW - 20);
    const int w = b.w, h = b.h, iconW = b.iconW, textH = b.textH, by = b.by;
    // The icon and the text take ids no answer uses (OK is 1): a click finds the button.
    constexpr int kIconId = 0xFFFE, kTextId = 0xFFFF;
    std::vector<ControlDef> ctls;
    if (iconW) ctls.push_back({ControlKind::Picture, kIconId, nullptr, 14, 14, 32, 32, 0});
    ctls.push_back({ControlKind::Static, kTextId, text.c_str(), 20 + iconW, 14, w - 40 - iconW, textH, 0});
    bool yn = d.buttons == MsgBoxButtons::YesNo;
    if (yn) {
        ctls.push_back({ControlKind::PushButton, kIdYes, "是(&Y)", w / 2 - 90, by, 80, 26, kStyleDefault});
        ctls.push_back({ControlKind::PushButton, kIdNo, "否(&N)", w / 2 + 10, by, 80, 26, kStyleCancel});
    } else {
        ctls.push_back({ControlKind::PushButton, kIdOk, "确定", w / 2 - 40, by, 80, 26, kStyleDefault | kStyleCancel});
    }
    DialogTemplate t{0, caption.c_str(), w, h, d.codePage, ctls};
    // The template texts are UTF-8; the box keeps them as given.
    Rect owner = d.owner.kind == MsgBoxOwner::Dialog ? GetDialogRect(d.owner.dialog) : Rect{0, 0, m_clientW, m_clientH};
    int answer = RunModalDialog(t, [&, owner, w, h](DialogHandle dlg, const Message& m) -> intptr_t {
        if (m.kind == MsgKind::InitDialog) {
            if (d.icon != MsgBoxIcon::None) SetPictureImage(dlg, kIconId, IconImage(d.icon));
            int x = owner.left + (owner.Width() - w) / 2;
            int y = owner.top + (owner.Height() - h - kCaptionHeight) / 2;
            MoveDialog(dlg, std::max(0, x), std::max(0, y));
            return 1;
        }
        if (m.kind == MsgKind::Command) {
            EndDialog(dlg, int(LoWord(m.wParam)));
            return 1;
        }
        if (m.kind == MsgKind::Close) {
            EndDialog(dlg, yn ? kIdNo : kIdOk);
            return 1;
        }
        return 0;
    });
    if (answer < 0) return yn ? kIdNo : kIdOk;
    return answer;
}

}  // namespace

std::unique_ptr<BackendImpl> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace platform::ui::detail
