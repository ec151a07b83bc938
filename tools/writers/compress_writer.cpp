/*
 * Builds compressed blocks: a zlib stream behind the four little-endian bytes of its own CRC.
 * Scrambling comes last and covers the checksum as well as the stream.
 */
#include "tools/writers/compress_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace krw {

uint32_t Crc32(const void* data, size_t size) {
    // The loop would also give 0 for no bytes (the complement of the start value); returning early
    // keeps data unread.
    if (size == 0) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(p[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : (crc << 1);
    }
    return ~crc;
}

void ScrambleWords(void* data, size_t size, uint32_t word) {
    uint8_t* p = static_cast<uint8_t*>(data);
    uint32_t key = word;
    for (size_t i = 0; i + 4 <= size; i += 4) {
        // The key sequence depends on word alone, not on the bytes, so a second pass undoes the
        // first. A tail of one to three bytes stays unscrambled.
        key = (key << 3) | (key >> 29);
        for (int b = 0; b < 4; ++b) p[i + b] ^= static_cast<uint8_t>(key >> (8 * b));
        key += word;
    }
}

std::vector<uint8_t> CompressBlock(const void* data, size_t size, bool scramble, int level) {
    uLongf streamSize = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> out(4 + streamSize);
    static const uint8_t kNothing = 0;
    // Gives zlib a real address even when the caller's pointer for an empty input is null.
    const Bytef* src = size ? static_cast<const Bytef*>(data) : &kNothing;
    if (compress2(out.data() + 4, &streamSize, src, static_cast<uLong>(size), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    // compressBound was only an upper limit; compress2 has replaced it with the real length.
    out.resize(4 + streamSize);
    const uint32_t crc = Crc32(out.data() + 4, streamSize);
    for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(crc >> (8 * b));
    if (scramble) ScrambleWords(out.data(), out.size());
    return out;
}

}  // namespace krw
