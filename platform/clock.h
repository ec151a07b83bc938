// One injectable clock for the whole program: the millisecond tick count, the
// multimedia timer, sleeping and local time. Tests install a FakeClock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform {

struct LocalTime {
    int year = 0;         // e.g. 2002
    int month = 0;        // 1..12
    int dayOfWeek = 0;    // 0 = Sunday
    int day = 0;          // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since boot; wraps after 2^32 ms.
    virtual uint32_t TickCount() = 0;
    // The multimedia timer's clock (same unit and wrap as TickCount).
    virtual uint32_t MultimediaTime() = 0;
    virtual void Sleep(uint32_t ms) = 0;
    virtual LocalTime Now() = 0;
};

// The clock in force; the real one unless a test installed another.
Clock& GetClock();
// Installs a clock (nullptr restores the real one). The caller keeps ownership.
void SetClock(Clock* clock);

inline uint32_t GetTickCount() { return GetClock().TickCount(); }
inline uint32_t TimeGetTime() { return GetClock().MultimediaTime(); }
inline void Sleep(uint32_t ms) { GetClock().Sleep(ms); }
inline LocalTime GetLocalTime() { return GetClock().Now(); }

// True when `now` has reached `target`, correct across the 32-bit wrap
// (as long as the two are less than 2^31 ms apart).
inline bool TickReached(uint32_t now, uint32_t target) { return static_cast<int32_t>(now - target) >= 0; }
// Milliseconds from `from` to `to`, correct across the wrap.
inline uint32_t TickElapsed(uint32_t from, uint32_t to) { return to - from; }

// A clock that moves only when told to, or when something sleeps on it.
// Safe to read from several threads.
class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t startTick = 1000) : m_tick(startTick) {}
    uint32_t TickCount() override { return m_tick.load(); }
    uint32_t MultimediaTime() override { return m_tick.load(); }
    void Sleep(uint32_t ms) override { Advance(ms); }
    LocalTime Now() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_local;
    }
    void Advance(uint32_t ms) { m_tick.fetch_add(ms); }
    void SetTick(uint32_t tick) { m_tick.store(tick); }
    void SetLocalTime(const LocalTime& t) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_local = t;
    }

private:
    std::atomic<uint32_t> m_tick;
    std::mutex m_mutex;
    LocalTime m_local{2002, 3, 4, 14, 12, 30, 0, 0};  // Thursday 14 March 2002
};

// Installs a clock for the lifetime of a scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) { SetClock(&clock); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace platform
