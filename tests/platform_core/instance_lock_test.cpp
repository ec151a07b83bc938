#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// Each test gets its own lock names, so parallel test runs and a running game never meet.
class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::InstanceLock::SetNamePrefix("krs-test-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-");
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) m_runtime = runtime, m_hadRuntime = true;
        char tmpl[] = "/tmp/krs-lock-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_base = tmpl;
        chmod(m_base.c_str(), 01777);  // like /tmp: anyone may make a folder in it
    }
    void TearDown() override {
        for (pid_t pid : m_started) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        platform::InstanceLock::SetNamePrefix("");
        platform::InstanceLock::SetFallbackBase("");
        if (m_hadRuntime) setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        std::error_code ec;
        std::filesystem::remove_all(m_base, ec);
    }
    // Lock files in folders of this test's own: the fallback under m_base.
    void UseTestFolders(const char* runtime = nullptr) {
        if (runtime) setenv("XDG_RUNTIME_DIR", runtime, 1);
        else unsetenv("XDG_RUNTIME_DIR");
        platform::InstanceLock::SetFallbackBase(m_base);
    }
    std::string Fallback() const { return m_base + "/krsystem-" + std::to_string(geteuid()); }
    static unsigned Mode(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFu;
    }

    // Runs `body` in a child process; its result is the child's exit code.
    static int InChild(const std::function<int()>& body) {
        pid_t pid = fork();
        if (pid == 0) _exit(body());
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    static int ChildTries(const std::string& name) {
        return InChild([&] {
            platform::InstanceLock lock;
            return lock.Acquire(name) ? 0 : 1;
        });
    }

    std::vector<pid_t> m_started;  // killed at the end whatever happens
    std::string m_base;
    std::string m_runtime;
    bool m_hadRuntime = false;
};

constexpr uid_t kNobody = 65534;

TEST_F(InstanceLockTest, RefusesASecondProcessUntilReleased) {
    platform::InstanceLock lock;
    ASSERT_TRUE(lock.Acquire());
    EXPECT_TRUE(lock.Held());
    EXPECT_EQ(ChildTries("KRSYSTEM"), 1);
    EXPECT_EQ(ChildTries("OTHER"), 0);  // another name is another lock
    lock.Release();
    EXPECT_FALSE(lock.Held());
    EXPECT_EQ(ChildTries("KRSYSTEM"), 0);
}

TEST_F(InstanceLockTest, RefusedInTheSameProcessToo) {
    platform::InstanceLock first, second;
    ASSERT_TRUE(first.Acquire());
    EXPECT_FALSE(second.Acquire());
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(first.Acquire());  // a holder asking again keeps it
    first.Release();
    EXPECT_TRUE(second.Acquire());
}

TEST_F(InstanceLockTest, KilledHolderFreesTheLockEvenWithAProgramItStarted) {
    // The helper outlives its parent; adopting it lets this test reap it.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        close(ready[0]);
        platform::InstanceLock lock;
        if (!lock.Acquire()) _exit(1);
        // A program started by the holder must not inherit the lock. The pipe's
        // close-on-exec end tells when the helper has become that program.
        int execd[2];
        if (pipe2(execd, O_CLOEXEC) != 0) _exit(1);
        pid_t helper = fork();
        if (helper == 0) {
            execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(execd[1]);
        char c;
        while (read(execd[0], &c, 1) < 0 && errno == EINTR) {
        }
        if (write(ready[1], &helper, sizeof helper) != sizeof helper) _exit(1);
        for (;;) pause();
    }
    m_started.push_back(holder);
    close(ready[1]);
    pid_t helper = -1;
    ASSERT_EQ(read(ready[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
    close(ready[0]);
    ASSERT_GT(helper, 0);
    m_started.push_back(helper);

    platform::InstanceLock lock;
    EXPECT_FALSE(lock.Acquire());

    ASSERT_EQ(kill(holder, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    m_started.erase(m_started.begin());
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(kill(helper, 0), 0);  // the helper still runs...
    EXPECT_TRUE(lock.Acquire());    // ...and the lock is free anyway
}

// Where the lock file goes: the runtime folder only when it is this user's alone, else
// the fallback, made private; never a folder that someone else could have prepared.
TEST_F(InstanceLockTest, LockFolderIsPrivateToTheUser) {
    const std::string runtime = m_base + "/runtime";
    const struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* xdg;  // nullptr: unset
        bool fallback;    // expected: the fallback folder, else the runtime folder
    } cases[] = {
        {"no runtime folder: the fallback is made", [] {}, nullptr, true},
        {"a private runtime folder", [&] { mkdir(runtime.c_str(), 0700); }, "RUNTIME", false},
        {"a runtime folder others may enter", [&] { mkdir(runtime.c_str(), 0700), chmod(runtime.c_str(), 0755); },
         "RUNTIME", true},
        {"a relative runtime folder", [] {}, "relative/run", true},
        {"a fallback of ours left too open is closed up",
         [&] { mkdir(Fallback().c_str(), 0700), chmod(Fallback().c_str(), 0777); }, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        std::filesystem::remove_all(runtime, ec);
        std::filesystem::remove_all(Fallback(), ec);
        c.arrange();
        UseTestFolders(c.xdg && std::string(c.xdg) == "RUNTIME" ? runtime.c_str() : c.xdg);
        const std::string folder = c.fallback ? Fallback() : runtime;
        EXPECT_EQ(platform::InstanceLock::Folder(), folder);
        platform::InstanceLock lock;
        ASSERT_TRUE(lock.Acquire());
        EXPECT_TRUE(lock.Held());
        EXPECT_EQ(Mode(folder), 0700u);
        const std::string file = folder + "/krs-test-" + std::to_string(getpid()) + "-LockFolderIsPrivateToTheUser-KRSYSTEM.lock";
        EXPECT_EQ(Mode(file), 0600u);
        EXPECT_EQ(ChildTries("KRSYSTEM"), 1);  // and it is a lock
    }

    // A link in place of the fallback (to a private folder, even) is not followed: no
    // guard at all rather than a lock in a place someone else chose.
    std::error_code ec;
    std::filesystem::remove_all(Fallback(), ec);
    const std::string elsewhere = m_base + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), Fallback().c_str()), 0);
    UseTestFolders();
    EXPECT_EQ(platform::InstanceLock::Folder(), "");
    platform::InstanceLock lock;
    EXPECT_TRUE(lock.Acquire());
    EXPECT_FALSE(lock.Held());
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

// Another local user can neither hold this user's lock nor keep the game from starting
// by preparing its folder (needs root, to be that other user in a child).
TEST_F(InstanceLockTest, AnotherUserCannotStopTheGame) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    UseTestFolders();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        close(ready[0]);
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
        // The other user takes its own lock of the same name, and prepares the folder
        // this user's fallback would have, open to all.
        platform::InstanceLock lock;
        if (!lock.Acquire() || !lock.Held()) _exit(2);
        const std::string trap = m_base + "/krsystem-0";
        if (mkdir(trap.c_str(), 0777) != 0 || chmod(trap.c_str(), 0777) != 0) _exit(3);
        const char ok = 1;
        if (write(ready[1], &ok, 1) != 1) _exit(4);
        for (;;) pause();
    }
    m_started.push_back(other);
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1) << "the other user's child failed";
    close(ready[0]);

    platform::InstanceLock lock;
    EXPECT_TRUE(lock.Acquire());  // started, never refused
    EXPECT_FALSE(lock.Held());    // (no private folder of root's to guard with)
    EXPECT_TRUE(std::filesystem::is_empty(m_base + "/krsystem-0"));

    // With a private runtime folder of its own the game holds its lock as usual.
    const std::string runtime = m_base + "/root-runtime";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    UseTestFolders(runtime.c_str());
    platform::InstanceLock held;
    EXPECT_TRUE(held.Acquire());
    EXPECT_TRUE(held.Held());
}

}  // namespace
