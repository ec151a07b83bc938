#include "engine/data/CompressCodec.h"

#include <zlib.h>

#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "engine/config/codec.h"

static_assert(std::endian::native == std::endian::little, "blocks are stored little-endian");

namespace {

// Sixteen tables so the CRC takes sixteen bytes per step; table 0 is the classic one.
using CrcTables = std::array<std::array<uint32_t, 256>, 16>;

// Table 0 holds the CRC of a single byte. Each further table pushes the one before it through one
// more zero byte, so t[k][n] is what byte n contributes when k bytes follow it.
constexpr CrcTables MakeCrcTables() {
    CrcTables t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n << 24;
        for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        t[0][n] = c;
    }
    for (size_t k = 1; k < t.size(); ++k)
        for (uint32_t n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] << 8) ^ t[0][t[k - 1][n] >> 24];
    return t;
}

constexpr CrcTables kCrc = MakeCrcTables();

// The scrambler's keys of the first words, worked out once.
constexpr size_t kScrambleKeyWords = size_t(1) << 16;

// The table is filled on the first call; initialisation of a local static is thread-safe in C++.
// It must follow the same rotate, use, add order as the serial chain in Scramble, or words beyond
// the table would get other keys.
const uint32_t* ScrambleKeys() {
    static const std::unique_ptr<uint32_t[]> s_keys = [] {
        auto keys = std::make_unique<uint32_t[]>(kScrambleKeyWords);
        uint32_t key = krs::codec::kScrambleWord;
        for (size_t i = 0; i < kScrambleKeyWords; ++i) {
            key = std::rotl(key, 3);
            keys[i] = key;
            key += krs::codec::kScrambleWord;
        }
        return keys;
    }();
    return s_keys.get();
}

inline uint32_t LoadBig32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The register after n more bytes, sixteen a step through the tables.
uint32_t TableCrc(uint32_t crc, const uint8_t* p, size_t n) {
    while (n >= 16) {
        crc ^= LoadBig32(p);
        crc = kCrc[15][crc >> 24] ^ kCrc[14][(crc >> 16) & 0xFF] ^ kCrc[13][(crc >> 8) & 0xFF] ^
              kCrc[12][crc & 0xFF] ^ kCrc[11][p[4]] ^ kCrc[10][p[5]] ^ kCrc[9][p[6]] ^ kCrc[8][p[7]] ^
              kCrc[7][p[8]] ^ kCrc[6][p[9]] ^ kCrc[5][p[10]] ^ kCrc[4][p[11]] ^ kCrc[3][p[12]] ^
              kCrc[2][p[13]] ^ kCrc[1][p[14]] ^ kCrc[0][p[15]];
        p += 16;
        n -= 16;
    }
    while (n--) crc = (crc << 8) ^ kCrc[0][(crc >> 24) ^ *p++];
    return crc;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KRS_CRC_CLMUL 1

// x^k mod P, the factors that move a remainder k bits further along the message.
constexpr uint64_t XPowMod(int k) {
    uint32_t r = 1;
    for (int i = 0; i < k; ++i) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    return r;
}

bool HasClmul() {
    static const bool s_has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return s_has;
}

// Carry-less-multiply folding (n >= 64): four 128-bit lanes are carried forward
// 512 bits at a time by multiplying their halves with x^576 and x^512 mod P, which
// keeps them congruent to the message so far; the lanes then fold into one, and the
// last 16 bytes with the tail go through the tables. The CRC here is not reflected,
// so every block is byte-reversed to put the message's first bit on top.
__attribute__((target("pclmul,ssse3"))) inline __m128i LoadReversed(const uint8_t* q) {
    const __m128i rev = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), rev);
}

__attribute__((target("pclmul,ssse3"))) inline __m128i Fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00));
}

__attribute__((target("pclmul,ssse3"))) uint32_t ClmulCrc(const uint8_t* p, size_t n) {
    const __m128i rev = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const auto load = LoadReversed;
    const auto fold = Fold;
    const __m128i k512 = _mm_set_epi64x(static_cast<long long>(XPowMod(576)), static_cast<long long>(XPowMod(512)));
    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(XPowMod(192)), static_cast<long long>(XPowMod(128)));
    // The initial all-ones register is the same as the message's first 32 bits inverted.
    __m128i x0 = _mm_xor_si128(load(p), _mm_set_epi32(-1, 0, 0, 0));
    __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; p += 64, n -= 64) {
        x0 = _mm_xor_si128(fold(x0, k512), load(p));
        x1 = _mm_xor_si128(fold(x1, k512), load(p + 16));
        x2 = _mm_xor_si128(fold(x2, k512), load(p + 32));
        x3 = _mm_xor_si128(fold(x3, k512), load(p + 48));
    }
    __m128i x = _mm_xor_si128(fold(x0, k128), x1);
    x = _mm_xor_si128(fold(x, k128), x2);
    x = _mm_xor_si128(fold(x, k128), x3);
    for (; n >= 16; p += 16, n -= 16) x = _mm_xor_si128(fold(x, k128), load(p));
    alignas(16) uint8_t rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), _mm_shuffle_epi8(x, rev));
    return TableCrc(TableCrc(0, rest, sizeof rest), p, n);
}
#endif

}  // namespace

uint32_t CCompressCodec::CalcCrc32Tables(const void* pBuffer, long nLength) {
    if (nLength <= 0 || !pBuffer) return 0;
    return ~TableCrc(0xFFFFFFFFu, static_cast<const uint8_t*>(pBuffer), static_cast<size_t>(nLength));
}

uint32_t CCompressCodec::CalcCrc32(const void* pBuffer, long nLength) {
    if (nLength <= 0 || !pBuffer) return 0;
#if KRS_CRC_CLMUL
    if (nLength >= 64 && HasClmul()) return ~ClmulCrc(static_cast<const uint8_t*>(pBuffer), static_cast<size_t>(nLength));
#endif
    return CalcCrc32Tables(pBuffer, nLength);
}

int CCompressCodec::Compress(const void* pSource, long nSourceLength, void* pDest, long nCapacity) {
    if (nSourceLength <= 0 || !pSource || !pDest) return -1;
    // The stream goes behind the CRC: only the room left there is offered to zlib.
    if (nCapacity <= HEADER_SIZE || nSourceLength > long(UINT_MAX)) return -1;
    long room = nCapacity - HEADER_SIZE;
    // Capped so that the stream length plus the header still fits the int that is returned.
    if (room > long(INT_MAX) - HEADER_SIZE) room = long(INT_MAX) - HEADER_SIZE;

    z_stream zs{};
    if (deflateInit(&zs, krs::codec::kCompressLevel) != Z_OK) return -1;
    zs.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(pSource));
    zs.avail_in = static_cast<uInt>(nSourceLength);
    uint8_t* out = static_cast<uint8_t*>(pDest);
    zs.next_out = out + HEADER_SIZE;
    zs.avail_out = static_cast<uInt>(room);
    int rc = deflate(&zs, Z_FINISH);
    long produced = static_cast<long>(zs.total_out);
    deflateEnd(&zs);
    // Z_FINISH in a single call ends with Z_STREAM_END only when the whole stream fitted; with too
    // little room the block is given up, though pDest may already be partly written.
    if (rc != Z_STREAM_END) return -1;

    uint32_t crc = CalcCrc32(out + HEADER_SIZE, produced);
    std::memcpy(out, &crc, sizeof crc);
    return static_cast<int>(produced + HEADER_SIZE);
}

int CCompressCodec::Uncompress(const void* pBlock, long nBlockLength, void* pDest, long nCapacity) {
    if (nBlockLength <= 0 || !pBlock || !pDest) return -1;
    if (nBlockLength < HEADER_SIZE || nBlockLength - HEADER_SIZE > long(UINT_MAX) || nCapacity < 0) return -1;
    const uint8_t* in = static_cast<const uint8_t*>(pBlock);
    uint32_t stored;
    std::memcpy(&stored, in, sizeof stored);
    // Checked before inflating, so a mismatch leaves pDest untouched.
    if (CalcCrc32(in + HEADER_SIZE, nBlockLength - HEADER_SIZE) != stored) return -1;

    // The count produced must fit the result.
    if (nCapacity > long(INT_MAX)) nCapacity = INT_MAX;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return -1;
    zs.next_in = const_cast<Bytef*>(in + HEADER_SIZE);
    zs.avail_in = static_cast<uInt>(nBlockLength - HEADER_SIZE);
    zs.next_out = static_cast<Bytef*>(pDest);
    zs.avail_out = static_cast<uInt>(nCapacity);
    int rc = inflate(&zs, Z_NO_FLUSH);
    long produced = static_cast<long>(zs.total_out);
    inflateEnd(&zs);
    // Z_STREAM_END also means that zlib's own Adler-32 matched. A stream cut short or a full
    // output buffer ends with another code and gives -1, with part of the data possibly already in
    // pDest.
    return rc == Z_STREAM_END ? static_cast<int>(produced) : -1;
}

void CCompressCodec::Scramble(void* pBuffer, long nLength) {
    if (!pBuffer || nLength < 4) return;
    uint8_t* p = static_cast<uint8_t*>(pBuffer);
    // One to three bytes left after the last whole word stay as they are: of 10 bytes, 8 are
    // changed.
    const size_t words = static_cast<size_t>(nLength) / 4;
    // The key of a word depends only on its place: the first ones come from the
    // table, many words a step; the serial key chain takes over beyond it.
    const uint32_t* keys = ScrambleKeys();
    const size_t tabled = words < kScrambleKeyWords ? words : kScrambleKeyWords;
    size_t i = 0;
#if defined(__SSE2__)
    // Unaligned loads and stores, since the buffer may start at any address.
    for (; i + 4 <= tabled; i += 4, p += 16) {
        __m128i* q = reinterpret_cast<__m128i*>(p);
        _mm_storeu_si128(q, _mm_xor_si128(_mm_loadu_si128(q), _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + i))));
    }
#endif
    for (; i < tabled; ++i, p += 4) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        w ^= keys[i];
        std::memcpy(p, &w, 4);
    }
    // The table stores keys as they were after the rotation, so adding the word gives the chain's
    // state before the next one. At least one word exists here, which keeps tabled - 1 in range.
    uint32_t key = keys[tabled - 1] + krs::codec::kScrambleWord;
    for (; i < words; ++i, p += 4) {
        key = std::rotl(key, 3);
        uint32_t w;
        std::memcpy(&w, p, 4);
        w ^= key;
        std::memcpy(p, &w, 4);
        key += krs::codec::kScrambleWord;
    }
}
