// IPv4 TCP for the ranking client: name resolution through the system resolver (a
// numeric address is used as it is), and a socket owned by one object that connects,
// sends and receives against deadlines and never raises SIGPIPE. The only code that
// includes socket headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform::net {

// The network library's start and end (nothing to do on this system; a test can make
// the start fail).
bool Startup();
void Cleanup();
void SetStartupFails(bool fails);

// An IPv4 address in host byte order.
using Ipv4 = uint32_t;

// A dotted address as it is, any other name through the system resolver (first IPv4
// address); nullopt when there is none.
std::optional<Ipv4> Resolve(const std::string& host);
// Replaces the system resolver for names (not for dotted addresses); nullptr restores it.
using Resolver = std::function<std::optional<Ipv4>(const std::string& host)>;
void SetResolver(Resolver resolver);

// Failures a test can force on the next sockets made.
struct Faults {
    bool create = false;    // making the socket fails
    bool shutdown = false;  // shutting it down fails
    bool close = false;     // closing it fails
};
void SetFaults(const Faults& faults);

class Socket {
public:
    // A TCP socket; Valid() is false when it could not be made.
    static Socket Tcp();
    Socket() = default;
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool Valid() const { return m_fd >= 0; }
    // Connects within the time; false on refusal, time-out or cancellation.
    bool Connect(Ipv4 address, uint16_t port, int timeoutMs, const std::function<bool()>& cancelled = {});
    // Sends everything unless an error, the deadline or cancellation comes first.
    bool SendAll(const void* data, size_t size, int timeoutMs, const std::function<bool()>& cancelled = {});
    // One receive of up to `size` bytes, waiting at most timeoutMs: > 0 bytes, 0 when the
    // peer closed, -1 on an error or cancellation, -2 when the time ran out.
    long Receive(void* data, size_t size, int timeoutMs, const std::function<bool()>& cancelled = {});
    // Shuts both directions down / closes; false when the system refused.
    bool Shutdown();
    bool Close();

private:
    explicit Socket(int fd) : m_fd(fd) {}
    int m_fd = -1;
    Faults m_faults;
};

}  // namespace platform::net
