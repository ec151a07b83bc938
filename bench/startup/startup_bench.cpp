// Start-up through the first present, in a fresh process, against a bare SDL program's
// steps (video, a window, the software renderer, one presented frame). Both are this
// executable started as a child of its own, so both load the same libraries and what
// differs is the work each start does. The game's child runs the extended edition's
// start-up in a sample game folder on SDL's dummy drivers and is timed until its
// start-up trace reports the first present; the bare child prints the same line after
// its present. The two are started in turn and compared by their medians.
// Two kinds: a windowed start (the settings say so) against a bare 640x480 window, and
// a first start, which goes to full screen, against a bare window covering the display.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/window.h"

extern char** environ;

// The extended edition's main(), built into this program under this name.
int KRExtendedMain();

namespace {

constexpr char kChildFlag[] = "--startup-child";
constexpr char kShown[] = "startup presented";

[[noreturn]] void BareSdl(bool fullScreen) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) std::_Exit(1);
    SDL_Rect d{0, 0, 640, 480};
    if (fullScreen && SDL_GetDisplayBounds(0, &d) != 0) std::_Exit(1);
    SDL_Window* win = fullScreen ? SDL_CreateWindow("bare", d.x, d.y, d.w, d.h, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS)
                                 : SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                                    SDL_WINDOW_SHOWN);
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!ren) std::_Exit(1);
    if (fullScreen) SDL_RenderSetLogicalSize(ren, 640, 480);
    SDL_SetRenderDrawColor(ren, 255, 255, 255, 255);
    SDL_RenderClear(ren);
    SDL_RenderPresent(ren);
    std::fprintf(stderr, "%s\n", kShown);
    for (;;) pause();  // the parent ends it
}

std::string SelfPath() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

// The sample game folders, written once per run of the program and removed at its end:
// one as a first start finds it, one whose system file says windowed.
struct Folders {
    std::string firstStart, windowed;
};
const Folders& GameFolders() {
    static std::string root;
    static const Folders folders = []() -> Folders {
        char tmpl[] = "/tmp/krs-startup-XXXXXX";
        if (!mkdtemp(tmpl)) return {};
        root = tmpl;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        });
        const std::string cmd = std::string(KRS_SAMPLE_BUILDER) + " " + root + "/first > /dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return {};
        const std::string windowed = root + "/windowed";
        const std::string copy = "cp -r " + root + "/first " + windowed + " && mkdir -p " + windowed +
                                 "/Selv_fun/Save2 && " + KRS_KRDATA + " sysfile ext " + windowed +
                                 "/Selv_fun/Save2/Selv_fun.sav fullscreen=0 > /dev/null 2>&1";
        if (std::system(copy.c_str()) != 0) return {};
        return {root + "/first/Selv_fun", windowed + "/Selv_fun"};
    }();
    return folders;
}

// Starts this program as the child `role` in `cwd` and returns the milliseconds until it
// wrote the shown line, or a negative value when it ended without.
double TimeChild(const char* role, const std::string& cwd) {
    static const std::string self = SelfPath();
    static const std::string lockPrefix = "KRS_LOCK_PREFIX=krs-bench-" + std::to_string(getpid()) + "-";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const char* set : {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "KRS_STARTUP_TRACE=1"})
        env.emplace_back(set);
    env.push_back(lockPrefix);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string flag = kChildFlag, r = role;
    char* argv[] = {const_cast<char*>(self.c_str()), flag.data(), r.data(), nullptr};

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int err = posix_spawn(&pid, self.c_str(), &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    double ms = -1;
    if (err == 0) {
        std::string got;
        char buf[512];
        pollfd pfd{fds[0], POLLIN, 0};
        // A child that never shows its window is given up after ten seconds.
        for (ssize_t n; poll(&pfd, 1, 10000) > 0 && (n = read(fds[0], buf, sizeof buf)) > 0;) {
            got.append(buf, size_t(n));
            if (got.find(kShown) != std::string::npos) {
                ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                break;
            }
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(fds[0]);
    return ms;
}

void StartupWindow(benchmark::State& state, bool fullScreen) {
    const Folders& folders = GameFolders();
    const std::string& folder = fullScreen ? folders.firstStart : folders.windowed;
    if (folder.empty()) {
        state.SkipWithError("no sample game folder");
        return;
    }
    std::vector<double> ours, ref;
    for (auto _ : state) {
        const double game = TimeChild("game", folder);
        const double bare = TimeChild(fullScreen ? "bare-full" : "bare", folder);
        if (game < 0 || bare < 0) {
            state.SkipWithError(game < 0 ? "the game's start-up did not show its window" : "the bare SDL start failed");
            return;
        }
        ours.push_back(game);
        ref.push_back(bare);
        state.SetIterationTime(game / 1000.0);
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2] * 1e6;
    };
    state.counters["ours_median_ns"] = median(ours);
    state.counters["ref_median_ns"] = median(ref);
}
BENCHMARK_CAPTURE(StartupWindow, windowed, false)->Name("startup_window")->UseManualTime()->MinTime(1.0);
BENCHMARK_CAPTURE(StartupWindow, full, true)->Name("startup_window_full_screen")->UseManualTime()->MinTime(1.0);

}  // namespace

void BenchChildMain(int argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], kChildFlag) != 0) return;
    if (std::strcmp(argv[2], "bare") == 0) BareSdl(false);
    if (std::strcmp(argv[2], "bare-full") == 0) BareSdl(true);
    // On the dummy driver the program would choose the headless window layer; the SDL
    // one is chosen here first, as the program's own start would with a display.
    if (!platform::ui::InitUi(platform::ui::Backend::Sdl)) std::_Exit(1);
    std::exit(KRExtendedMain());
}
