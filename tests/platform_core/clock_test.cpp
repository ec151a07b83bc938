/*
 * Checks that 32-bit tick arithmetic survives the counter's wrap, and that the platform's time
 * calls follow whichever clock is installed. A ScopedClock installs a fake one for its lifetime,
 * and sleeping then moves the fake ticks forward by exactly the requested amount. The last test
 * runs on the real clock, so it checks only ranges and order.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, TickComparisonsHoldAcrossTheWrap) {
    struct Case {
        uint32_t now, target;
        bool reached;
    } cases[] = {
        {5, 0xFFFFFFF0u, true},            // now has wrapped past the target
        {0xFFFFFFF0u, 5, false},           // target is past the wrap, not yet reached
        {0x80000000u, 0x80000000u, true},  // equal counts as reached
        {0, 0xFFFFFFFFu, true},
        {0xFFFFFFFFu, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::TickReached(c.now, c.target), c.reached) << c.now << " " << c.target;
    // The earlier tick comes first here, unlike in TickReached; unsigned subtraction gives 0x10 -
    // 0xFFFFFFF0 = 0x20.
    EXPECT_EQ(platform::TickElapsed(0xFFFFFFF0u, 0x10u), 0x20u);
}

TEST(Clock, FakeClockDrivesWaitsAcrossTheWrap) {
    platform::FakeClock fake(0xFFFFFFF0u);
    platform::ScopedClock scope(fake);
    uint32_t due = platform::GetTickCount() + 0x20;  // wraps to 0x10
    platform::Sleep(0x10);
    EXPECT_EQ(platform::TimeGetTime(), 0u);
    EXPECT_FALSE(platform::TickReached(platform::GetTickCount(), due));
    platform::Sleep(0x10);
    EXPECT_TRUE(platform::TickReached(platform::GetTickCount(), due));

    // The third field is the day of the week, ahead of the day of the month.
    platform::LocalTime t{2003, 12, 3, 31, 23, 59, 58, 999};
    fake.SetLocalTime(t);
    EXPECT_EQ(platform::GetLocalTime().day, 31);
    EXPECT_EQ(platform::GetLocalTime().milliseconds, 999);
}

TEST(Clock, ScopeRestoresTheRealClock) {
    platform::Clock* real = &platform::GetClock();
    {
        // The fake is declared before the scope so that it is destroyed after it, once the real
        // clock is back.
        platform::FakeClock fake;
        platform::ScopedClock scope(fake);
        EXPECT_EQ(&platform::GetClock(), &fake);
    }
    EXPECT_EQ(&platform::GetClock(), real);

    uint32_t a = platform::GetTickCount();
    platform::Sleep(1);
    uint32_t b = platform::GetTickCount();
    EXPECT_TRUE(platform::TickReached(b, a));
    platform::LocalTime now = platform::GetLocalTime();
    EXPECT_GE(now.year, 2000);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.day >= 1 && now.day <= 31);
    EXPECT_TRUE(now.dayOfWeek >= 0 && now.dayOfWeek <= 6);
    EXPECT_TRUE(now.milliseconds >= 0 && now.milliseconds <= 999);
}

}  // namespace
