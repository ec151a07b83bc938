#include "engine/data/RleDecoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

int CRleDecoder::Decode(const void* pBlock, long nBlockLength, void* pDest, long nCapacity) {
    if (nBlockLength <= 0 || !pBlock || !pDest) return -1;
    if (nBlockLength < 4) return -1;
    const uint8_t* in = static_cast<const uint8_t*>(pBlock);
    const uint8_t* const end = in + nBlockLength;
    int32_t count;
    std::memcpy(&count, in, sizeof count);
    in += 4;
    if (count < 0 || count > nCapacity) return -1;

    // Runs may carry past the count but never past the buffer (nor past what the
    // result can report).
    const long limit = std::min(nCapacity, long(INT_MAX));
    uint8_t* out = static_cast<uint8_t*>(pDest);
    long written = 0;
    uint8_t prev = 0;
    while (written < count) {
        if (in == end) return -1;
        const uint8_t b = *in++;
        out[written++] = b;
        if (b != prev) {
            prev = b;
            continue;
        }
        if (in == end) {
            // A pair that completes the block may lack its count byte.
            if (written >= count) break;
            return -1;
        }
        const long repeat = std::min<long>(*in++, limit - written);
        std::memset(out + written, b, static_cast<size_t>(repeat));
        written += repeat;
    }
    return static_cast<int>(written);
}
