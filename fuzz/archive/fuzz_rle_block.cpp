// The first two input bytes give the destination's capacity; the rest is the block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/data/RleDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const long capacity = data[0] | (data[1] << 8);
    std::vector<uint8_t> out(capacity ? static_cast<size_t>(capacity) : 1);  // exact size
    const int n = CRleDecoder().Decode(data + 2, static_cast<long>(size - 2), out.data(), capacity);
    if (n > capacity) __builtin_trap();
    return 0;
}
