#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace {

// Each test gets its own lock names, so parallel test runs and a running game never meet.
class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::InstanceLock::SetNamePrefix("krs-test-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-");
    }
    void TearDown() override {
        for (pid_t pid : m_started) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        platform::InstanceLock::SetNamePrefix("");
        prctl(PR_SET_CHILD_SUBREAPER, 0);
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
};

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

}  // namespace
