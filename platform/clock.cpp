#include "platform/clock.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

namespace platform {
namespace {

class RealClock final : public Clock {
public:
    uint32_t TickCount() override { return MonotonicMs(); }
    uint32_t MultimediaTime() override { return MonotonicMs(); }

    void Sleep(uint32_t ms) override {
        if (ms == 0) {
            // A zero sleep gives the rest of the time slice away, as the engine's loops expect.
            sched_yield();
            return;
        }
        timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }

    LocalTime Now() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm parts{};
        time_t secs = ts.tv_sec;
        localtime_r(&secs, &parts);
        LocalTime t;
        t.year = parts.tm_year + 1900;
        t.month = parts.tm_mon + 1;
        t.dayOfWeek = parts.tm_wday;
        t.day = parts.tm_mday;
        t.hour = parts.tm_hour;
        t.minute = parts.tm_min;
        t.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;  // a leap second is shown as :59
        t.milliseconds = static_cast<int>(ts.tv_nsec / 1000000L);
        return t;
    }

private:
    static uint32_t MonotonicMs() {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
        return static_cast<uint32_t>(ms);  // wraps like the 32-bit tick count
    }
};

// Never destroyed, so threads still running at exit can read the clock.
RealClock& Real() {
    static RealClock* real = new RealClock;
    return *real;
}

std::atomic<Clock*> g_installed{nullptr};

}  // namespace

Clock& GetClock() {
    Clock* c = g_installed.load(std::memory_order_acquire);
    return c ? *c : Real();
}

void SetClock(Clock* clock) { g_installed.store(clock, std::memory_order_release); }

}  // namespace platform
