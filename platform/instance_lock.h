// The single-instance guard shared by both programs: an abstract-namespace UNIX
// socket named from the lock name and the user id. Atomic, and freed by the
// kernel when the holder dies, however it dies.
#pragma once

#include <string>

namespace platform {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the lock (or already did); false when another
    // process holds it. When the system gives no socket at all, nothing can guard the
    // game: it returns true without holding anything (Held() stays false).
    bool Acquire(const std::string& name = "KRSYSTEM");
    void Release();
    bool Held() const { return m_fd >= 0; }

    // Tests: a prefix put in front of every lock name, so test runs don't meet a running game.
    static void SetNamePrefix(const std::string& prefix);

private:
    int m_fd = -1;
};

}  // namespace platform
