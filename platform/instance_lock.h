// The single-instance guard shared by both programs: flock on a lock file in a folder
// that only this user can enter ($XDG_RUNTIME_DIR when it is private, otherwise
// /tmp/krsystem-<uid>, made mode 0700), so no other local user can take it and keep
// the games from starting. Atomic, and freed by the kernel when the holder dies,
// however it dies; programs the holder starts do not inherit it.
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
    // process holds it. When no private folder can be had, nothing can guard the game:
    // it returns true without holding anything (Held() stays false).
    bool Acquire(const std::string& name = "KRSYSTEM");
    void Release();
    bool Held() const { return m_fd >= 0; }

    // The folder the lock files live in ("" when none is private to this user).
    static std::string Folder();

    // Tests: a prefix put in front of every lock name, so test runs don't meet a running
    // game; and the folder that holds the fallback folder instead of /tmp.
    static void SetNamePrefix(const std::string& prefix);
    static void SetFallbackBase(const std::string& base);

private:
    int m_fd = -1;
};

}  // namespace platform
