/*
 * Plays a server's side of a few TCP connections from prepared scripts. The constructor binds a
 * free port and starts one thread, which accepts connections one at a time, records what each
 * client sent and then sends the scripted chunks. The waits check a shared stop flag and a
 * deadline, so the destructor can raise the flag and join within a short time. The recorded
 * requests are shared with the test's thread and guarded by a mutex.
 */
#include "tests/common/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace testnet {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kConnectionLifeMs = 5000;
constexpr size_t kRequestCap = 16 * 1024;

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(std::vector<Script> scripts, const char* address, int maxConnections,
                                       int lifeMs)
    : m_scripts(std::move(scripts)), m_maxConnections(maxConnections), m_lifeMs(lifeMs) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = 0;
    if (inet_pton(AF_INET, address, &at.sin_addr) != 1 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(fd, 4) != 0) {
        ::close(fd);
        return;
    }
    // Port 0 let the system pick a free port, so the real number has to be read back.
    socklen_t len = sizeof at;
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len);
    m_port = ntohs(at.sin_port);
    m_listen = fd;
    // Started last, since the thread uses the listening socket at once. After an early return
    // there is no thread, and m_listen stays -1.
    m_thread = std::thread([this] { _Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    m_stop = true;
    // Join before closing: the thread may still be polling the listening socket.
    if (m_thread.joinable()) m_thread.join();
    if (m_listen >= 0) ::close(m_listen);
}

std::vector<std::string> LoopbackHttpServer::Requests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

uint16_t LoopbackHttpServer::RefusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t len = sizeof at;
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len);
    ::close(fd);
    return ntohs(at.sin_port);
}

bool LoopbackHttpServer::_Stopping() const { return m_stop.load(); }

void LoopbackHttpServer::_Run() {
    const auto end = Clock::now() + std::chrono::milliseconds(m_lifeMs);
    while (!_Stopping() && Clock::now() < end && m_connections < m_maxConnections) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int index = m_connections++;
        // With two scripts, connections 0, 1, 2 get scripts 0, 1, 1. With none, a default script
        // reads the request and closes without an answer.
        const Script& script = m_scripts.empty() ? Script{} : m_scripts[std::min<size_t>(index, m_scripts.size() - 1)];
        _Serve(fd, script);
    }
}

void LoopbackHttpServer::_Serve(int fd, const Script& script) {
    const auto end = Clock::now() + std::chrono::milliseconds(kConnectionLifeMs);
    auto wait = [&](int ms) {
        // No wait outlasts the connection's 5000 ms. Once that time is used up, waits return at
        // once and the chunks still left go out without delay.
        const auto until = std::min(end, Clock::now() + std::chrono::milliseconds(ms));
        while (!_Stopping() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    if (script.end == Script::End::CloseAtOnce) {
        ::close(fd);
        return;
    }
    if (script.end == Script::End::NeverRead) {
        wait(kConnectionLifeMs);
        ::close(fd);
        return;
    }
    std::string request;
    char buf[1024];
    // Reading stops at the blank line that ends the headers, so a body is recorded only as far as
    // it arrived along with them.
    while (!_Stopping() && Clock::now() < end && request.size() < kRequestCap &&
           request.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, size_t(n));
    }
    {
        // Recorded before the first chunk is sent, so a client that has its answer will find its
        // request in the list. The entry is empty if the client sent nothing.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
    }
    for (const Chunk& c : script.chunks) {
        wait(c.delayMs);
        if (_Stopping()) break;
        ::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL);
    }
    if (script.end == Script::End::Reset) {
        // Lingering with a time of zero makes close drop the connection with RST instead of FIN.
        const linger reset{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    } else if (script.end == Script::End::Hold) {
        wait(script.holdMs);
    }
    ::close(fd);
}

}  // namespace testnet
