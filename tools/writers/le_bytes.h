// Little-endian appends for the writers that build headers field by field.
#pragma once

#include <cstdint>
#include <vector>

namespace krw {

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v);
  Put16(out, v >> 16);
}

}  // namespace krw
