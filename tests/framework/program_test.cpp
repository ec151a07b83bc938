// The real programs, started as processes: the guard shared by both games, and the
// ends by SIGTERM. The window layer runs headless (SDL's dummy video driver).
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/framework/game_folder.h"

// POSIX leaves this declaration to the program. Start() copies the child's environment from it.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Gives each test two fresh game folders and a lock prefix, and keeps track of the processes it
// started. A pid stays in m_running until Wait() has collected it, so a failed assertion leaves
// the clean-up to TearDown().
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() overwrites the X characters in place, so the template has to be a writable
        // array.
        char tmpl[] = "/tmp/krs-program-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        m_ext = m_root / "ext";
        m_main = m_root / "main";
        fs::create_directories(m_ext);
        fs::create_directories(m_main);
        krtest::WriteExtendedFolder(m_ext);
        krtest::WriteMainFolder(m_main);
        // Both games started by one test get the same prefix and so compete for one guard. The pid
        // keeps another run of the tests out of that contest.
        m_prefix = "krs-program-test-" + std::to_string(getpid()) + "-";
    }
    void TearDown() override {
        // The processes are killed and collected before the folders go, so that none is still
        // writing there during the removal.
        for (pid_t pid : m_running) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(m_root);
    }

    pid_t Start(const char* program, const fs::path& dir) {
        // On a display (under Xvfb) the programs use their real window backend.
        const bool onDisplay = std::getenv("KRS_PROGRAM_ON_DISPLAY") != nullptr;
        std::vector<std::string> env;
        // The names are passed with their equals sign, so "DISPLAY=" matches neither a longer name
        // nor WAYLAND_DISPLAY, which is tested separately. substr() shortens itself on entries
        // shorter than the name.
        auto named = [](std::string_view e, std::string_view name) { return e.substr(0, name.size()) == name; };
        for (char** e = environ; *e; ++e) {
            if ((onDisplay || m_noDisplay) && named(*e, "SDL_VIDEODRIVER=")) continue;
            // A test without a display must not inherit one from the shell that runs it, nor a
            // setting that selects the headless layer.
            if (m_noDisplay && (named(*e, "DISPLAY=") || named(*e, "WAYLAND_DISPLAY=") || named(*e, "KRS_UI_HEADLESS=")))
                continue;
            env.emplace_back(*e);
        }
        env.push_back("KRS_LOCK_PREFIX=" + m_prefix);
        if (!onDisplay && !m_noDisplay) env.push_back("SDL_VIDEODRIVER=dummy");
        env.push_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> envp;
        // envp points into the strings of env, so env must be complete by here: a later push_back
        // could move the strings and leave these pointers dangling.
        for (auto& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The directory changes in the child only; the test process keeps its own. The path of the
        // error file is absolute, so this change doesn't affect where it is opened.
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        const std::string err = (m_root / "stderr.txt").string();
        // Each start empties the file, so Stderr() returns the output of the latest program and
        // nothing from an earlier one.
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char* argv[] = {const_cast<char*>(program), nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        m_running.push_back(pid);
        return pid;
    }
    // The exit code, or -1000 when the process did not end within the time.
    int Wait(pid_t pid, int seconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        // waitpid() returns 0 while the child runs. It is asked before the clock is, so a child
        // that has already ended is collected even with a limit of 0 seconds.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) return -1000;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Once collected, the pid may be given to an unrelated process, which TearDown() would
        // then kill. After a timeout the pid stays listed.
        std::erase(m_running, pid);
        // Death by a signal gets a range of its own: SIGTERM, number 15, gives -2015, which can't
        // be confused with an exit code of 0 to 255 or with the timeout.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2000 - WTERMSIG(status);
    }
    // Waits until the program has written its settings: it holds the guard by then.
    bool WaitForFile(const fs::path& file) {
        // 2000 rounds of 5 ms allow about ten seconds.
        for (int i = 0; i < 2000; ++i) {
            if (fs::exists(file)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::string Stderr() const {
        std::ifstream in(m_root / "stderr.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_root, m_ext, m_main;
    bool m_noDisplay = false;  // started with no display named at all
    std::string m_prefix;
    std::vector<pid_t> m_running;
};

}  // namespace

TEST_F(ProgramTest, SecondStartOfEitherGameIsRefusedAndTermEndsTheFirstWithZero) {
    struct Case {
        const char* first;
        fs::path firstDir;
        const char* firstFile;
        const char* second;
        fs::path secondDir;
    } cases[] = {
        {KRS_SELV_FUN, m_ext, "Save2/Selv_fun.sav", KRS_SELVANOR, m_main},
        {KRS_SELVANOR, m_main, "Save/Selvanor.sav", KRS_SELV_FUN, m_ext},
    };
    for (const auto& c : cases) {
        // A settings file from an earlier run would satisfy WaitForFile() before the new process
        // holds the guard.
        fs::remove_all(c.firstDir / "Save2");
        fs::remove_all(c.firstDir / "Save");
        const pid_t first = Start(c.first, c.firstDir);
        ASSERT_TRUE(WaitForFile(c.firstDir / c.firstFile)) << c.first;
        // A refused start ends with 0 like a normal one. Had the second program been let in, it
        // would keep running and Wait() would return -1000.
        EXPECT_EQ(Wait(Start(c.second, c.secondDir)), 0) << c.second << " refused";
        EXPECT_EQ(Wait(Start(c.first, c.firstDir)), 0) << c.first << " refused";
        // With a limit of 0 seconds this is just a quick look, and -1000 is the wanted answer:
        // still running.
        EXPECT_EQ(Wait(first, 0), -1000) << "the running game is not disturbed";
        ASSERT_EQ(kill(first, SIGTERM), 0);
        EXPECT_EQ(Wait(first), 0) << c.first;
    }
}

TEST_F(ProgramTest, TermEndsEitherGameWithZero) {
    for (const auto& [program, dir, file] : {std::tuple{KRS_SELV_FUN, m_ext, "Save2/Selv_fun.sav"},
                                             std::tuple{KRS_SELVANOR, m_main, "Save/Selvanor.sav"}}) {
        const pid_t pid = Start(program, dir);
        ASSERT_TRUE(WaitForFile(dir / file)) << program;
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        // 0 means the program turned the signal into an ordinary exit. The default action of
        // SIGTERM would show up as -2015.
        EXPECT_EQ(Wait(pid), 0) << program;
    }
}

TEST_F(ProgramTest, MissingArchiveEndsWithMinusOne) {
    fs::remove(m_ext / "Graphic2.arc");
    // An exit status keeps only the low eight bits, so -1 arrives as 255.
    EXPECT_EQ(Wait(Start(KRS_SELV_FUN, m_ext)), 255);
}

// With no display (a login over ssh) nothing may run invisibly: a start-up warning
// reaches standard error as one line with the program's name, and the program ends
// with -1: the system archive's warning in an empty folder, the window's on game data.
TEST_F(ProgramTest, WithNoDisplayTheWarningGoesToStandardErrorAndTheProgramEnds) {
    // Start() reads this flag while it builds the environment, so it has to be set first.
    m_noDisplay = true;
    const fs::path empty = m_root / "empty";
    fs::create_directories(empty);
    struct Case {
        fs::path dir;
        const char* line;
    } cases[] = {
        {empty, "Selv_fun: 找不到Selvanor的系统档案文件\n"},
        {m_ext, "Selv_fun: 应用程序初始化失败\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Wait(Start(KRS_SELV_FUN, c.dir)), 255) << c.dir;
        // Read after Wait(), when the program has finished writing. The line is searched for, not
        // compared with the whole text, so other output on standard error does no harm.
        const std::string err = Stderr();
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
    }
}
