/*
 * Encodes a buffer as run-length data behind a four-byte length of the plain input, in a single
 * pass.
 */
#include "tools/writers/rle_writer.h"

#include <stdexcept>

namespace krw {

std::vector<uint8_t> RleEncode(const void* data, size_t size) {
    if (size > 0x7FFFFFFFu) throw std::length_error("run-length block too large");
    const uint8_t* p = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> out(4);
    for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(size >> (8 * b));
    uint8_t prev = 0;
    size_t i = 0;
    while (i < size) {
        const uint8_t b = p[i++];
        out.push_back(b);
        if (b != prev) {
            prev = b;
            continue;
        }
        // Bytes 5 5 5 5 become 05 05 02: a literal, the repeat, two further copies. Runs past 255
        // emit the byte and a new count, since prev still matches.
        size_t repeat = 0;
        while (repeat < 255 && i < size && p[i] == b) {
            ++repeat;
            ++i;
        }
        out.push_back(static_cast<uint8_t>(repeat));
    }
    return out;
}

}  // namespace krw
