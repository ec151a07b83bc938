// The input is a compressed block, read plain, unscrambled and with its CRC made
// right (so zlib sees the stream); a round trip through Compress must give the
// bytes back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/data/CompressCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    CCompressCodec codec;
    // Exact-size output buffers, so any write past them is caught.
    std::vector<uint8_t> out(size * 4 + 16);
    const int n = codec.Uncompress(data, static_cast<long>(size), out.data(), static_cast<long>(out.size()));
    if (n > static_cast<long>(out.size())) __builtin_trap();

    std::vector<uint8_t> copy(data, data + size);
    codec.Scramble(copy.data(), static_cast<long>(copy.size()));
    codec.Uncompress(copy.data(), static_cast<long>(copy.size()), out.data(), static_cast<long>(out.size()));
    if (size >= 4) {
        std::memcpy(copy.data(), data, size);
        const uint32_t crc = CCompressCodec::CalcCrc32(copy.data() + 4, static_cast<long>(size - 4));
        std::memcpy(copy.data(), &crc, 4);
        const int got = codec.Uncompress(copy.data(), static_cast<long>(size), out.data(), static_cast<long>(size));
        if (got > static_cast<long>(size)) __builtin_trap();
    }

    if (size > 0) {
        std::vector<uint8_t> block(size + size / 100 + 64);
        const int packed = codec.Compress(data, static_cast<long>(size), block.data(), static_cast<long>(block.size()));
        if (packed <= 0) __builtin_trap();
        std::vector<uint8_t> back(size);
        if (codec.Uncompress(block.data(), packed, back.data(), static_cast<long>(back.size())) !=
                static_cast<int>(size) ||
            std::memcmp(back.data(), data, size) != 0)
            __builtin_trap();
    }
    return 0;
}
