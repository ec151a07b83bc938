/*
 * Runs IPv4 TCP on non-blocking descriptors, so that connecting, sending and receiving can each be
 * held to a deadline and cancelled. A call is tried first, and only when it cannot finish at once
 * does WaitFor poll, in short steps, until the descriptor is ready, time runs out or the caller
 * cancels. Names go through Resolve, whose result in host byte order is what Connect takes. The
 * resolver, the forced faults and the startup flag are process-wide; the first two are copied
 * under one mutex before use, and the flag is atomic.
 */
#include "platform/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

namespace platform::net {

namespace {

std::atomic<bool> g_startupFails{false};
std::mutex g_mutex;
Resolver g_resolver;
Faults g_faults;

// Waits are cut into short steps so that cancellation is seen promptly.
constexpr int kStepMs = 50;

using Clock = std::chrono::steady_clock;

// Whole milliseconds, rounded down and never below 0; less than 1 ms left counts as time run out
// in WaitFor.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Waits for the events; 1 ready, 0 time ran out, -1 error or cancelled.
int WaitFor(int fd, short events, Clock::time_point deadline, const std::function<bool()>& cancelled) {
    for (;;) {
        if (cancelled && cancelled()) return -1;
        const int left = RemainingMs(deadline);
        if (left == 0) return 0;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, left < kStepMs ? left : kStepMs);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // Readiness includes errors and hang-ups, which poll reports unasked; the caller's next
        // socket call finds out which it is.
        if (n > 0) return 1;
    }
}

}  // namespace

bool Startup() { return !g_startupFails.load(); }
void Cleanup() {}
void SetStartupFails(bool fails) { g_startupFails = fails; }

void SetResolver(Resolver resolver) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_resolver = std::move(resolver);
}

void SetFaults(const Faults& faults) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_faults = faults;
}

std::optional<Ipv4> Resolve(const std::string& host) {
    if (host.empty()) return std::nullopt;
    in_addr numeric{};
    if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) return ntohl(numeric.s_addr);
    Resolver resolver;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Copied under the lock and called after it, so a slow resolver holds nobody up and may
        // itself call SetResolver.
        resolver = g_resolver;
    }
    if (resolver) return resolver(host);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // This lookup blocks; neither a timeout nor cancellation reaches it.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    std::optional<Ipv4> address;
    for (const addrinfo* a = found; a; a = a->ai_next)
        if (a->ai_family == AF_INET && a->ai_addr) {
            address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
            break;
        }
    freeaddrinfo(found);
    return address;
}

Socket Socket::Tcp() {
    Faults faults;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // A socket keeps the faults in force when it was made; later SetFaults calls do not reach
        // it.
        faults = g_faults;
    }
    if (faults.create) return Socket();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    Socket s(fd);
    s.m_faults = faults;
    return s;
}

Socket::~Socket() {
    if (m_fd >= 0) ::close(m_fd);
}

// The source gives up its descriptor, or both objects would close the same number.
Socket::Socket(Socket&& other) noexcept : m_fd(other.m_fd), m_faults(other.m_faults) { other.m_fd = -1; }

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = other.m_fd;
        m_faults = other.m_faults;
        other.m_fd = -1;
    }
    return *this;
}

bool Socket::Connect(Ipv4 address, uint16_t port, int timeoutMs, const std::function<bool()>& cancelled) {
    if (m_fd < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    int rc;
    do {
        rc = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) return true;
    if (errno != EINPROGRESS) return false;
    if (WaitFor(m_fd, POLLOUT, Clock::now() + std::chrono::milliseconds(timeoutMs), cancelled) != 1) return false;
    int error = 0;
    socklen_t len = sizeof error;
    // Writable only means the attempt has ended; SO_ERROR tells whether it succeeded.
    return getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
}

bool Socket::SendAll(const void* data, size_t size, int timeoutMs, const std::function<bool()>& cancelled) {
    if (m_fd < 0) return false;
    // One deadline for the whole buffer, not one per send. After a false return, part of the data
    // may already have gone out.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(m_fd, p, size, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitFor(m_fd, POLLOUT, deadline, cancelled) != 1) return false;
            continue;
        }
        return false;
    }
    return true;
}

long Socket::Receive(void* data, size_t size, int timeoutMs, const std::function<bool()>& cancelled) {
    if (m_fd < 0) return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Tried before any wait, so data already there is returned even with timeoutMs 0.
        const ssize_t n = ::recv(m_fd, data, size, 0);
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        const int ready = WaitFor(m_fd, POLLIN, deadline, cancelled);
        if (ready == 0) return -2;
        if (ready < 0) return -1;
    }
}

bool Socket::Shutdown() {
    if (m_fd < 0) return false;
    if (m_faults.shutdown) return false;
    return ::shutdown(m_fd, SHUT_RDWR) == 0;
}

bool Socket::Close() {
    if (m_fd < 0) return false;
    const int fd = m_fd;
    // Forgotten before closing, so that neither a second Close nor the destructor closes a number
    // the system may have reused. A forced fault changes only the result; the descriptor is really
    // closed.
    m_fd = -1;
    const bool faulted = m_faults.close;
    const int rc = ::close(fd);
    return !faulted && (rc == 0 || errno == EINTR);
}

}  // namespace platform::net
