// The program itself (start-up, window, menu, audio, archives and flow) on the game
// folder it is started in, with plain stand-ins for the screens that lead to the
// sequences, for watching a sequence and for driving it with real X input.
//
//   sequence_demo ext|main [SEQUENCE [items=N,N...|replay]]
//
// ext: the extended edition's flow. The stand-in title goes to the appreciation
// stand-in on A, which starts the opening on O; a right click there goes back to the
// title.
// main: the main game's flow. The stand-in title starts a new play on N (on a first
// play the route is the prologue 37); the stand-in story ends its scenario on E, and
// the end of a prologue starts the opening.
// An ending: the appreciation stand-in replays its scene (extended edition), or the
// story stand-in ends with its number (main game; items= sets those game flags first,
// so the ending shows them as new items).
// The extended edition's own endings: ft, szgood and sztrue end the stand-in story
// (a new play from the title, which sets game flag 150 + the ending's number and its
// ending bit), or with replay are replayed from the appreciation stand-in; nj ends
// the stand-in windowed story of the mini-game menu.
// With a SEQUENCE the stand-ins take that road by themselves, once.
//
// Writes to stdout:
//   READY <client origin x> <client origin y>   on the first frame of the first screen
//   TASK <id> <variant>                          each time a screen is made
//   ORIGIN <x> <y>                               the client origin when a screen starts
//   STEP <index> <ms since the song started>     each step a sequence reaches
//   END <task id>                                when a sequence sends its result
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/TaskManager.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "engine/graphics/GDIGraphic.h"
#include "engine/graphics/GDIScreenManager.h"
#include "games/extended/StartupSettings.h"
#include "games/main/MainFlow.h"
#include "games/main/StartupSettings.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ui/window.h"
#include "sequences/ExtEndings.h"
#include "sequences/Opening.h"
#include "sequences/PictureEndings.h"
#include "sequences/StaffRoll.h"

namespace ui = platform::ui;

namespace {

// How the extended flow reaches a sequence: replayed from the appreciation stand-in,
// at the end of the stand-in story, or at the end of the stand-in windowed story.
enum class Road { Appreciation, Story, WindowedStory };

// The sequences the demo can start, and how the extended flow reaches each.
struct DemoSequence {
    const char* name;
    int32_t nAppreCode;   // extended edition: what the appreciation stand-in posts for it
    int32_t nStoryEnd[2]; // what the story stand-in posts (result, parameter); a parameter
                          // of -1 stands for the scenario it plays
    Road road = Road::Appreciation;  // extended edition
};
// An ending's replay code and story result by its number.
constexpr DemoSequence Ending(const char* name, int32_t n) { return {name, 870 + 10 * (n - 1), {3, n}}; }
// The extended edition's own: story ending e (replayed by its code), or the windowed
// story's ending e.
constexpr DemoSequence Own(const char* name, int32_t e, int32_t code) { return {name, code, {3, e}, Road::Story}; }
constexpr DemoSequence kSequences[] = {
    {"opening", 1100, {1, -1}},
    Ending("yuz3", KREND_YUZ3), Ending("yuz4", KREND_YUZ4), Ending("mid2", KREND_MID2), Ending("mid4", KREND_MID4),
    Ending("suz1", KREND_SUZ1), Ending("hag1", KREND_HAG1), Ending("hag2", KREND_HAG2),
    Ending("yuz1", KREND_YUZ1), Ending("yuz2", KREND_YUZ2), Ending("mid1", KREND_MID1), Ending("mid3", KREND_MID3),
    Ending("fut1", KREND_FUT1),
    Own("ft", 5, 1030), Own("szgood", 4, 1000), Own("sztrue", 3, 990),
    {"nj", 0, {3, 17}, Road::WindowedStory},
};
bool IsOwn(const DemoSequence& s) { return s.road != Road::Appreciation; }
std::vector<int> g_items;  // game flags the story stand-in sets before it ends
bool g_bReplay = false;    // an own ending replayed from the appreciation stand-in

const DemoSequence* g_lpTarget = nullptr;  // the road to take by itself, once

void Say(const char* fmt, long a, long b = -1) {
    if (b < 0)
        std::printf(fmt, a);
    else
        std::printf(fmt, a, b);
    std::fflush(stdout);
}

// The client area's origin on the screen (it moves when the screen mode changes).
void ReportOrigin(const char* what) {
    const ui::Rect w = ui::GetWindowRect();
    std::printf("%s %ld %ld\n", what, long(w.left), long(w.top + ui::GetCaptionHeight() + ui::GetMenuHeight()));
    std::fflush(stdout);
}

void ReportReady() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    ReportOrigin("READY");
}

// A screen in one colour with its name and its keys.
class StandIn : public CKRTaskGroup {
public:
    StandIn(int32_t id, uint32_t rgb, const char* text) : m_id(id), m_rgb(rgb), m_text(text) {}

    void OnStart() override {
        CKRTaskGroup::OnStart();
        ReportOrigin("ORIGIN");
        CGDIGraphic g;
        g.Create(m_nWidth, m_nHeight);
        g.Fill((m_rgb >> 16) & 255, (m_rgb >> 8) & 255, m_rgb & 255);
        const std::string text = platform::FromUtf8(m_text, platform::CodePage::CP936);
        g.TextOutSmooth(40, 40, text.c_str(), 24, 0xFFFFFF, 0);
        m_lpScreenManager->Draw(0, 0, &g, 0, 0, m_nWidth - 1, m_nHeight - 1);
    }
    void OnFrame() override {
        ReportReady();
        if (m_bPosted) return;
        if (m_id == KRT_LOGO) return Post(0, 0);  // the same id in both games
        if (krs::IsExtendedEdition()) {
            if (m_id == KRT_APPRE_STORY)  // the replayed scene ends with its scenario number
                return Post(0, Scenario());
            if (!g_lpTarget) return;
            const Road road = g_bReplay ? Road::Appreciation : g_lpTarget->road;
            if (m_id == KRT_TITLE)
                return Post(road == Road::Story ? 16 : road == Road::WindowedStory ? 20 : 11, 0);
            if (m_id == KRT_APPRE) Post(Take()->nAppreCode, 0);
            if (m_id == KRT_MINIGAME_MENU) Post(22, 0);
            if (m_id == KRT_STORY || m_id == KRT_MINIGAME_STORY) EndStory(*Take());
            return;
        }
        if (!g_lpTarget) return;
        if (m_id == KRM_TITLE) return Post(13, 0);
        if (m_id == KRM_STORY) EndStory(*Take());
    }
    void OnKeyUp(KRWPARAM key, KRLPARAM) override {
        if (m_bPosted) return;
        if (krs::IsExtendedEdition()) {
            if (m_id == KRT_TITLE && key == 'A') Post(11, 0);
            if (m_id == KRT_APPRE && key == 'O') Post(1100, 0);
            return;
        }
        if (m_id == KRM_TITLE && key == 'N') Post(13, 0);
        if (m_id == KRM_STORY && key == 'E') EndStory(kSequences[0]);
    }
    void OnRButtonUp(KRWPARAM, int, int) override {
        if (!m_bPosted && krs::IsExtendedEdition() && m_id == KRT_APPRE) Post(0, 0);
    }

private:
    void Post(int32_t r, int32_t p) {
        m_bPosted = true;
        SendEvent(KRE_RESULT, r, p);
    }
    int32_t Scenario() const { return m_lpData ? m_lpData->m_Play.m_Scene.m_wScenarioNo : 0; }
    void EndStory(const DemoSequence& s) {
        if (m_lpData) {
            for (int n : g_items) m_lpData->GamSetGameFlag(n);
            if (krs::IsExtendedEdition() && s.road == Road::Story) {
                m_lpData->GamSetGameFlag(150 + s.nStoryEnd[1]);
                m_lpData->GamSetEndingSeen(s.nStoryEnd[1]);
            }
        }
        Post(s.nStoryEnd[0], s.nStoryEnd[1] < 0 ? Scenario() : s.nStoryEnd[1]);
    }
    static const DemoSequence* Take() {
        const DemoSequence* target = g_lpTarget;
        g_lpTarget = nullptr;
        return target;
    }

    int32_t m_id;
    uint32_t m_rgb;
    const char* m_text;
    bool m_bPosted = false;
};

void RegisterStandIn(krs::Game game, int32_t id, uint32_t rgb, const char* text) {
    GetTaskFactory().Register(game, id, [=](int32_t) -> CKRTaskGroup* { return new StandIn(id, rgb, text); });
}

int Usage() {
    std::fprintf(stderr, "usage: sequence_demo ext|main [SEQUENCE [items=N,N...|replay]]\n  sequences:");
    for (const DemoSequence& s : kSequences) std::fprintf(stderr, " %s", s.name);
    std::fprintf(stderr, "\n  (ft, szgood, sztrue: the story or replay; nj: the windowed story; ext only)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) return Usage();
    if (argc == 4 && std::strcmp(argv[3], "replay") == 0) {
        g_bReplay = true;
    } else if (argc == 4) {
        if (std::strncmp(argv[3], "items=", 6) != 0) return Usage();
        for (const char* p = argv[3] + 6; *p;) {
            char* end = nullptr;
            const long n = std::strtol(p, &end, 10);
            if (end == p || n < 1 || n > 10) return Usage();
            g_items.push_back(int(n));
            p = *end == ',' ? end + 1 : end;
        }
    }
    const bool extended = std::strcmp(argv[1], "ext") == 0;
    if (!extended && std::strcmp(argv[1], "main") != 0) return Usage();
    const DemoSequence* chosen = argc >= 3 ? nullptr : &kSequences[0];
    for (const DemoSequence& s : kSequences)
        if (argc >= 3 && std::strcmp(argv[2], s.name) == 0) chosen = &s;
    if (!chosen) return Usage();
    // The extended edition's own endings are not in the main game; nj is never replayed.
    if (IsOwn(*chosen) && (!extended || (g_bReplay && chosen->road != Road::Story))) return Usage();
    if (g_bReplay && !IsOwn(*chosen)) return Usage();

    COp::Register();
    CStaffRoll::Register();
    CPictureEnding::Register();
    CExtEnding::Register();
    if (argc >= 3) g_lpTarget = chosen;
    if (extended) {
        const krs::Game g = krs::Game::Extended;
        RegisterStandIn(g, KRT_LOGO, 0x202020, "Logo (stand-in)");
        RegisterStandIn(g, KRT_TITLE, 0x204080, "标题 Title (stand-in): A = appreciation");
        RegisterStandIn(g, KRT_APPRE, 0x603080, "鉴赏 Appreciation (stand-in): O = opening");
        RegisterStandIn(g, KRT_APPRE_STORY, 0x206030, "Replayed scene (stand-in)");
        RegisterStandIn(g, KRT_STORY, 0x206030, "故事 Story (stand-in)");
        RegisterStandIn(g, KRT_MINIGAME_MENU, 0x806020, "Mini-game menu (stand-in)");
        RegisterStandIn(g, KRT_MINIGAME_STORY, 0x208060, "Windowed story (stand-in)");
    } else {
        const krs::Game g = krs::Game::Main;
        KRInstallMainFlow();
        RegisterStandIn(g, KRM_LOGO, 0x202020, "Logo (stand-in)");
        RegisterStandIn(g, KRM_TITLE, 0x204080, "标题 Title (stand-in): N = new play");
        RegisterStandIn(g, KRM_STORY, 0x206030, "故事 Story (stand-in): E = end of the scenario");
    }
    GetTaskFactory().SetObserver([](int32_t id, int32_t variant, CKRTaskGroup*) {
        Say("TASK %ld %ld\n", long(id), long(variant));
    });
    CStepSequence::SetObserver([](const CStepSequence& seq, int32_t step, bool result) {
        ReportReady();
        if (result)
            Say("END %ld\n", long(seq.m_nIndex));
        else
            Say("STEP %ld %ld\n", long(step), long(int32_t(platform::TimeGetTime() - seq.m_dwMusicStart)));
    });
    return KRWinMain(extended ? KRExtendedStartup() : KRMainStartup(), nullptr, 0);
}
