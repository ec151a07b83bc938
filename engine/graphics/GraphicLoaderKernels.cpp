/*
 * Turns rows of decoded picture bytes into 32-bit pixels, from three separate planes, packed R G B
 * or packed R G B A, and undoes a running XOR over bytes. Each public function starts with the
 * widest vector loop that the build and the processor allow, in blocks of 16, and a plain loop
 * finishes from the index where that stopped. Rows shorter than 16 therefore go through the plain
 * loop alone, and a length of 0 touches nothing. Loads and stores are unaligned, so callers need
 * no special alignment.
 */
#include "engine/graphics/GraphicLoaderKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Byte shuffles chosen at run time where the processor has them.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Compiling these variants needs no SSSE3 build flag, because the target attribute enables the
// instructions per function. They must therefore stay behind HasSsse3(), or an older processor
// would stop on an illegal instruction.
#define KRS_LOAD_SSSE3 1
#endif

namespace loadkernel {
namespace {

inline uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

#if KRS_LOAD_SSSE3
bool HasSsse3() {
  // The static is initialised on the first call, so the processor is asked once and later rows
  // just read the flag.
  static const bool s_ssse3 = __builtin_cpu_supports("ssse3");
  return s_ssse3;
}

// R G B -> B G R 0 for the four pixels in bytes 0..11.
__attribute__((target("ssse3"))) inline __m128i Rgb4(__m128i v) {
  // An index of -1 has its top bit set, which makes the shuffle write 0; that is how byte 3 is
  // cleared.
  return _mm_shuffle_epi8(v, _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1));
}

// Sixteen pixels (48 bytes) a step; returns how far it got.
__attribute__((target("ssse3"))) size_t RgbSsse3(uint32_t* d, const uint8_t* s, size_t n) {
  size_t x = 0;
  // The bound counts pixels: 16 of them are exactly the 48 bytes loaded below, so no load runs
  // past the row.
  for (; x + 16 <= n; x += 16, s += 48) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    __m128i* out = reinterpret_cast<__m128i*>(d + x);
    _mm_storeu_si128(out, Rgb4(v0));
    // Pixels 4..7 are bytes 12..23 of the block, straddling two loads: the last 4 bytes of v0 are
    // joined with the first 12 of v1.
    _mm_storeu_si128(out + 1, Rgb4(_mm_alignr_epi8(v1, v0, 12)));
    // Pixels 8..11 are bytes 24..35: the upper 8 bytes of v1, then the lower 8 of v2.
    _mm_storeu_si128(out + 2, Rgb4(_mm_alignr_epi8(v2, v1, 8)));
    // Pixels 12..15 are bytes 36..47, so v2 moves down by 4 to bring them to bytes 0..11, where
    // Rgb4 expects them.
    _mm_storeu_si128(out + 3, Rgb4(_mm_srli_si128(v2, 4)));
  }
  return x;
}

__attribute__((target("ssse3"))) size_t RgbaSsse3(uint32_t* d, uint8_t* a, const uint8_t* s, size_t n) {
  const __m128i colour = _mm_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
  // The alpha bytes of the k-th four pixels into bytes 4k..4k+3.
  const __m128i m0 = _mm_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i m1 = _mm_setr_epi8(-1, -1, -1, -1, 3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i m2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 3, 7, 11, 15, -1, -1, -1, -1);
  const __m128i m3 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 3, 7, 11, 15);
  size_t x = 0;
  for (; x + 16 <= n; x += 16, s += 64) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48));
    __m128i* out = reinterpret_cast<__m128i*>(d + x);
    _mm_storeu_si128(out, _mm_shuffle_epi8(v0, colour));
    _mm_storeu_si128(out + 1, _mm_shuffle_epi8(v1, colour));
    _mm_storeu_si128(out + 2, _mm_shuffle_epi8(v2, colour));
    _mm_storeu_si128(out + 3, _mm_shuffle_epi8(v3, colour));
    // Each shuffle fills its own four bytes and zeroes the other twelve, so OR joins the 16 alpha
    // values in pixel order.
    const __m128i av = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v0, m0), _mm_shuffle_epi8(v1, m1)),
                                    _mm_or_si128(_mm_shuffle_epi8(v2, m2), _mm_shuffle_epi8(v3, m3)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(a + x), av);
  }
  return x;
}
#endif

}  // namespace

void PlanesToPixels(uint32_t* d, const uint8_t* b, const uint8_t* g, const uint8_t* r, size_t n) {
  size_t x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; x + 16 <= n; x += 16) {
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    const __m128i vg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + x));
    const __m128i vr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + x));
    // b g pairs and r 0 pairs, then the pairs of pairs: b g r 0 per pixel.
    const __m128i bg_lo = _mm_unpacklo_epi8(vb, vg), bg_hi = _mm_unpackhi_epi8(vb, vg);
    const __m128i r0_lo = _mm_unpacklo_epi8(vr, zero), r0_hi = _mm_unpackhi_epi8(vr, zero);
    __m128i* out = reinterpret_cast<__m128i*>(d + x);
    _mm_storeu_si128(out, _mm_unpacklo_epi16(bg_lo, r0_lo));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bg_lo, r0_lo));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bg_hi, r0_hi));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bg_hi, r0_hi));
  }
#endif
  for (; x < n; ++x) d[x] = Rgb(r[x], g[x], b[x]);
}

void RgbToPixels(uint32_t* d, const uint8_t* rgb, size_t n) {
  size_t x = 0;
#if KRS_LOAD_SSSE3
  if (HasSsse3()) x = RgbSsse3(d, rgb, n);
#endif
  // The source resumes at 3 * x because x counts pixels; after one block of 16 that is byte 48.
  for (const uint8_t* s = rgb + 3 * x; x < n; ++x, s += 3) d[x] = Rgb(s[0], s[1], s[2]);
}

void RgbaToPixels(uint32_t* d, uint8_t* a, const uint8_t* rgba, size_t n) {
  size_t x = 0;
#if KRS_LOAD_SSSE3
  if (HasSsse3()) x = RgbaSsse3(d, a, rgba, n);
#endif
  for (const uint8_t* s = rgba + 4 * x; x < n; ++x, s += 4) {
    d[x] = Rgb(s[0], s[1], s[2]);
    a[x] = s[3];
  }
}

// Works in place. With input 1, 2, 3, 4 the bytes become 1, 3, 0, 4.
void RunningXor(uint8_t* v, size_t n) {
  size_t i = 0;
  uint8_t carry = 0;
#if defined(__SSE2__)
  __m128i c = _mm_setzero_si128();  // the XOR of everything before, in every byte
  for (; i + 16 <= n; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
    // After this step a byte holds the XOR of itself and the one before. The shifts by 2, 4 and 8
    // double that span to 4, 8 and 16 bytes, giving the running XOR within the block.
    x = _mm_xor_si128(x, _mm_slli_si128(x, 1));
    x = _mm_xor_si128(x, _mm_slli_si128(x, 2));
    x = _mm_xor_si128(x, _mm_slli_si128(x, 4));
    x = _mm_xor_si128(x, _mm_slli_si128(x, 8));
    // Byte 15 (this block's own total) into every byte.
    __m128i last = _mm_unpackhi_epi8(x, x);
    last = _mm_shuffle_epi32(_mm_shufflehi_epi16(last, 0xFF), 0xFF);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v + i), _mm_xor_si128(x, c));
    // last was taken from x before c was mixed in, so it is this block's total alone. Adding it to
    // c after the store prepares the carry for the next block.
    c = _mm_xor_si128(c, last);
  }
  // All bytes of c are equal, so the lowest one serves as the carry for the remaining bytes.
  carry = uint8_t(_mm_cvtsi128_si32(c));
#endif
  for (; i < n; ++i) v[i] = carry = uint8_t(carry ^ v[i]);
}

}  // namespace loadkernel
