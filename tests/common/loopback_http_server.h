// A scripted HTTP server on the loopback interface for the ranking client's tests:
// it records every request and answers each connection as its script says, within
// hard bounds on connections and lifetime so a broken test can never hang.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testnet {

struct Chunk {
    int delayMs;
    std::string bytes;
};

struct Script {
    enum class End {
        Close,        // FIN after the chunks
        Reset,        // RST after the chunks
        Hold,         // keep the connection open for holdMs, then close
        CloseAtOnce,  // close right after accepting, nothing read
        NeverRead,    // read nothing, send nothing, close only at the server's end
    };
    std::vector<Chunk> chunks;
    End end = End::Close;
    int holdMs = 0;
};

class LoopbackHttpServer {
public:
    // One script per connection in order (the last one repeats); binds `address`
    // (a loopback address) on a free port.
    explicit LoopbackHttpServer(std::vector<Script> scripts, const char* address = "127.0.0.1",
                                int maxConnections = 4, int lifeMs = 30000);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool Ok() const { return m_listen >= 0; }
    uint16_t Port() const { return m_port; }
    // Raw request bytes, one entry per connection that sent any.
    std::vector<std::string> Requests();
    int Connections() const { return m_connections; }

    // A port nothing listens on (bound, then closed).
    static uint16_t RefusedPort();

private:
    void _Run();
    void _Serve(int fd, const Script& script);
    bool _Stopping() const;

    std::vector<Script> m_scripts;
    int m_listen = -1;
    uint16_t m_port = 0;
    int m_maxConnections;
    int m_lifeMs;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

}  // namespace testnet
