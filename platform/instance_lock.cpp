#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/diag.h"

namespace platform {
namespace {

std::mutex g_mutex;
std::string g_prefix;
std::string g_fallbackBase = "/tmp";

std::string Prefix() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_prefix;
}

std::string FallbackBase() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_fallbackBase;
}

// A folder only this user can enter: ours, and no access for group or others.
bool Private(const struct stat& st) { return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0; }

// The fallback: made when missing; ours but too open is closed up. Anything else (a
// link, another user's folder) is not used.
bool PrepareFallback(const std::string& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 077) != 0 && (chmod(folder.c_str(), 0700) != 0 || lstat(folder.c_str(), &st) != 0))
        return false;
    return Private(st);
}

}  // namespace

void InstanceLock::SetNamePrefix(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_prefix = prefix;
}

void InstanceLock::SetFallbackBase(const std::string& base) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fallbackBase = base.empty() ? "/tmp" : base;
}

std::string InstanceLock::Folder() {
    // The session's runtime folder is the natural place, when it is what it should be.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        struct stat st;
        if (stat(runtime, &st) == 0 && Private(st)) return runtime;
    }
    const std::string folder = FallbackBase() + "/krsystem-" + std::to_string(geteuid());
    return PrepareFallback(folder) ? folder : std::string();
}

bool InstanceLock::Acquire(const std::string& name) {
    if (Held()) return true;
    const std::string folder = Folder();
    if (folder.empty()) {
        // No private folder: the game runs rather than let anyone else refuse it.
        TraceLog("InstanceLock::Acquire", "no private folder for the lock");
        return true;
    }
    std::string file = Prefix() + name;
    for (char& c : file)
        if (c == '/') c = '_';
    const std::string path = folder + "/" + file + ".lock";

    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        TraceLog("InstanceLock::Acquire", "open failed: %s", std::strerror(errno));
        return true;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        TraceLog("InstanceLock::Acquire", "not a lock file of ours: %s", path.c_str());
        return true;
    }
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        close(fd);
        if (err == EWOULDBLOCK) return false;
        TraceLog("InstanceLock::Acquire", "flock failed: %s", std::strerror(err));
        return true;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::Release() {
    if (m_fd >= 0) {
        close(m_fd);  // also lets go of the lock
        m_fd = -1;
    }
}

}  // namespace platform
