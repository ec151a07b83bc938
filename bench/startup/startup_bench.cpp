// Start-up through the first present, in a fresh process, against a bare SDL program's
// steps (video, a window, the software renderer, one presented frame). Both are this
// executable started as a child of its own, so both load the same libraries and what
// differs is the work each start does. The game's child runs the extended edition's
// start-up in a sample game folder on SDL's dummy drivers and is timed until its
// start-up trace reports the first present; the bare child prints the same line after
// its present. The two are started in turn and
// compared by their medians.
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

[[noreturn]] void BareSdl() {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) std::_Exit(1);
    SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                       SDL_WINDOW_SHOWN);
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!ren) std::_Exit(1);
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

// The sample game folder, written once per run of the program and removed at its end.
const std::string& GameFolder() {
    static std::string root;
    static const std::string folder = [] {
        char tmpl[] = "/tmp/krs-startup-XXXXXX";
        if (!mkdtemp(tmpl)) return std::string();
        root = tmpl;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        });
        const std::string cmd = std::string(KRS_SAMPLE_BUILDER) + " " + root + " > /dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return std::string();
        return root + "/Selv_fun";
    }();
    return folder;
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

void StartupWindow(benchmark::State& state) {
    const std::string& folder = GameFolder();
    if (folder.empty()) {
        state.SkipWithError("no sample game folder");
        return;
    }
    std::vector<double> ours, ref;
    for (auto _ : state) {
        const double game = TimeChild("game", folder);
        const double bare = TimeChild("bare", folder);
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
BENCHMARK(StartupWindow)->Name("startup_window")->UseManualTime()->MinTime(1.0);

}  // namespace

void BenchChildMain(int argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], kChildFlag) != 0) return;
    if (std::strcmp(argv[2], "bare") == 0) BareSdl();
    // On the dummy driver the program would choose the headless window layer; the SDL
    // one is chosen here first, as the program's own start would with a display.
    if (!platform::ui::InitUi(platform::ui::Backend::Sdl)) std::_Exit(1);
    std::exit(KRExtendedMain());
}
