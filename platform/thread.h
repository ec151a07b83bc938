// Worker threads use std::thread and std::mutex directly; this adds the one thing
// they lack: a sleep that another thread can cut short.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class InterruptibleSleep {
public:
    // Sleeps up to `ms` milliseconds of real time; returns false when woken by Interrupt().
    bool SleepFor(uint32_t ms) {
        std::unique_lock<std::mutex> lock(m_mutex);
        bool woken = m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_interrupted; });
        if (woken) m_interrupted = false;
        return !woken;
    }
    void Interrupt() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_interrupted = true;
        }
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_interrupted = false;
};

// Names the calling thread for debuggers and `top -H` (first 15 bytes kept).
void SetCurrentThreadName(const char* name);

}  // namespace platform
