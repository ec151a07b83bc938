// Run under ThreadSanitizer as well: the clock switch, the fake clock, the
// per-thread code-page converters and the interruptible sleep.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/thread.h"

namespace {

// Runs the platform layer's shared state from several threads at once and then checks exact totals
// or results, so a lost update shows even without a race detector. The clock is global to the
// process, while the fakes, flags and counters are locals that the threads use by reference. Each
// test therefore joins its threads before it reads the result and before those locals go away.
TEST(Threads, ClockCanBeSwappedWhileOthersReadIt) {
    platform::FakeClock fake(0);
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            platform::SetCurrentThreadName("clock-reader");
            while (!stop.load()) (void)platform::GetTickCount();
        });
    // The readers never advance the clock, so 200 turns of one tick each must leave exactly 200.
    for (int i = 0; i < 200; ++i) {
        platform::SetClock(&fake);
        fake.Advance(1);
        platform::SetClock(nullptr);
    }
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(fake.TickCount(), 200u);
}

TEST(Threads, FakeClockCountsEverySleep) {
    // Starts 256 ticks below the 32-bit limit, so the total wraps: 4 threads times 1000 sleeps is
    // 4000, and the count ends at 4000 - 256 = 3744.
    platform::FakeClock fake(0xFFFFFF00u);
    platform::ScopedClock scope(fake);
    std::vector<std::thread> sleepers;
    for (int i = 0; i < 4; ++i)
        sleepers.emplace_back([] {
            for (int k = 0; k < 1000; ++k) platform::Sleep(1);
        });
    for (auto& t : sleepers) t.join();
    EXPECT_EQ(platform::GetTickCount(), 0xFFFFFF00u + 4000u);
}

TEST(Threads, CodePageConversionsRunConcurrently) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            for (int k = 0; k < 500; ++k) {
                // Mismatches are only counted here and asserted once, after the join.
                if (platform::FromUtf8("姓氏", platform::CodePage::CP936) != "\xD0\xD5\xCA\xCF") ++wrong;
                if (platform::ToUtf8("\x83\x53\x83\x56", platform::CodePage::CP932) != "ゴシ") ++wrong;
            }
        });
    for (auto& t : workers) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Threads, InterruptCutsASleepShort) {
    platform::InterruptibleSleep sleep;
    std::atomic<bool> result{true};
    std::thread sleeper([&] { result = sleep.SleepFor(60000); });
    sleep.Interrupt();  // before or during the wait: either way it ends now
    sleeper.join();
    EXPECT_FALSE(result.load());
    EXPECT_TRUE(sleep.SleepFor(1));  // the interrupt was used up
}

}  // namespace
