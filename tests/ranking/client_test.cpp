// The ranking request as it goes on the wire, and the reply as it is read: pure
// functions, no sockets.
#include <gtest/gtest.h>

#include <string>

#include "engine/config/ranking.h"
#include "minigame/RankingClient.h"

namespace {

using krs::ranking::kCheckFactors;

// Builds the expected point field: g0 is the lowest pair of decimal digits of the score and g4 the
// highest, each multiplied by its own check factor. The score 123456789 is therefore written
// Points(89, 67, 45, 23, 1), lowest pair first.
std::string Points(int g0, int g1, int g2, int g3, int g4) {
    return std::to_string(g0 * kCheckFactors[0]) + "-" + std::to_string(g1 * kCheckFactors[1]) + "-" +
           std::to_string(g2 * kCheckFactors[2]) + "-" + std::to_string(g3 * kCheckFactors[3]) + "-" +
           std::to_string(g4 * kCheckFactors[4]);
}

// Escaping works on bytes, not characters. A space becomes %20, never a plus sign, while bytes of
// 0x80 and up and the @ of a mail address pass unchanged.
TEST(RankingRequest, Escaping) {
    struct Case {
        // Both sides are std::string so that a zero byte can stand inside the input; built from a
        // plain literal, that case would end after the "a".
        std::string in, out;
    } cases[] = {
        {"a b", "a%20b"},
        {"a  b", "a%20%20b"},
        {"%&=+?#", "%25%26%3D%2B%3F%23"},
        {"\x93\x63\x92\x86", "\x93\x63\x92\x86"},  // two-byte characters as stored
        {"AT&T", "AT%26T"},
        {"\r\n\t", "%0D%0A%09"},
        {std::string("a\0b", 3), "a%00b"},
        {"\x7F", "%7F"},
        {"taro@example.org", "taro@example.org"},
    };
    for (const Case& c : cases) EXPECT_EQ(KRRankingEscape(c.in), c.out) << c.in;
}

TEST(RankingRequest, AddressFieldsInOrder) {
    struct Case {
        // The stored identifier NO-RESIST goes out as id=0, while others are sent as text. They
        // are escaped like the name, so "12&point=9" cannot add a second point field.
        std::string name, mail, id;
        // A negative score is sent as all zeros. The largest 32-bit value, 2147483647, splits into
        // 47, 36, 48, 47 and 21, so five pairs hold any score.
        int32_t score;
        std::string want;
    } cases[] = {
        {"Taro Yamada", "taro@example.org", "NO-RESIST", 0,
         "h/s?name=Taro%20Yamada&mail=taro@example.org&ver=1&id=0&point=" + Points(0, 0, 0, 0, 0)},
        {"a", "b", "4711", 99, "h/s?name=a&mail=b&ver=1&id=4711&point=" + Points(99, 0, 0, 0, 0)},
        {"a", "b", "12&point=9", 100, "h/s?name=a&mail=b&ver=1&id=12%26point%3D9&point=" + Points(0, 1, 0, 0, 0)},
        {"a", "b", "1", 10000, "h/s?name=a&mail=b&ver=1&id=1&point=" + Points(0, 0, 1, 0, 0)},
        {"a", "b", "1", 123456789, "h/s?name=a&mail=b&ver=1&id=1&point=" + Points(89, 67, 45, 23, 1)},
        {"a", "b", "1", 2147483647, "h/s?name=a&mail=b&ver=1&id=1&point=" + Points(47, 36, 48, 47, 21)},
        {"a", "b", "1", -5, "h/s?name=a&mail=b&ver=1&id=1&point=" + Points(0, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(KRRankingRequestAddress("h/s", c.name, c.mail, c.id, c.score), c.want);

    // The longest fields the game data holds grow the request; nothing is cut.
    const std::string name(127, '&'), mail(127, '#'), id(191, '7');
    const std::string request = KRRankingRequestAddress("h/s", name, mail, id, 1);
    // The terms follow the address: "h/s", "?name=", the name, "&mail=", the mail, "&ver=1",
    // "&id=", the identifier, "&point=" and the points. Each & or # triples to three bytes when
    // escaped, the digits of the identifier do not, which makes 985 bytes before the points.
    EXPECT_EQ(request.size(), 3u + 6 + 127 * 3 + 6 + 127 * 3 + 6 + 4 + 191 + 7 + Points(1, 0, 0, 0, 0).size());
}

TEST(RankingRequest, SplitAndHttpText) {
    struct Case {
        std::string in, host, path;
    } cases[] = {{"h/p?q", "h", "/p?q"}, {"h", "h", "/"}, {"", "", "/"}, {"h//x", "h", "//x"}};
    // The first slash divides host from path and stays with the path, so "h//x" gives "//x".
    // Without a slash the path is "/", as a request line needs one.
    for (const Case& c : cases) {
        std::string host, path;
        KRRankingSplit(c.in, host, path);
        EXPECT_EQ(host, c.host) << c.in;
        EXPECT_EQ(path, c.path) << c.in;
    }
    EXPECT_EQ(KRRankingHttpRequest("/cgi-bin/x?name=a", "ranking.example", 80),
              "GET /cgi-bin/x?name=a HTTP/1.0\r\nHost: ranking.example:80\r\nUser-Agent: KRSYSTEM/1.0\r\n\r\n");
}

TEST(RankingReply, StatusAndIdentifier) {
    struct Case {
        std::string reply;
        // Codes the client knows turn into a failure with an empty identifier. Any other number
        // counts as sent, even -8.
        int32_t status;
        // The identifier is kept as text: sign and digits, without leading spaces, up to the first
        // other character. Thirty digits survive although no integer holds them, and 300 digits
        // are cut to 191.
        std::string id;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\n\r\nnothing", KRRANK_BAD_REPLY, ""},
        {"RETURN=1", KRRANK_SENT, "1"},
        {"RETURN=-7", KRRANK_OUTDATED, ""},
        {"RETURN=-1", KRRANK_INVALID, ""},
        {"RETURN=0", KRRANK_DUPLICATE, ""},
        {"RETURN=-2", KRRANK_DUPLICATE, ""},
        {"RETURN=-6", KRRANK_DUPLICATE, ""},
        {"RETURN=-8", KRRANK_SENT, "-8"},
        {"RETURN=  42", KRRANK_SENT, "42"},
        {"RETURN=+5", KRRANK_SENT, "+5"},
        {"RETURN=999999999999999999999999999999", KRRANK_SENT, "999999999999999999999999999999"},
        {"RETURN=-999999999999999999999999999999", KRRANK_SENT, "-999999999999999999999999999999"},
        {"RETURN=123\r\n<html>", KRRANK_SENT, "123"},
        {"RETURN=1&name=x", KRRANK_SENT, "1"},
        {"RETURN=7 abc.def", KRRANK_SENT, "7"},
        {"RETURN=abc", KRRANK_BAD_REPLY, ""},
        {"RETURN=", KRRANK_BAD_REPLY, ""},
        {"RETURN=-", KRRANK_BAD_REPLY, ""},
        {"RETURN=5 RETURN=-1", KRRANK_SENT, "5"},
        {std::string("x\0yRETURN=12", 12), KRRANK_SENT, "12"},
        {"RETURN=" + std::string(300, '3'), KRRANK_SENT, std::string(191, '3')},
    };
    for (const Case& c : cases) {
        const KRRANKREPLY r = KRRankingParseReply(c.reply);
        EXPECT_EQ(r.status, c.status) << c.reply;
        EXPECT_EQ(r.id, c.id) << c.reply;
    }
}

TEST(RankingReply, OnlyTheFirstBytesAreKept) {
    // "RETURN=" near the cut: found whole, found cut, not found.
    struct Case {
        // Offset of the tag. "RETURN=1" is eight bytes long, so at kReplyKept - 8 it just fits,
        // and at kReplyKept - 7 the digit is lost and the tag has no value.
        size_t at;
        int32_t status;
    } cases[] = {{3990, KRRANK_SENT}, {kReplyKept - 8, KRRANK_SENT}, {kReplyKept - 7, KRRANK_BAD_REPLY},
                 {4100, KRRANK_BAD_REPLY}};
    for (const Case& c : cases) {
        std::string reply(c.at, 'x');
        reply += "RETURN=1";
        // The tail takes even the shortest reply, 3990 + 8 + 800 = 4798 bytes, past the limit, so
        // the kept size can be compared with kReplyKept in all cases.
        reply += std::string(800, 'y');
        // However the network split it.
        for (size_t piece : {size_t(1), size_t(700), size_t(1024), reply.size()}) {
            CReplyAccumulator acc;
            // The last piece may be shorter: 4798 bytes in pieces of 700 are six full ones and one
            // of 598.
            for (size_t p = 0; p < reply.size(); p += piece) acc.Add(reply.data() + p, std::min(piece, reply.size() - p));
            EXPECT_EQ(acc.Kept().size(), kReplyKept);
            // Total goes on counting after the kept part is full.
            EXPECT_EQ(acc.Total(), reply.size());
            EXPECT_EQ(KRRankingParseReply(acc.Kept()).status, c.status) << "at " << c.at << " piece " << piece;
        }
    }
}

}  // namespace
