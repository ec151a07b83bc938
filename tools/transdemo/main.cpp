// Shows the transitions in the real window: a cross-fade, a wipe and a quake between
// two pictures drawn here. --shots DIR takes screenshots of the whole X screen
// (ImageMagick's import) at chosen steps; --check verifies each step against the
// window's own framebuffer and exits 0 when they match.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/FileCtrlArc.h"
#include "engine/graphics/GDIScreenManager.h"
#include "engine/graphics/GraphicLoader.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ui/window.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/wipemap_writer.h"

namespace {

// Old picture: blue field with a white grid. New picture: warm stripes with a dark disc.
void DrawOld(CGDIGraphic& g) {
    for (int y = 0; y < g.m_nHeight; ++y)
        for (int x = 0; x < g.m_nWidth; ++x) {
            const bool grid = (x % 80) < 4 || (y % 80) < 4;
            g.m_lpBits[y * g.m_nWidth + x] = grid ? 0xFFFFFF : uint32_t(0x1830A0 + y * 0x5F / 479);  // blue brightens downward
        }
}

void DrawNew(CGDIGraphic& g) {
    for (int y = 0; y < g.m_nHeight; ++y)
        for (int x = 0; x < g.m_nWidth; ++x) {
            const int dx = x - 320, dy = y - 240;
            const bool disc = dx * dx + dy * dy < 120 * 120;
            const bool stripe = ((x + y) / 40) % 2 == 0;
            g.m_lpBits[y * g.m_nWidth + x] = disc ? 0x202020 : stripe ? 0xF0C020 : 0xE04010;
        }
}

void Pump() {
    platform::ui::Message msg;
    while (platform::ui::PeekMessage(msg)) platform::ui::DispatchMessage(msg);
}

struct Run {
    int effect;
    const char* label;
    std::vector<int> shotSteps;  // step counts after which to take a screenshot
};

}  // namespace

int main(int argc, char** argv) {
    std::string shots;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--shots") && i + 1 < argc) shots = argv[++i];
        else if (!std::strcmp(argv[i], "--check")) check = true;
    }
    if (!platform::ui::InitUi(platform::ui::Backend::Sdl)) {
        std::fprintf(stderr, "transdemo: no display\n");
        return 1;
    }
    // A picture archive with two wipe maps, in a scratch folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "krs_transdemo";
    std::filesystem::create_directories(dir);
    krw::ArchiveWriter arc;
    arc.Add("map_01.map", krw::BuildWipeMap(640, 480, krw::MakeWipeThresholds(640, 480, 2)));
    arc.Add("map_02.map", krw::BuildWipeMap(640, 480, krw::MakeWipeThresholds(640, 480, 4)));
    if (!arc.WriteFile((dir / "graphic.arc").string()) || !platform::fs::SetCurrentDirectory(dir.string()) ||
        !GetGraphicLoader().Archive(0).SetArchive("Graphic")) {
        std::fprintf(stderr, "transdemo: cannot write the wipe maps\n");
        return 1;
    }

    platform::ui::WindowDesc desc;
    desc.title = "transdemo";
    if (!platform::ui::CreateMainWindow(desc, [](const platform::ui::Message& m) { return platform::ui::DefWindowProc(m); })) {
        std::fprintf(stderr, "transdemo: no window\n");
        return 1;
    }
    CGDIScreenManager* sm = GetScreenManager();
    if (!sm->Create(nullptr, nullptr, 640, 480)) return 1;
    platform::ui::ShowMainWindow();
    Pump();

    CGDIGraphic pictures[2];
    pictures[0].Create(640, 480);
    pictures[1].Create(640, 480);
    DrawOld(pictures[0]);
    DrawNew(pictures[1]);
    sm->Draw(0, 0, &pictures[0], 0, 0, 639, 479);
    sm->Present();
    Pump();

    const Run runs[] = {
        {4, "crossfade", {8, 16, 24}},  // 32-step cross-fade: a quarter, half, three quarters
        {12, "wipe-centre", {6, 12, 18}},
        {13, "wipe-blinds", {4, 8, 12}},
        {9, "quake", {5}},
    };
    int failures = 0, shotNo = 0;
    for (const Run& run : runs) {
        // Alternate the pictures so that every run has something to change.
        CGDIGraphic& next = pictures[(&run - runs + 1) % 2];
        sm->Draw(0, 0, &next, 0, 0, 639, 479);
        sm->StartEffect(run.effect);
        while (sm->m_nEffect != 0) {
            Pump();
            const int before = sm->m_nEffectCount;
            sm->RunEffect();
            if (sm->m_nEffectCount == before) {
                platform::Sleep(1);
                continue;
            }
            // The window must show exactly the front copy after every step.
            const uint32_t* fb = platform::ui::GetWindowFramebuffer();
            if (check && fb) {
                for (size_t i = 0; i < size_t(640) * 480; i += 997)
                    if ((fb[i] & 0xFFFFFF) != (sm->m_FrontCopy.m_lpBits[i] & 0xFFFFFF)) {
                        ++failures;
                        break;
                    }
            }
            for (int s : run.shotSteps)
                if (!shots.empty() && sm->m_nEffectCount == s) {
                    platform::Sleep(150);  // let the X server draw it
                    Pump();
                    char name[256];
                    std::snprintf(name, sizeof(name), "%s/%02d-%s-step%02d.png", shots.c_str(), ++shotNo, run.label, s);
                    const std::string cmd = std::string("import -window root '") + name + "'";
                    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "transdemo: screenshot failed: %s\n", name);
                    else std::printf("%s\n", name);
                }
        }
    }
    sm->Destroy();
    platform::ui::DestroyMainWindow();
    platform::ui::ShutdownUi();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (failures) std::fprintf(stderr, "transdemo: %d steps differed from the front copy\n", failures);
    return failures ? 2 : 0;
}
