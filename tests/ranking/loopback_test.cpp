// The ranking client against a scripted server on the loopback interface: every way a
// broken or hostile server can answer ends with its status, within the deadlines.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "minigame/RankingClient.h"
#include "platform/diag.h"
#include "platform/net.h"
#include "tests/common/loopback_http_server.h"

namespace {

using testnet::Chunk;
using testnet::LoopbackHttpServer;
using testnet::Script;
using End = Script::End;

// The third value is the deadline for the whole request, 1.5 s. The slow scripts below last well
// beyond it.
constexpr KRRANKTIMEOUTS kShort{500, 400, 1500, 1u << 20};

class RankingLoopback : public ::testing::Test {
protected:
    void TearDown() override {
        // The client stops first, so no request is still running while the hooks under it are put
        // back. Those hooks are static settings and would otherwise carry over into the next test.
        m_client.Shutdown(2000);
        platform::net::SetResolver(nullptr);
        platform::net::SetFaults({});
        CRankingClient::SetThreadStartFails(false);
    }
    // Runs one request to the end; the status it finished with.
    int32_t Run(const std::string& host, uint16_t port, const KRRANKTIMEOUTS& timeouts = kShort) {
        // The identifier comes from m_id, so a test can send back what an earlier run returned. An
        // empty host makes the address begin with the slash.
        const std::string request = KRRankingRequestAddress(host + "/cgi-bin/ostrelin/ranking.cgi", "Taro Yamada",
                                                            "taro@example.org", m_id, 12345);
        // EXPECT rather than ASSERT, because a fatal assertion can only return from a void
        // function.
        EXPECT_TRUE(m_client.Start(request, port, timeouts));
        const auto start = std::chrono::steady_clock::now();
        // The ten seconds are a guard for the test itself: a client that never finishes gives a
        // failure instead of a hang.
        while (!m_client.IsDone() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(m_client.IsDone());
        m_elapsed = std::chrono::steady_clock::now() - start;
        // Status and identifier are copied out before Clear, since the finished result is given up
        // there. Callers read m_returned after Run.
        const int32_t status = m_client.Status();
        m_returned = m_client.ReturnedId();
        m_client.Clear();
        return status;
    }
    CRankingClient m_client;
    // NO-RESIST is the value of a player without an identifier yet and is sent as id=0.
    std::string m_id = "NO-RESIST";
    std::string m_returned;
    // Measured from just after Start returned, in polling steps of 5 ms, so it is slightly coarse.
    std::chrono::steady_clock::duration m_elapsed{};
};

TEST_F(RankingLoopback, HostileAndBrokenServers) {
    // Longer than what the client keeps of a reply. Behind the answer it does no harm; in front of
    // it, it pushes the answer out of the kept part.
    const std::string big(5000, 'x');
    struct Case {
        const char* what;
        // An empty list of chunks is a server that sends nothing. The trickle sends twelve single
        // characters 400 ms apart, 4.8 s in all, so at the 1.5 s deadline only "RET" can have
        // arrived. An answer that is complete before a reset or a deadline still counts.
        Script script;
        int32_t status;
        std::string id;
    } cases[] = {
        {"a plain answer", {{{0, "HTTP/1.0 200 OK\r\n\r\nRETURN=4711"}}}, KRRANK_SENT, "4711"},
        {"answer in pieces", {{{0, "HTTP/1.0 200 OK\r\n\r\nRET"}, {100, "URN="}, {100, "-7\r\n"}}}, KRRANK_OUTDATED, ""},
        {"duplicate name", {{{0, "RETURN=0"}}}, KRRANK_DUPLICATE, ""},
        {"refused data", {{{0, "RETURN=-1"}}}, KRRANK_INVALID, ""},
        {"no value", {{{0, "HTTP/1.0 500 Oops\r\n\r\n<html></html>"}}}, KRRANK_BAD_REPLY, ""},
        {"junk and CR LF after the value", {{{0, "RETURN=77\r\n&point=9#x"}}}, KRRANK_SENT, "77"},
        {"NUL before the value", {{{0, std::string("a\0bRETURN=5", 11)}}}, KRRANK_SENT, "5"},
        {"answer early in a long reply", {{{0, "RETURN=9\n" + big}}}, KRRANK_SENT, "9"},
        {"answer past the kept bytes", {{{0, big + "RETURN=9"}}}, KRRANK_BAD_REPLY, ""},
        {"reset after the answer", {{{0, "RETURN=31"}}, End::Reset}, KRRANK_SENT, "31"},
        {"closed before reading", {{}, End::CloseAtOnce}, KRRANK_BAD_REPLY, ""},
        {"silent, held open", {{}, End::Hold, 5000}, KRRANK_BAD_REPLY, ""},
        {"answer, then held open", {{{0, "RETURN=8"}}, End::Hold, 5000}, KRRANK_SENT, "8"},
        {"trickle", {{{400, "R"}, {400, "E"}, {400, "T"}, {400, "U"}, {400, "R"}, {400, "N"}, {400, "="},
                      {400, "1"}, {400, "2"}, {400, "3"}, {400, "4"}, {400, "5"}}},
         KRRANK_BAD_REPLY, ""},
        {"never reads", {{}, End::NeverRead}, KRRANK_BAD_REPLY, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server({c.script});
        ASSERT_TRUE(server.Ok());
        EXPECT_EQ(Run("127.0.0.1", server.Port()), c.status);
        EXPECT_EQ(m_returned, c.id);
        // The slow servers here take 4.8 s or more: ending well before that is the
        // whole-request deadline (1.5 s) at work, however busy the machine.
        EXPECT_LT(m_elapsed, std::chrono::milliseconds(4000)) << "the whole-request deadline holds";
    }
}

TEST_F(RankingLoopback, RequestOnTheWireAndTheIdentifierSentBack) {
    // Two scripts for two connections, used in order: the first reply hands out the identifier
    // that the second request must carry.
    LoopbackHttpServer server({{{{0, "RETURN=4711"}}}, {{{0, "RETURN=4712"}}}});
    ASSERT_TRUE(server.Ok());
    ASSERT_EQ(Run("127.0.0.1", server.Port()), KRRANK_SENT);
    m_id = m_returned;
    ASSERT_EQ(Run("127.0.0.1", server.Port()), KRRANK_SENT);
    const auto requests = server.Requests();
    // Must be fatal, as both entries are indexed below.
    ASSERT_EQ(requests.size(), 2u);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n";
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. It
    // stops before the points, which the tests of the pure functions cover.
    EXPECT_EQ(requests[0].rfind("GET /cgi-bin/ostrelin/ranking.cgi?name=Taro%20Yamada&mail=taro@example.org&ver=1"
                                "&id=0&point=",
                                0),
              0u)
        << requests[0];
    EXPECT_NE(requests[0].find(host), std::string::npos);
    // The blank line is part of the match: nothing may follow this header, and the request ends
    // here.
    EXPECT_NE(requests[0].find("\r\nUser-Agent: KRSYSTEM/1.0\r\n\r\n"), std::string::npos);
    EXPECT_NE(requests[1].find("&id=4711&point="), std::string::npos) << requests[1];
}

TEST_F(RankingLoopback, NetworkFailures) {
    // Nothing listens: the connect fails.
    EXPECT_EQ(Run("127.0.0.1", LoopbackHttpServer::RefusedPort()), KRRANK_NO_CONNECT);
    // A name the resolver does not know (the system's is never asked).
    platform::net::SetResolver([](const std::string&) { return std::nullopt; });
    EXPECT_EQ(Run("ranking.krsystem.example", 80), KRRANK_NO_HOST);
    // An address without a host ends as an unknown name, not as a failed connect.
    EXPECT_EQ(Run("", 80), KRRANK_NO_HOST);
    // A dotted address is used as it is, without a reverse lookup.
    {
        // The resolver that knows no name is still installed, so success here shows that a dotted
        // address does not depend on it.
        LoopbackHttpServer server({{{{0, "RETURN=2"}}}}, "127.0.0.2");
        ASSERT_TRUE(server.Ok());
        EXPECT_EQ(Run("127.0.0.2", server.Port()), KRRANK_SENT);
    }
    // The address is held with its first number in the top byte: 0x7F000001 is 127.0.0.1.
    platform::net::SetResolver([](const std::string&) { return platform::net::Ipv4{0x7F000001}; });
    {
        LoopbackHttpServer server({{{{0, "RETURN=3"}}}});
        EXPECT_EQ(Run("ranking.krsystem.example", server.Port()), KRRANK_SENT) << "a name through the resolver";
    }
    // The socket cannot be made.
    platform::net::SetFaults({true, false, false});
    // No server is needed, as the request ends before there is a socket to connect with.
    EXPECT_EQ(Run("127.0.0.1", 80), KRRANK_NO_SOCKET);
    // Shutdown and close failures never hide the server's answer.
    platform::net::SetFaults({false, true, true});
    {
        // One success and one refusal, so both kinds of answer are seen to come through the
        // failing shutdown and close.
        LoopbackHttpServer server({{{{0, "RETURN=99"}}}, {{{0, "RETURN=-1"}}}});
        EXPECT_EQ(Run("127.0.0.1", server.Port()), KRRANK_SENT);
        EXPECT_EQ(m_returned, "99");
        EXPECT_EQ(Run("127.0.0.1", server.Port()), KRRANK_INVALID);
    }
}

TEST_F(RankingLoopback, OneRequestAtATimeAndABoundedEnd) {
    // A second start while the first is alive is refused.
    LoopbackHttpServer server({{{}, End::Hold, 4000}});
    // The server stays silent for 4 s and the client may wait 3 s, which keeps this request alive
    // through all the checks up to Shutdown.
    ASSERT_TRUE(m_client.Start("127.0.0.1/x", server.Port(), {500, 3000, 3000, 1u << 20}));
    EXPECT_FALSE(m_client.Start("127.0.0.1/y", server.Port()));
    EXPECT_TRUE(m_client.IsRunning());
    m_client.Clear();
    EXPECT_TRUE(m_client.IsRunning()) << "a live request is never dropped";
    m_client.Reset();
    EXPECT_TRUE(m_client.IsRunning()) << "a new screen leaves it alone";
    const auto start = std::chrono::steady_clock::now();
    m_client.Shutdown(1000);
    // The bound given to Shutdown plus 200 ms of slack. Merely waiting for the request's own 3 s
    // deadline would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
    EXPECT_FALSE(m_client.IsRunning());

    // The thread cannot start: a warning, nothing running.
    std::string warned;
    platform::SetWarningSink([&](const std::string&, const std::string& text) { warned = text; });
    CRankingClient::SetThreadStartFails(true);
    // The client is idle by now, so this refusal comes from the thread and not from a request
    // still running.
    EXPECT_FALSE(m_client.Start("127.0.0.1/x", server.Port()));
    // The sink holds a reference to the local variable warned and must be gone before that goes
    // out of scope.
    platform::SetWarningSink(nullptr);
    EXPECT_FALSE(m_client.IsRunning());
    EXPECT_FALSE(warned.empty());
}

// A result nobody polled (the screen was left) waits for the next screen.
TEST_F(RankingLoopback, AnUnpolledResultIsKept) {
    LoopbackHttpServer server({{{{0, "RETURN=55"}}}});
    ASSERT_TRUE(m_client.Start("127.0.0.1/x", server.Port(), kShort));
    // Up to 400 steps of 5 ms, about 2 s, which is more than the 1.5 s a request may take under
    // kShort.
    for (int i = 0; i < 400 && !m_client.IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Reset comes after the request has finished, as a newly opened screen would call it; status
    // and identifier must outlast it.
    m_client.Reset();
    ASSERT_TRUE(m_client.IsDone());
    EXPECT_EQ(m_client.Status(), KRRANK_SENT);
    EXPECT_EQ(m_client.ReturnedId(), "55");
}

}  // namespace
