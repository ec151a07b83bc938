// Run-length blocks as the engine's run-length decoder reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace krw {

// The count (signed 32-bit) then the encoded bytes: every byte equal to the one
// before it (the first compared with 0) is followed by a count of further copies.
std::vector<uint8_t> RleEncode(const void* data, size_t size);

}  // namespace krw
