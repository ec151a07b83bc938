// Compressed blocks: a CRC-32 of a zlib stream followed by the stream, and the word
// scrambler most formats apply to a block before storing it.
//
//   offset 0  u32  CRC-32 of bytes 4 .. end
//   offset 4  ...  zlib stream (header, deflate data, Adler-32)
#pragma once

#include <cstddef>
#include <cstdint>

class CCompressCodec {
public:
    static constexpr long HEADER_SIZE = 4;

    CCompressCodec() = default;
    virtual ~CCompressCodec() = default;

    // Compresses at level 9 in one finishing call into pDest (nCapacity bytes in all,
    // CRC included). Returns the block length (stream + 4) or -1.
    int Compress(const void* pSource, long nSourceLength, void* pDest, long nCapacity);
    // Verifies the CRC, then inflates in one call into at most nCapacity bytes.
    // Returns the number of bytes produced or -1 (bad arguments, CRC mismatch, a
    // stream that does not end within the block, output larger than nCapacity).
    int Uncompress(const void* pBlock, long nBlockLength, void* pDest, long nCapacity);
    // Scrambles or unscrambles (its own inverse) the whole 32-bit words of the buffer.
    void Scramble(void* pBuffer, long nLength);

    // The most a block of that length can inflate to (deflate's ratio is at most
    // 1032 to 1), so a size claimed beside a block can be checked before anything
    // is allocated for it. 0 for a block too short to hold a stream.
    static uint64_t MaxUncompressed(uint64_t nBlockLength) {
        return nBlockLength <= uint64_t(HEADER_SIZE) ? 0 : (nBlockLength - HEADER_SIZE) * 1032 + 1032;
    }

    // CRC-32 with polynomial 0x04C11DB7, most significant bit first, initial value
    // all ones, result complemented; 0 for a length of 0 or less.
    // Carry-less-multiply folding where the processor has it, else the tables.
    static uint32_t CalcCrc32(const void* pBuffer, long nLength);
    // The same CRC through the tables alone (the fallback, and the check of the other).
    static uint32_t CalcCrc32Tables(const void* pBuffer, long nLength);
};
