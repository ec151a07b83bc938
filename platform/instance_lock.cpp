/*
 * Guards against a second instance by binding a socket to a name that only one process can own at
 * a time. Acquire builds the name from the shared prefix, the lock name and the user id, and keeps
 * the descriptor in m_fd; Release closes it. The prefix must be set before Acquire to have any
 * effect.
 */
#include "platform/instance_lock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "platform/diag.h"

namespace platform {
namespace {

std::mutex g_prefixMutex;
std::string g_prefix;

std::string Prefix() {
    std::lock_guard<std::mutex> lock(g_prefixMutex);
    return g_prefix;
}

}  // namespace

void InstanceLock::SetNamePrefix(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(g_prefixMutex);
    g_prefix = prefix;
}

bool InstanceLock::Acquire(const std::string& name) {
    if (Held()) return true;

    // Abstract namespace: a leading NUL, no file on disk, gone with the last descriptor.
    std::string id = Prefix() + name + "-" + std::to_string(getuid());
    sockaddr_un addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    size_t len = std::min(id.size(), sizeof addr.sun_path - 1);
    std::memcpy(addr.sun_path + 1, id.data(), len);
    // The length ends at the last name byte, because in an abstract address trailing zeros would
    // count as part of the name.
    socklen_t addrLen = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + len);

    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        // Without a socket there is nothing to guard with; the game runs rather than refusing.
        TraceLog("InstanceLock::Acquire", "socket failed: %s", std::strerror(errno));
        return true;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), addrLen) != 0) {
        // Saved first, since close may overwrite errno.
        int err = errno;
        close(fd);
        if (err == EADDRINUSE) return false;
        TraceLog("InstanceLock::Acquire", "bind failed: %s", std::strerror(err));
        return true;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::Release() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

}  // namespace platform
