/*
 * Builds a score request, sends it as an HTTP GET on a sender thread and turns the reply into a
 * status and an identifier. CRankingClient::Start puts the request in a shared State, which _Send
 * works through: split, resolve, connect, send, receive, parse. The caller polls IsDone, reads
 * Status and ReturnedId, then calls Clear, without which the next Start is refused. The two
 * threads share only State: cancel goes one way, done comes back. m_state and m_thread have no
 * lock, so the client's methods belong on one thread.
 */
#include "minigame/RankingClient.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <system_error>

#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/net.h"

namespace {

// Process-wide and not reset by a failed start: each Start fails until SetThreadStartFails(false).
std::atomic<bool> g_threadStartFails{false};

// KRRankingEscape passes all of these bytes unchanged, so an identifier made of them goes into a
// later request as it was received.
bool IsTokenByte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_' ||
           c == '-';
}

}  // namespace

std::string KRRankingEscape(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Unsigned matters here: as a negative char, a byte from 0x80 up would pass the c < 0x20
        // test and give a negative index into kHex. The escaped bytes lie below 0x40 or are 0x7F,
        // which are never CP932 or CP936 trail bytes, so no two-byte character is broken up. '&'
        // (0x26) becomes "%26".
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            out += "%20";
        } else if (c == '%' || c == '&' || c == '=' || c == '+' || c == '?' || c == '#' || c < 0x20 || c == 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string KRRankingRequestAddress(std::string_view serverAddress, std::string_view name, std::string_view mail,
                                    std::string_view id, int32_t score) {
    // A corrupted, negative best score goes out as nothing scored.
    int64_t rest = score < 0 ? 0 : score;
    char point[80];
    // Five base-100 groups, lowest first, hold the ten digits of the largest int32_t. A score of
    // 1234567 gives 67, 45, 23, 1 and 0, each then multiplied by its own factor.
    int64_t group[5];
    for (int i = 0; i < 5; ++i) {
        group[i] = (rest % 100) * krs::ranking::kCheckFactors[i];
        rest /= 100;
    }
    std::snprintf(point, sizeof point, "%lld-%lld-%lld-%lld-%lld", static_cast<long long>(group[0]),
                  static_cast<long long>(group[1]), static_cast<long long>(group[2]), static_cast<long long>(group[3]),
                  static_cast<long long>(group[4]));
    std::string out(serverAddress);
    out += "?name=" + KRRankingEscape(name);
    out += "&mail=" + KRRankingEscape(mail);
    out += "&ver=" + std::to_string(krs::ranking::kProtocolVersion);
    out += "&id=" + KRRankingEscape(id == "NO-RESIST" ? std::string_view("0") : id);
    out += "&point=";
    out += point;
    return out;
}

void KRRankingSplit(std::string_view request, std::string& host, std::string& path) {
    // The first '/' of the whole request counts, and KRRankingEscape leaves '/' alone, so the
    // server address must bring its own '/' ahead of the query.
    const size_t slash = request.find('/');
    host = std::string(request.substr(0, slash));
    path = slash == std::string_view::npos ? std::string() : std::string(request.substr(slash));
    if (path.empty()) path = "/";
}

// The path is copied in raw, so its values must be escaped already: a space or line break would
// end the request line early.
std::string KRRankingHttpRequest(std::string_view path, std::string_view host, uint16_t port) {
    std::string out = "GET ";
    out += path;
    out += " HTTP/1.0\r\nHost: ";
    out += host;
    out += ":" + std::to_string(port) + "\r\nUser-Agent: ";
    out += krs::ranking::kUserAgent;
    out += "\r\n\r\n";
    return out;
}

void CReplyAccumulator::Add(const char* data, size_t size) {
    m_total += size;
    // With 4000 bytes kept, a piece of 1024 adds only 95, yet the total grows by the full 1024,
    // which is what the byte cap is checked against.
    if (m_kept.size() < kReplyKept) m_kept.append(data, std::min(size, kReplyKept - m_kept.size()));
}

KRRANKREPLY KRRankingParseReply(std::string_view reply) {
    static constexpr std::string_view kKey = "RETURN=";
    const size_t at = reply.find(kKey);  // by length: a NUL before it hides nothing
    if (at == std::string_view::npos) return {KRRANK_BAD_REPLY, {}};
    size_t p = at + kKey.size();
    while (p < reply.size() && (reply[p] == ' ' || reply[p] == '\t')) ++p;
    const size_t token = p;
    bool negative = false;
    if (p < reply.size() && (reply[p] == '+' || reply[p] == '-')) negative = reply[p++] == '-';
    const size_t digits = p;
    int64_t v = 0;
    for (; p < reply.size() && reply[p] >= '0' && reply[p] <= '9'; ++p)
        if (v <= INT32_MAX) v = v * 10 + (reply[p] - '0');  // saturates past the 32-bit range
    if (p == digits) return {KRRANK_BAD_REPLY, {}};
    if (negative) v = -v;
    // The loop stops adding digits once v exceeds INT32_MAX, so v stays far inside int64_t, and
    // the clamp brings it back to 32 bits.
    const int32_t value = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));

    // Reply values are not KRRANK statuses: "RETURN=-12" is a success with the identifier "-12",
    // while -7 becomes KRRANK_OUTDATED, and 0 and -2 to -6 all become KRRANK_DUPLICATE.
    if (value > 0 || value < -7) {
        // Only a plain token is kept: whatever a server puts behind the value can
        // neither reach the next request nor the system file.
        size_t end = token;
        // IsTokenByte rejects '+', so the sign is stepped over first; it still counts towards
        // kRankIdMax.
        if (end < reply.size() && (reply[end] == '+' || reply[end] == '-')) ++end;
        while (end < reply.size() && IsTokenByte(reply[end]) && end - token < kRankIdMax) ++end;
        return {KRRANK_SENT, std::string(reply.substr(token, end - token))};
    }
    if (value == -7) return {KRRANK_OUTDATED, {}};
    if (value == -1) return {KRRANK_INVALID, {}};
    return {KRRANK_DUPLICATE, {}};
}

CRankingClient::~CRankingClient() { Shutdown(1000); }

void CRankingClient::SetThreadStartFails(bool fails) { g_threadStartFails = fails; }

const std::string& CRankingClient::ReturnedId() const {
    // Gives the returned reference something to bind to when there is no result. A real identifier
    // lives in m_state, so copy it before Clear or Shutdown.
    static const std::string none;
    return m_state && IsDone() ? m_state->id : none;
}

void CRankingClient::Reset() {
    // A finished thread is joined; its result stays until it has been reported.
    if (m_state && IsDone()) _Join(0);
}

bool CRankingClient::Start(const std::string& request, uint16_t port, const KRRANKTIMEOUTS& timeouts) {
    // A finished result that has not been cleared also refuses a new start.
    if (m_state) return false;
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (m_thread.joinable()) _Join(0);
    auto state = std::make_shared<State>();
    state->request = request;
    state->port = port;
    state->timeouts = timeouts;
    try {
        if (g_threadStartFails) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        // The thread gets its own shared_ptr copy, which keeps State alive if the client detaches
        // it and drops m_state.
        m_thread = std::thread(_Send, state);
    } catch (const std::system_error&) {
        const std::string text = platform::FromUtf8("发送线程创建失败。", platform::CodePage::CP936);
        platform::ShowWarning("%s", text.c_str());
        return false;
    }
    // Set only once the thread exists, so after a failed start IsRunning stays false.
    m_state = std::move(state);
    return true;
}

void CRankingClient::Clear() {
    if (m_state && !IsDone()) return;  // a live request is never dropped from under its thread
    _Join(0);
    m_state.reset();
}

void CRankingClient::Shutdown(int ms) {
    // _Send passes this flag as a check to connecting, sending and receiving; cancel must be set
    // before the wait in _Join.
    if (m_state) m_state->cancel = true;
    _Join(ms);
    m_state.reset();
}

void CRankingClient::_Join(int ms) {
    if (!m_thread.joinable()) return;
    if (m_state) {
        // Polls in 10 ms steps because std::thread has no timed join. With ms at 0 it does not
        // wait at all.
        for (int waited = 0; !IsDone() && waited < ms; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!IsDone()) {
            // The thread touches only its own shared state from here on.
            m_thread.detach();
            return;
        }
    }
    m_thread.join();
}

void CRankingClient::_Send(const std::shared_ptr<State>& state) {
    State& s = *state;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(s.timeouts.totalMs);
    // Cuts a step's limit to what remains of the total: with the default times, 25 s into the
    // request an idle limit of 15000 becomes 5000. Past the deadline it gives 0.
    auto left = [&](int limit) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(ms, 0, limit));
    };
    const auto cancelled = [&s] { return s.cancel.load(); };

    int32_t status = KRRANK_SENT;
    std::string id;
    platform::net::Socket socket = platform::net::Socket::Tcp();
    if (!socket.Valid()) {
        status = KRRANK_NO_SOCKET;
    } else {
        std::string host, path;
        KRRankingSplit(s.request, host, path);
        const auto address = platform::net::Resolve(host);
        if (!address) {
            status = KRRANK_NO_HOST;
        } else if (!socket.Connect(*address, s.port, left(s.timeouts.connectMs), cancelled)) {
            status = KRRANK_NO_CONNECT;
        } else {
            const std::string http = KRRankingHttpRequest(path, host, s.port);
            // A send that fails ends the sending; whatever the server answered still counts.
            socket.SendAll(http.data(), http.size(), left(s.timeouts.idleMs), cancelled);
            CReplyAccumulator reply;
            char piece[1024];
            // Checked before each read, so the total can pass the cap by up to 1023 bytes.
            while (reply.Total() < s.timeouts.byteCap) {
                const int wait = left(s.timeouts.idleMs);
                if (wait == 0) break;
                const long n = socket.Receive(piece, sizeof piece, wait, cancelled);
                // The end of the stream or an error only ends the loop; what has arrived by then
                // is still parsed.
                if (n <= 0) break;
                reply.Add(piece, size_t(n));
            }
            KRRANKREPLY answer = KRRankingParseReply(reply.Kept());
            status = answer.status;
            id = std::move(answer.id);
            // A later shutdown or close failure never hides what the server answered.
            if (!socket.Shutdown())
                platform::TraceLog("CRankingClient::_Send", "shutdown failed (status %ld kept)", long(status));
        }
        if (!socket.Close()) platform::TraceLog("CRankingClient::_Send", "close failed (status %ld kept)", long(status));
    }
    s.status = status;
    s.id = std::move(id);
    // Must come last: status and id are plain fields, and this release store, paired with the
    // acquire in IsDone, makes them visible to the polling thread.
    s.done.store(true, std::memory_order_release);
}

CRankingClient& GetRankingClient() {
    // Built on first use and destroyed at exit, where the destructor can wait about a second for a
    // live request.
    static CRankingClient client;
    return client;
}
