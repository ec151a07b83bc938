// Sends the best free-game score to the ranking server: one HTTP/1.0 GET on a sender
// thread of its own, the answer read from the "RETURN=" value of the reply. The
// server is outside the game and may be broken or hostile: every wait has a deadline,
// the reply is capped, the identifier it hands out is kept only as a plain token, and
// what the client sends can never be rewritten by it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "engine/config/ranking.h"

// Outcomes of a request.
enum : int32_t {
    KRRANK_SENT = 0,
    KRRANK_INVALID = -1,     // the server refused the data
    KRRANK_DUPLICATE = -2,   // the user name is registered already
    KRRANK_OUTDATED = -3,    // the data format changed; also the value after a reset
    KRRANK_NO_SOCKET = 1,
    KRRANK_NO_HOST = 2,
    KRRANK_NO_CONNECT = 3,
    KRRANK_BAD_REPLY = 4,
    KRRANK_NO_SHUTDOWN = 5,
    KRRANK_NO_CLOSE = 6,
};

// The longest identifier kept (the game data's field holds one more byte).
constexpr size_t kRankIdMax = 191;
// The reply bytes searched for the answer.
constexpr size_t kReplyKept = 4095;

// A field value for the query: space as "%20", the bytes with a meaning in a query and
// control bytes as "%XX"; every other byte, two-byte characters included, as it is.
std::string KRRankingEscape(std::string_view text);
// "host/path?name=..&mail=..&ver=1&id=..&point=p0-p1-p2-p3-p4"; the stored identifier
// "NO-RESIST" goes out as 0, a negative score as 0.
std::string KRRankingRequestAddress(std::string_view serverAddress, std::string_view name, std::string_view mail,
                                    std::string_view id, int32_t score);
// Host up to the first '/', the rest from it as the path ("/" when empty).
void KRRankingSplit(std::string_view request, std::string& host, std::string& path);
std::string KRRankingHttpRequest(std::string_view path, std::string_view host, uint16_t port);

// Keeps the first kReplyKept bytes of a reply of any length.
class CReplyAccumulator {
public:
    void Add(const char* data, size_t size);
    std::string_view Kept() const { return m_kept; }
    uint64_t Total() const { return m_total; }

private:
    std::string m_kept;
    uint64_t m_total = 0;
};

struct KRRANKREPLY {
    int32_t status;
    std::string id;  // for KRRANK_SENT
};
KRRANKREPLY KRRankingParseReply(std::string_view reply);

struct KRRANKTIMEOUTS {
    int connectMs = 10000;
    int idleMs = 15000;     // no byte in this long ends sending or receiving
    int totalMs = 30000;    // the whole request
    uint64_t byteCap = 1u << 20;
};

class CRankingClient {
public:
    ~CRankingClient();

    // A new ranking screen's reset: forgets a finished result that was reported, but
    // leaves a request that still runs, or a result nobody has polled, alone.
    void Reset();
    // Starts a request in a sender thread; false (and a warning) when the thread cannot
    // start, false without one while a request is still alive.
    bool Start(const std::string& request, uint16_t port = krs::ranking::kServerPort,
               const KRRANKTIMEOUTS& timeouts = {});
    // A request was started and its result has not been cleared yet.
    bool IsRunning() const { return m_state != nullptr; }
    // The thread has finished: its status and identifier are complete.
    bool IsDone() const { return m_state && m_state->done.load(std::memory_order_acquire); }
    int32_t Status() const { return IsDone() ? m_state->status : KRRANK_OUTDATED; }
    const std::string& ReturnedId() const;
    // After the result has been reported: not running, not done, status 0.
    void Clear();
    // Ends a live request: cancels it and waits up to `ms` for its thread.
    void Shutdown(int ms = 1000);

    // Tests: the next thread start fails.
    static void SetThreadStartFails(bool fails);

private:
    struct State {
        std::string request;
        uint16_t port = 0;
        KRRANKTIMEOUTS timeouts;
        std::atomic<bool> cancel{false};
        std::atomic<bool> done{false};
        int32_t status = KRRANK_OUTDATED;
        std::string id;
    };
    static void _Send(const std::shared_ptr<State>& state);
    void _Join(int ms);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

// The program's one client.
CRankingClient& GetRankingClient();
