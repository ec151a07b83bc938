// The application window with the real menu, dialogs and menu bar, over a few plain
// screens in the flow's places, for driving with real X input. Writes to stdout:
//   READY <client origin x> <client origin y>   after the first frame
//   TASK <id>                                   each time a screen starts
//   KEY <vkey>                                  a key released in a screen
//   FULL <0|1> BAR <0|1> FASTTEXT <0|1>         after each menu refresh
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/config/titles.h"
#include "engine/data/GameData.h"
#include "engine/app/GameApp.h"
#include "engine/app/MenuResource.h"
#include "engine/core/TaskFactory.h"
#include "engine/app/TaskManager.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/GDIScreenManager.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ui/window.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/wave_writer.h"

namespace ui = platform::ui;

namespace {

// A screen in one colour with its name; the title starts the story on 'S', the load
// screen goes back to its opener on a right click.
class DemoScreen : public CKRTaskGroup {
public:
    DemoScreen(int32_t id, uint32_t rgb, const char* name) : m_id(id), m_rgb(rgb), m_name(name) {}
    void OnStart() override {
        CGDIGraphic g;
        g.Create(640, 480);
        g.Fill((m_rgb >> 16) & 255, (m_rgb >> 8) & 255, m_rgb & 255);
        const std::string text = platform::FromUtf8(m_name, platform::CodePage::CP936);
        g.TextOutSmooth(40, 40, text.c_str(), 32, 0xFFFFFF, 0);
        m_lpScreenManager->Draw(0, 0, &g, 0, 0, 639, 479);
        std::printf("TASK %d\n", m_id);
        std::fflush(stdout);
        if (m_id == KRT_LOGO) SendEvent(KRE_RESULT, 0, 0);
    }
    void OnKeyUp(KRWPARAM wParam, KRLPARAM) override {
        std::printf("KEY %u\n", static_cast<unsigned>(wParam));
        std::fflush(stdout);
        if (m_id == KRT_TITLE && wParam == 'S') SendEvent(KRE_RESULT, 16, 0);
    }
    void OnRButtonUp(KRWPARAM, int, int) override {
        if (m_id == KRT_LOAD || m_id == KRT_SAVE) SendEvent(KRE_RESULT, m_lpData->m_nLastSender, 0);
    }

private:
    int32_t m_id;
    uint32_t m_rgb;
    const char* m_name;
};

void Register(int32_t id, uint32_t rgb, const char* name) {
    GetTaskFactory().Register(krs::Game::Extended, id, [=](int32_t) { return new DemoScreen(id, rgb, name); });
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/krs-menudemo-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::filesystem::path dir = tmpl;
    std::filesystem::create_directories(dir / "Sound");
    std::filesystem::create_directories(dir / "Save2");
    krw::WriteBytes((dir / "Sound" / "none.wav").string(), krw::BuildPcmWave(1, 22050, std::vector<int16_t>(2205, 0)));
    std::filesystem::current_path(dir);

    krs::SetCurrentGame(krs::Game::Extended);
    if (!ui::InitUi()) return 1;
    std::printf("BACKEND %s\n", ui::IsHeadless() ? "headless" : "sdl");
    CGameData* data = GetGameData();
    data->Init();
    data->m_System.m_byFullScreen = 0;
    data->m_System.m_byStartWindowed = 0;
    Register(KRT_LOGO, 0x202020, "Logo");
    Register(KRT_TITLE, 0x204080, "标题 Title");
    Register(KRT_STORY, 0x206030, "故事 Story");
    Register(KRT_LOAD, 0x803020, "载入 Load");
    Register(KRT_SAVE, 0x806020, "保存 Save");
    KRRegisterMenuResources();
    const std::string title(krs::titles::kExtended);
    data->m_hWnd = g_GameApp.Create(nullptr, 0, -1, -1, 640, 480, title.c_str(), nullptr);
    if (!data->m_hWnd) return 1;
    data->SetWindowInfo(data->m_hWnd, nullptr, 640, 480);
    // The loop, with the reports between passes.
    g_GameApp.OnInit();
    ui::Message msg;
    bool ready = false;
    int lastFull = -1, lastBar = -1, lastFast = -1;
    while (!g_GameApp.m_bQuit) {
        if (ui::PeekMessage(msg)) {
            ui::DispatchMessage(msg);
        } else {
            g_GameApp.OnIdle();
            if (g_GameApp.m_bQuit) break;
            if (!ready && g_GameApp.m_TaskManager.m_nIndex == KRT_TITLE) {
                const ui::Rect w = ui::GetWindowRect();
                std::printf("READY %d %d\n", w.left, w.top + ui::GetCaptionHeight() + ui::GetMenuHeight());
                ready = true;
            }
            const int full = data->m_System.m_byFullScreen, bar = g_GameApp.m_bMenuBarShown,
                      fast = data->m_System.m_byFastText;
            if (full != lastFull || bar != lastBar || fast != lastFast) {
                std::printf("FULL %d BAR %d FASTTEXT %d\n", full, bar, fast);
                lastFull = full, lastBar = bar, lastFast = fast;
            }
            std::fflush(stdout);
            platform::Sleep(5);
        }
    }
    std::printf("DESTROY\n");
    ui::ShutdownUi();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return 0;
}
