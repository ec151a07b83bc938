// A ranking server's reply, received in pieces of the sizes the first bytes pick, then
// read for its answer; and the request built from fields taken from the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "minigame/RankingClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t piece = 1 + (size_t(data[0]) << 4 | data[1]);
    const std::string_view reply(reinterpret_cast<const char*>(data) + 2, size - 2);

    CReplyAccumulator acc;
    for (size_t p = 0; p < reply.size(); p += piece) acc.Add(reply.data() + p, std::min(piece, reply.size() - p));
    if (acc.Kept().size() > kReplyKept || acc.Total() != reply.size()) std::abort();
    const KRRANKREPLY answer = KRRankingParseReply(acc.Kept());
    if (answer.id.size() > kRankIdMax) std::abort();
    for (char c : answer.id)
        if (c == '&' || c == '#' || c == '%' || static_cast<unsigned char>(c) < 0x20) std::abort();

    // Whatever the fields hold, the request stays one line with one field of each name.
    const size_t third = reply.size() / 3;
    const std::string request = KRRankingRequestAddress("h/s", reply.substr(0, third), reply.substr(third, third),
                                                        answer.id.empty() ? reply.substr(2 * third) : answer.id,
                                                        int32_t(size * 7919));
    if (request.find_first_of("\r\n#") != std::string::npos) std::abort();
    size_t fields = 0;
    for (char c : request) fields += c == '&';
    if (fields != 4) std::abort();
    return 0;
}
