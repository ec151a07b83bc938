// The online ranking's server and the check factors it verifies the points with.
// The host is a name the system resolver looks up, so a hosts file can point it at
// a server; the ".example" name reaches nobody by default.
#pragma once

#include <cstdint>

namespace krs::ranking {

inline constexpr const char kServerHost[] = "ranking.krsystem.example";
inline constexpr const char kScriptPath[] = "/cgi-bin/ostrelin/ranking.cgi";
inline constexpr uint16_t kServerPort = 80;
inline constexpr const char kUserAgent[] = "KRSYSTEM/1.0";
inline constexpr int32_t kProtocolVersion = 1;
// One factor per base-100 group of the score, least significant first.
inline constexpr int32_t kCheckFactors[5] = {7, 13, 29, 31, 37};

}  // namespace krs::ranking
