/*
 * Computes single steps of picture transitions on 32-bit pixels: a weighted cross-fade, a fade by
 * a fixed amount per channel, a wipe driven by a map, and plain or shifted copies. The three
 * blending kernels walk the rectangle row by row; the widest vector loop that g_level allows
 * starts a row, and narrower loops and a per-pixel loop finish what it leaves. All paths must give
 * the same pixels, so a change to one rule has to be made in each of them. CrossFade and WipeStep
 * mix a back picture with a snapshot, while FadeToward works on from what the front already holds.
 * The wipe also keeps its state between calls in the progress array and, if given, in WipeRows.
 */
#include "engine/graphics/TransitionKernels.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KRS_TRANSITION_SSE2 1
#endif
// 256-bit variants chosen at run time where the processor has them.
#if KRS_TRANSITION_SSE2 && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KRS_TRANSITION_AVX2 1
#endif

namespace transition {

namespace {

constexpr uint8_t kWeights8[] = {60, 112, 156, 192, 220, 240, 252};
constexpr uint8_t kWeights16[] = {31, 60, 87, 112, 135, 156, 175, 192, 207, 220, 231, 240, 247, 252, 255};
constexpr uint8_t kWeights32[] = {16,  31,  46,  60,  74,  87,  100, 112, 124, 135, 146,
                                  156, 166, 175, 184, 192, 200, 207, 214, 220, 226, 231,
                                  236, 240, 244, 247, 250, 252, 253, 254, 255};
// CrossFadeWeights hands out a bare pointer without a length, so callers depend on a table having
// exactly one entry fewer than its steps.
static_assert(sizeof(kWeights8) == 7 && sizeof(kWeights16) == 15 && sizeof(kWeights32) == 31);

// The byte above the three colours. Blends keep the front's value there; copies and finished wipe
// pixels take it from their source.
constexpr uint32_t kByte3 = 0xFF000000u;

// (a * wa + b * wb) >> 8 per colour byte, wa + wb = 256; byte 3 from `keep`.
inline uint32_t MixPixel(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t keep) {
    // Red and blue share one multiplication. With weights that add up to 256 a channel reaches at
    // most 255 * 256 = 65280, which fits in 16 bits, so blue cannot carry into red. With a = 200,
    // b = 100 and wa = 64 the result is (12800 + 19200) >> 8 = 125.
    uint32_t rb = (((a & 0x00FF00FFu) * wa + (b & 0x00FF00FFu) * wb) >> 8) & 0x00FF00FFu;
    uint32_t g = (((a & 0x0000FF00u) * wa + (b & 0x0000FF00u) * wb) >> 8) & 0x0000FF00u;
    return (keep & kByte3) | rb | g;
}

// Moves f towards b by at most d and stops at b instead of passing it. From 100 towards 90, a step
// of 4 gives 96 and a step of 16 gives 90.
inline uint8_t FadeChannel(int f, int b, int d) {
    if (f > b) return uint8_t(b >= f - d ? b : f - d);
    if (f < b) return uint8_t(b <= f + d ? b : f + d);
    return uint8_t(f);
}

// The channels move independently, so one with a small difference arrives earlier than the others.
inline uint32_t FadePixel(uint32_t f, uint32_t b, int d) {
    uint32_t out = f & kByte3;
    for (int shift = 0; shift < 24; shift += 8)
        out |= uint32_t(FadeChannel(int((f >> shift) & 0xFF), int((b >> shift) & 0xFF), d)) << shift;
    return out;
}

#if KRS_TRANSITION_SSE2
// Two pixels' worth of 16-bit lanes: (a * wa + b * wb) >> 8, packed back with the
// other pair.
inline __m128i Mix16(__m128i a16, __m128i b16, __m128i wa, __m128i wb) {
    // The sum can reach 65280, which is negative as a signed 16-bit number, so the shift has to be
    // the logical one.
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a16, wa), _mm_mullo_epi16(b16, wb)), 8);
}
#endif

VectorLevel Detected() {
#if KRS_TRANSITION_AVX2
    // This runs while the file's globals are being initialised, so the data that
    // __builtin_cpu_supports reads is set up first.
    __builtin_cpu_init();
    // The 512-bit row functions are compiled for both BW and VL. A processor with only one of them
    // must fall through to the AVX2 check.
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")) return VectorLevel::Avx512;
    if (__builtin_cpu_supports("avx2")) return VectorLevel::Avx2;
#endif
#if KRS_TRANSITION_SSE2
    return VectorLevel::Sse2;
#else
    return VectorLevel::Plain;
#endif
}

// Must stay above g_level: variables of one file are initialised in the order of their definition,
// and g_level copies this value.
const VectorLevel kBest = Detected();
VectorLevel g_level = kBest;

}  // namespace

// Lowers or raises the level for the kernels, but not above what the processor has, and returns
// the level before so that a caller can restore it. The comparison relies on the enumerators
// rising with capability. g_level is a plain variable, so it must not change while another thread
// is inside a kernel.
VectorLevel SetVectorLevel(VectorLevel level) {
    const VectorLevel before = g_level;
    g_level = std::min(level, kBest);
    return before;
}

#if KRS_TRANSITION_AVX2

namespace {

// The wipe's row loop 16 pixels at a time with 256-bit arithmetic, where the processor
// has it; returns how far it got (the caller finishes the row) and adds the finished
// pixels to *lpFinished.
__attribute__((target("avx2"))) int WipeRowAvx2(uint32_t* f, const uint32_t* b, const uint32_t* s,
                                                const uint8_t* m, uint16_t* p, int width, int32_t level, int fade,
                                                int64_t* lpFinished) {
    const __m256i vlevel = _mm256_set1_epi16(int16_t(std::clamp<int32_t>(level, 0, 256)));
    const __m256i vfade = _mm256_set1_epi16(int16_t(fade));
    const __m256i v255 = _mm256_set1_epi16(255);
    const __m256i v256 = _mm256_set1_epi16(256);
    // All bits set is 0xFFFF in a 16-bit lane, the mark of a finished pixel.
    const __m256i vdone = _mm256_set1_epi16(-1);
    const __m256i rgb = _mm256_set1_epi32(int32_t(~kByte3));
    int64_t finished = 0;
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i vp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x));
        const __m256i vm = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x)));
        // Running means not finished and with a map value below the level. The signed compare is
        // enough, since map values stay within 0 to 255 and the level within 0 to 256.
        const __m256i running = _mm256_andnot_si256(_mm256_cmpeq_epi16(vp, vdone), _mm256_cmpgt_epi16(vlevel, vm));
        if (_mm256_testz_si256(running, running)) continue;
        // In finished lanes 0xFFFF wraps round here; the running mask keeps those sums from being
        // used.
        const __m256i np = _mm256_add_epi16(vp, vfade);
        const __m256i done = _mm256_and_si256(running, _mm256_cmpgt_epi16(np, v255));
        const __m256i blend = _mm256_andnot_si256(done, running);
        // Blending lanes take the new progress and lanes that are not running keep the old.
        // Finishing lanes are 0 at this point and become 0xFFFF when the store ORs in their mask.
        __m256i newp = _mm256_or_si256(_mm256_and_si256(blend, np), _mm256_andnot_si256(running, vp));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + x), _mm256_or_si256(newp, done));
        // The byte mask has two bits for each 16-bit lane, hence the halving.
        finished += __builtin_popcount(unsigned(_mm256_movemask_epi8(done))) / 2;
        // Two runs of eight pixels, each in one 256-bit register.
        for (int half = 0; half < 2; ++half) {
            const int at = x + 8 * half;
            const __m128i dn8 = half ? _mm256_extracti128_si256(done, 1) : _mm256_castsi256_si128(done);
            const __m128i bl8 = half ? _mm256_extracti128_si256(blend, 1) : _mm256_castsi256_si128(blend);
            const __m128i any = _mm_or_si128(dn8, bl8);
            if (_mm_testz_si128(any, any)) continue;
            const __m128i np8 = half ? _mm256_extracti128_si256(np, 1) : _mm256_castsi256_si128(np);
            // Each pixel's weight in its four 16-bit channel lanes, laid out as the
            // byte unpacking below lays out the pixels (per 128-bit half).
            const __m256i w32 = _mm256_cvtepu16_epi32(np8);
            // Copies each weight into both halves of its 32-bit lane; the unpacking below doubles
            // that again, so that all four channels of a pixel meet the same weight.
            const __m256i w2 = _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
            const __m256i wlo = _mm256_unpacklo_epi32(w2, w2), whi = _mm256_unpackhi_epi32(w2, w2);
            const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + at));
            const __m256i vs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at));
            const __m256i vf = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + at));
            const __m256i zero = _mm256_setzero_si256();
            // Lanes that are finishing or not running are computed too, some with weights above
            // 256. Their results mean nothing and are dropped by the masks below.
            const __m256i lo = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(vb, zero), wlo),
                                 _mm256_mullo_epi16(_mm256_unpacklo_epi8(vs, zero), _mm256_sub_epi16(v256, wlo))),
                8);
            const __m256i hi = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(vb, zero), whi),
                                 _mm256_mullo_epi16(_mm256_unpackhi_epi8(vs, zero), _mm256_sub_epi16(v256, whi))),
                8);
            const __m256i mixed = _mm256_packus_epi16(lo, hi);
            // Blending pixels take the mix in their colour bytes, finished ones the back
            // pixel whole; the rest keep the front.
            const __m256i bmask = _mm256_and_si256(_mm256_cvtepi16_epi32(bl8), rgb);
            const __m256i out = _mm256_blendv_epi8(_mm256_blendv_epi8(vf, mixed, bmask), vb,
                                                   _mm256_cvtepi16_epi32(dn8));
            // All eight pixels are written, the unchanged ones with the value just read.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(f + at), out);
        }
    }
    *lpFinished += finished;
    // A multiple of 16: for a row of 45 pixels it is 32, and the caller's loops do the other 13.
    return x;
}

// The whole row 16 pixels at a time, the last few under a mask. Only what a step
// changes is written: the running pixels' progress and colour.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void WipeRowAvx512(uint32_t* f, const uint32_t* b,
                                                                       const uint32_t* s, const uint8_t* m,
                                                                       uint16_t* p, int width, int32_t level,
                                                                       int fade, int64_t* lpFinished) {
    const __m256i vlevel = _mm256_set1_epi16(int16_t(std::clamp<int32_t>(level, 0, 256)));
    const __m256i vfade = _mm256_set1_epi16(int16_t(fade));
    const __m256i v255 = _mm256_set1_epi16(255);
    const __m512i v256 = _mm512_set1_epi16(256);
    const __m256i vdone = _mm256_set1_epi16(-1);
    const __m512i byte3 = _mm512_set1_epi32(int32_t(kByte3));
    const __m512i zero = _mm512_setzero_si512();
    // 16-bit lane j of an unpacked half holds a channel of pixel 4 * (j / 8) + (j % 8) / 4
    // (low unpack) or that + 2 (high unpack): the weight goes there.
    alignas(64) static const int16_t kLo[32] = {0, 0, 0, 0, 1, 1, 1, 1, 4,  4,  4,  4,  5,  5,  5,  5,
                                                8, 8, 8, 8, 9, 9, 9, 9, 12, 12, 12, 12, 13, 13, 13, 13};
    alignas(64) static const int16_t kHi[32] = {2,  2,  2,  2,  3,  3,  3,  3,  6,  6,  6,  6,  7,  7,  7,  7,
                                                10, 10, 10, 10, 11, 11, 11, 11, 14, 14, 14, 14, 15, 15, 15, 15};
    const __m512i idxLo = _mm512_load_si512(kLo), idxHi = _mm512_load_si512(kHi);
    int64_t finished = 0;
    for (int x = 0; x < width; x += 16) {
        const int n = std::min(16, width - x);
        // One bit for each pixel still inside the row. A width of 20 gives 0xFFFF first and then
        // 0x000F, and the masked loads and stores do not touch memory beyond the row.
        const __mmask16 k = n == 16 ? __mmask16(0xFFFF) : __mmask16((1u << n) - 1);
        const __m256i vp = _mm256_maskz_loadu_epi16(k, p + x);
        const __m256i vm = _mm256_cvtepu8_epi16(_mm_maskz_loadu_epi8(k, m + x));
        // Three conditions in one mask: inside the row, not finished, and map value below the
        // level. The loads, stores and counts that follow hang on it.
        const __mmask16 run = _mm256_mask_cmplt_epu16_mask(_mm256_mask_cmpneq_epu16_mask(k, vp, vdone), vm, vlevel);
        if (!run) continue;
        const __m256i np = _mm256_add_epi16(vp, vfade);
        const __mmask16 done = _mm256_mask_cmpgt_epu16_mask(run, np, v255);
        const __mmask16 blend = __mmask16(run & ~done);
        // Finishing lanes store 0xFFFF, blending ones their new progress; the rest of the array is
        // not written.
        _mm256_mask_storeu_epi16(p + x, run, _mm256_mask_mov_epi16(np, done, vdone));
        finished += __builtin_popcount(unsigned(done));
        const __m512i vb = _mm512_maskz_loadu_epi32(run, b + x);
        // Finishing pixels take the back pixel whole, so this is already the result when no pixel
        // blends, and the snapshot and front need not be read.
        __m512i out = vb;
        if (blend) {
            const __m512i vs = _mm512_maskz_loadu_epi32(blend, s + x);
            const __m512i vf = _mm512_maskz_loadu_epi32(blend, f + x);
            // The cast leaves the upper half undefined. That does no harm, since the indices in
            // kLo and kHi go no higher than 15 and so pick from the lower half only.
            const __m512i w = _mm512_castsi256_si512(np);
            const __m512i wlo = _mm512_permutexvar_epi16(idxLo, w), whi = _mm512_permutexvar_epi16(idxHi, w);
            const __m512i lo = _mm512_srli_epi16(
                _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(vb, zero), wlo),
                                 _mm512_mullo_epi16(_mm512_unpacklo_epi8(vs, zero), _mm512_sub_epi16(v256, wlo))),
                8);
            const __m512i hi = _mm512_srli_epi16(
                _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(vb, zero), whi),
                                 _mm512_mullo_epi16(_mm512_unpackhi_epi8(vs, zero), _mm512_sub_epi16(v256, whi))),
                8);
            // Colour bytes from the mix, byte 3 from the front.
            const __m512i mixed = _mm512_ternarylogic_epi32(byte3, vf, _mm512_packus_epi16(lo, hi), 0xCA);
            out = _mm512_mask_mov_epi32(vb, blend, mixed);
        }
        _mm512_mask_storeu_epi32(f + x, run, out);
    }
    *lpFinished += finished;
}

// The fade's whole row 16 pixels at a time, the last few under a mask.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void FadeRowAvx512(uint32_t* f, const uint32_t* b, int width,
                                                                       int d) {
    // A step of 0 in byte 3 leaves it as the front has it (see FadeToward).
    const __m512i vd = _mm512_set1_epi32(int32_t(uint32_t(d) * 0x010101u));
    for (int x = 0; x < width; x += 16) {
        const int n = std::min(16, width - x);
        const __mmask16 k = n == 16 ? __mmask16(0xFFFF) : __mmask16((1u << n) - 1);
        const __m512i vf = _mm512_maskz_loadu_epi32(k, f + x);
        const __m512i vb = _mm512_maskz_loadu_epi32(k, b + x);
        // With a back value of 90 and a step of 4, a front of 100 gives down 96 and up 90, and the
        // sum (96 - 90) + 90 is 96. A front of 80 gives down 90 and up 84, and the sum is 0 + 84.
        // The saturating operations stop values near 0 and 255 from wrapping.
        const __m512i down = _mm512_max_epu8(vb, _mm512_subs_epu8(vf, vd));
        const __m512i up = _mm512_min_epu8(vb, _mm512_adds_epu8(vf, vd));
        _mm512_mask_storeu_epi32(f + x, k, _mm512_adds_epu8(_mm512_subs_epu8(down, vb), up));
    }
}

// The fade's row loop 8 pixels at a time; returns how far it got.
__attribute__((target("avx2"))) int FadeRowAvx2(uint32_t* f, const uint32_t* b, int width, int d) {
    const __m256i vd = _mm256_set1_epi32(int32_t(uint32_t(d) * 0x010101u));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i vf = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + x));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + x));
        const __m256i down = _mm256_max_epu8(vb, _mm256_subs_epu8(vf, vd));
        const __m256i up = _mm256_min_epu8(vb, _mm256_adds_epu8(vf, vd));
        // No mask is needed for byte 3, since the zero step there makes the sum return the front's
        // own value.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(f + x), _mm256_adds_epu8(_mm256_subs_epu8(down, vb), up));
    }
    return x;
}

// The cross-fade's row loop 8 pixels at a time; returns how far it got.
__attribute__((target("avx2"))) int CrossFadeRowAvx2(uint32_t* f, const uint32_t* b, const uint32_t* s, int width,
                                                     int w) {
    // The weights run from 0 to 256 and the low 16 bits of each product are kept, so a weight of
    // 256 gives the back's colours exactly.
    const __m256i vwb = _mm256_set1_epi16(int16_t(w));
    const __m256i vws = _mm256_set1_epi16(int16_t(256 - w));
    const __m256i byte3 = _mm256_set1_epi32(int32_t(kByte3));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + x));
        const __m256i vs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        const __m256i vf = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + x));
        // Unpacking works per 128-bit half, and so does the pack: the order comes back.
        const __m256i zero = _mm256_setzero_si256();
        const __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(vb, zero), vwb),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(vs, zero), vws)),
            8);
        const __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(vb, zero), vwb),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(vs, zero), vws)),
            8);
        // The blend goes by the top bit of each mask byte, so byte 3 comes from the front and the
        // colours from the mix.
        const __m256i mixed = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), vf, byte3);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(f + x), mixed);
    }
    return x;
}

}  // namespace
#endif

// Gives the back picture's weights for a cross-fade of 8, 16 or 32 steps, or nullptr for another
// count. A table holds steps - 1 entries and ends below 256, so the last step, the complete back
// picture, is not in it; CrossFade reaches that with a weight of 256.
const uint8_t* CrossFadeWeights(int steps) {
    switch (steps) {
    case 8: return kWeights8;
    case 16: return kWeights16;
    case 32: return kWeights32;
    default: return nullptr;
    }
}

// Sets the front to w parts of the back and 256 - w parts of the snapshot. Since the old front
// supplies only byte 3, rounding does not build up from step to step. The rectangle includes its
// right and bottom edges and is not clipped, so it has to lie inside all three pictures.
void CrossFade(uint32_t* front, const uint32_t* back, const uint32_t* snap, int stride,
               const PixelRect& rc, int w) {
    if (rc.Empty()) return;
    w = std::clamp(w, 0, 256);
    const uint32_t wb = uint32_t(w), ws = uint32_t(256 - w);
    const int width = rc.right - rc.left + 1;
    for (int y = rc.top; y <= rc.bottom; ++y) {
        const size_t row = size_t(y) * size_t(stride) + size_t(rc.left);
        uint32_t* f = front + row;
        const uint32_t* b = back + row;
        const uint32_t* s = snap + row;
        int x = 0;
#if KRS_TRANSITION_AVX2
        // The 512-bit level takes this loop as well, as the cross-fade has no wider one. A row of
        // 15 pixels is then split into 8 here, 4 in the SSE2 loop and 3 one by one.
        if (g_level >= VectorLevel::Avx2) x = CrossFadeRowAvx2(f, b, s, width, int(wb));
#endif
#if KRS_TRANSITION_SSE2
        const __m128i zero = _mm_setzero_si128();
        const __m128i vwb = _mm_set1_epi16(int16_t(wb));
        const __m128i vws = _mm_set1_epi16(int16_t(ws));
        const __m128i byte3 = _mm_set1_epi32(int32_t(kByte3));
        for (; g_level >= VectorLevel::Sse2 && x + 4 <= width; x += 4) {
            __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
            __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            __m128i vf = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + x));
            __m128i lo = Mix16(_mm_unpacklo_epi8(vb, zero), _mm_unpacklo_epi8(vs, zero), vwb, vws);
            __m128i hi = Mix16(_mm_unpackhi_epi8(vb, zero), _mm_unpackhi_epi8(vs, zero), vwb, vws);
            __m128i mixed = _mm_packus_epi16(lo, hi);
            // Puts the front's byte 3 back over the mixed one.
            mixed = _mm_or_si128(_mm_andnot_si128(byte3, mixed), _mm_and_si128(byte3, vf));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(f + x), mixed);
        }
#endif
        for (; x < width; ++x) f[x] = MixPixel(b[x], s[x], wb, ws, f[x]);
    }
}

// Moves each colour channel of the front up to d nearer to the back. The front is both input and
// output, so the fade advances by repeated calls: a channel 100 away arrives after four calls with
// d = 30. A d of 0 changes nothing and 255 arrives in one call.
void FadeToward(uint32_t* front, const uint32_t* back, int stride, const PixelRect& rc, int d) {
    if (rc.Empty()) return;
    d = std::clamp(d, 0, 255);
    const int width = rc.right - rc.left + 1;
    for (int y = rc.top; y <= rc.bottom; ++y) {
        const size_t row = size_t(y) * size_t(stride) + size_t(rc.left);
        uint32_t* f = front + row;
        const uint32_t* b = back + row;
        int x = 0;
#if KRS_TRANSITION_AVX2
        if (g_level >= VectorLevel::Avx512) {
            FadeRowAvx512(f, b, width, d);
            // The 512-bit function has done the whole row, including its tail, so the loops below
            // are passed over.
            continue;
        }
        if (g_level >= VectorLevel::Avx2) x = FadeRowAvx2(f, b, width, d);
#endif
#if KRS_TRANSITION_SSE2
        // A step of 0 in byte 3: there max and min pick the front and the back in
        // some order, and the sum below gives the front back.
        const __m128i vd = _mm_set1_epi32(int32_t(uint32_t(d) * 0x010101u));
        for (; g_level >= VectorLevel::Sse2 && x + 4 <= width; x += 4) {
            __m128i vf = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + x));
            __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
            // Above b: max(b, f - d), which is b when f is below. Below b: min(b, f + d),
            // which is b when f is above. Exactly one of the two differs from b.
            __m128i down = _mm_max_epu8(vb, _mm_subs_epu8(vf, vd));
            __m128i up = _mm_min_epu8(vb, _mm_adds_epu8(vf, vd));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(f + x), _mm_adds_epu8(_mm_subs_epu8(down, vb), up));
        }
#endif
        for (; x < width; ++x) f[x] = FadePixel(f[x], b[x], d);
    }
}

// Copies whole pixels, byte 3 included. It uses memcpy, so the two pictures must not share memory
// within the rectangle.
void CopyRect(uint32_t* dst, const uint32_t* src, int stride, const PixelRect& rc) {
    if (rc.Empty()) return;
    const size_t bytes = size_t(rc.right - rc.left + 1) * sizeof(uint32_t);
    // Rows that span the full stride lie one after another in memory, so a single copy covers them
    // all.
    if (rc.left == 0 && rc.right == stride - 1) {
        std::memcpy(dst + size_t(rc.top) * size_t(stride), src + size_t(rc.top) * size_t(stride),
                    bytes * size_t(rc.bottom - rc.top + 1));
        return;
    }
    for (int y = rc.top; y <= rc.bottom; ++y) {
        const size_t row = size_t(y) * size_t(stride) + size_t(rc.left);
        std::memcpy(dst + row, src + row, bytes);
    }
}

// Fills dst at (X, Y) from src at (X + dx, Y + dy) and leaves pixels without a source as they
// were. With a width of 640, dx = 10 fills columns 0 to 629, and dx = -10 fills columns 10 to 639.
// The two buffers must not overlap.
void ShiftCopy(uint32_t* dst, const uint32_t* src, int width, int height, int dx, int dy) {
    // Destination columns X with 0 <= X + dx < width, rows likewise.
    const int64_t x0 = std::max<int64_t>(0, -int64_t(dx)), x1 = std::min<int64_t>(width, int64_t(width) - dx);
    const int64_t y0 = std::max<int64_t>(0, -int64_t(dy)), y1 = std::min<int64_t>(height, int64_t(height) - dy);
    // A shift by the whole width or height, or more, leaves nothing to copy.
    if (x0 >= x1 || y0 >= y1) return;
    const size_t bytes = size_t(x1 - x0) * sizeof(uint32_t);
    for (int64_t y = y0; y < y1; ++y)
        std::memcpy(dst + size_t(y) * size_t(width) + size_t(x0),
                    src + size_t(y + dy) * size_t(width) + size_t(x0 + dx), bytes);
}


namespace {

bool SameRect(const PixelRect& a, const PixelRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Gathers for each row what lets WipeStep skip it: the lowest map value, below which no pixel
// starts, and the number of unfinished pixels. The progress array is counted as it stands, so this
// also works for a wipe already under way.
void BuildRows(WipeRows& rows, const uint8_t* map, const uint16_t* progress, int stride, const PixelRect& rc) {
    const int width = rc.right - rc.left + 1, height = rc.bottom - rc.top + 1;
    rows.rc = rc;
    rows.lowest.assign(size_t(height), 255);
    rows.left.assign(size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const size_t row = size_t(rc.top + y) * size_t(stride) + size_t(rc.left);
        rows.lowest[size_t(y)] = *std::min_element(map + row, map + row + width);
        // A row of four with two entries at 0xFFFF gives 2.
        rows.left[size_t(y)] = int32_t(width - std::count(progress + row, progress + row + width, uint16_t(0xFFFF)));
    }
}

}  // namespace

// Advances a wipe by one step and returns how many pixels finished in this call. A pixel runs once
// its map value is below the level; its progress then grows by fade and serves as the back's
// weight, until 256 makes it the back pixel and marks it 0xFFFF. With fade 64 a fresh pixel shows
// weights 64, 128 and 192 and finishes on the fourth step. Entries of progress must be below 256
// or 0xFFFF.
int64_t WipeStep(uint32_t* front, const uint32_t* back, const uint32_t* snap,
                 const uint8_t* map, uint16_t* progress, int stride, const PixelRect& rc,
                 int32_t level, int fade, WipeRows* rows) {
    if (rc.Empty()) return 0;
    // At least 1, so that a running pixel gets to its end; at most 256, which finishes it in one
    // step and keeps the 16-bit sums small.
    fade = std::clamp(fade, 1, 256);
    // Only the rectangle and the row count are compared. A caller that changes the map or resets
    // progress for the same rectangle must clear rows itself, or the old counts go on deciding
    // which rows are skipped.
    if (rows && (!SameRect(rows->rc, rc) || rows->left.size() != size_t(rc.bottom - rc.top + 1)))
        BuildRows(*rows, map, progress, stride, rc);
    int64_t finished = 0;
    const int width = rc.right - rc.left + 1;
    for (int y = rc.top; y <= rc.bottom; ++y) {
        // A row whose pixels have all finished, or none of which has started, stays as it is.
        if (rows && (rows->left[size_t(y - rc.top)] == 0 || int32_t(rows->lowest[size_t(y - rc.top)]) >= level))
            continue;
        const int64_t before = finished;
        const size_t row = size_t(y) * size_t(stride) + size_t(rc.left);
        uint32_t* f = front + row;
        const uint32_t* b = back + row;
        const uint32_t* s = snap + row;
        const uint8_t* m = map + row;
        uint16_t* p = progress + row;
        int x = 0;
#if KRS_TRANSITION_AVX2
        if (g_level >= VectorLevel::Avx512) {
            WipeRowAvx512(f, b, s, m, p, width, level, fade, &finished);
            // The 512-bit function has finished the row, and this makes the remaining loops do
            // nothing.
            x = width;
        } else if (g_level >= VectorLevel::Avx2) {
            x = WipeRowAvx2(f, b, s, m, p, width, level, fade, &finished);
        }
#endif
#if KRS_TRANSITION_SSE2
        // Levels above 256 start every pixel; the clamp keeps the compare in 16 bits.
        const __m128i vlevel = _mm_set1_epi16(int16_t(std::clamp<int32_t>(level, 0, 256)));
        const __m128i vfade = _mm_set1_epi16(int16_t(fade));
        const __m128i v256 = _mm_set1_epi16(256);
        const __m128i vdone = _mm_set1_epi16(-1);
        const __m128i zero = _mm_setzero_si128();
        const __m128i byte3 = _mm_set1_epi32(int32_t(kByte3));
        for (; g_level >= VectorLevel::Sse2 && x + 8 <= width; x += 8) {
            __m128i vp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
            __m128i vm = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + x)), zero);
            __m128i running = _mm_andnot_si128(_mm_cmpeq_epi16(vp, vdone), _mm_cmplt_epi16(vm, vlevel));
            if (_mm_movemask_epi8(running) == 0) continue;
            // Unfinished progress stays below 256, so the sum needs no wrap.
            __m128i np = _mm_add_epi16(vp, vfade);
            // There is only a greater-than compare here, so reaching 256 is tested as greater than
            // 255.
            __m128i done = _mm_and_si128(running, _mm_cmpgt_epi16(np, _mm_sub_epi16(v256, _mm_set1_epi16(1))));
            __m128i blend = _mm_andnot_si128(done, running);
            __m128i newp = _mm_or_si128(_mm_and_si128(blend, np), _mm_andnot_si128(running, vp));
            newp = _mm_or_si128(newp, done);  // finished: 0xFFFF
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), newp);
            finished += __builtin_popcount(unsigned(_mm_movemask_epi8(done))) / 2;

            // Per-pixel weights spread over each pixel's four channel lanes.
            __m128i wlo = _mm_unpacklo_epi16(np, np);  // p0 p0 p1 p1 p2 p2 p3 p3
            __m128i whi = _mm_unpackhi_epi16(np, np);  // p4 p4 ... p7 p7
            const __m128i w[4] = {_mm_unpacklo_epi32(wlo, wlo), _mm_unpackhi_epi32(wlo, wlo),
                                  _mm_unpacklo_epi32(whi, whi), _mm_unpackhi_epi32(whi, whi)};
            // Pixel masks, 32 bits a pixel, from the 16-bit lane masks.
            const __m128i dmask[2] = {_mm_unpacklo_epi16(done, done), _mm_unpackhi_epi16(done, done)};
            const __m128i bmask[2] = {_mm_unpacklo_epi16(blend, blend), _mm_unpackhi_epi16(blend, blend)};
            for (int half = 0; half < 2; ++half) {
                const int at = x + half * 4;
                __m128i vf = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + at));
                __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
                __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
                __m128i w0 = w[half * 2], w1 = w[half * 2 + 1];
                __m128i lo = Mix16(_mm_unpacklo_epi8(vb, zero), _mm_unpacklo_epi8(vs, zero), w0,
                                   _mm_sub_epi16(v256, w0));
                __m128i hi = Mix16(_mm_unpackhi_epi8(vb, zero), _mm_unpackhi_epi8(vs, zero), w1,
                                   _mm_sub_epi16(v256, w1));
                __m128i mixed = _mm_packus_epi16(lo, hi);
                mixed = _mm_or_si128(_mm_andnot_si128(byte3, mixed), _mm_and_si128(byte3, vf));
                __m128i out = _mm_or_si128(_mm_and_si128(dmask[half], vb), _mm_and_si128(bmask[half], mixed));
                // Pixels that neither blend nor finish keep the front; the three masks do not
                // overlap, so ORing the parts is enough.
                __m128i keep = _mm_andnot_si128(_mm_or_si128(dmask[half], bmask[half]), vf);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(f + at), _mm_or_si128(out, keep));
            }
        }
#endif
        // The rule in its plain form, which the vector loops must match. It does the end of a row,
        // or the whole row when no vector level is in use.
        for (; x < width; ++x) {
            if (p[x] == 0xFFFF || int32_t(m[x]) >= level) continue;
            uint32_t np = uint32_t(p[x]) + uint32_t(fade);
            if (np >= 256) {
                f[x] = b[x];
                p[x] = 0xFFFF;
                ++finished;
            } else {
                p[x] = uint16_t(np);
                // s + (((b - s) * p) >> 8) with an arithmetic shift equals
                // (b * p + s * (256 - p)) >> 8, which stays unsigned.
                f[x] = MixPixel(b[x], s[x], np, 256 - np, f[x]);
            }
        }
        // Holds for each path only because all of them add to finished. A pixel finished but not
        // counted would keep the row from ever being skipped as complete.
        if (rows) rows->left[size_t(y - rc.top)] -= int32_t(finished - before);
    }
    return finished;
}

}  // namespace transition
