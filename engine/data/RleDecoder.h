// Byte run-length blocks: a signed 32-bit count of bytes to produce, then the
// encoded bytes. Two equal bytes in a row are followed by a count of further copies;
// the byte before the first one counts as 0.
#pragma once

#include <cstdint>

class CRleDecoder {
public:
    // Decodes into at most nCapacity bytes. Returns the number of bytes written (a
    // last run may carry past the block's count, never past nCapacity), or -1 for
    // bad arguments, a count below 0 or above nCapacity, or encoded bytes that end
    // before the count is reached.
    int Decode(const void* pBlock, long nBlockLength, void* pDest, long nCapacity);
};
