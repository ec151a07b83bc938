#include "engine/graphics/GDIGraphicKernels.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Eight pixels a step where the processor has AVX2, chosen at run time.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KRS_GDI_AVX2 1
#endif

namespace gdikernel {
namespace {

// (s * t + d * (257 - t)) >> 8 per channel, red and blue in one multiply.
inline uint32_t Mix(uint32_t s, uint32_t d, uint32_t t) {
  // The weights t and 257 - t sum to 257, so a channel reaches at most 255 * 257 = 65535 and
  // cannot carry into its neighbour, which lets red and blue share a multiply. With s = 200, d =
  // 100 and t = 128 the result is (25600 + 12900) >> 8 = 150.
  const uint32_t u = 257 - t;
  const uint32_t rb = (((s & 0xFF00FF) * t + (d & 0xFF00FF) * u) >> 8) & 0xFF00FF;
  const uint32_t g = (((s & 0x00FF00) * t + (d & 0x00FF00) * u) >> 8) & 0x00FF00;
  return rb | g;
}

inline uint32_t AddSat(uint32_t s, uint32_t d, uint32_t k) {
  uint32_t rb = (d & 0xFF00FF) + ((((s & 0xFF00FF) * k) >> 8) & 0xFF00FF);
  uint32_t g = (d & 0x00FF00) + ((((s & 0x00FF00) * k) >> 8) & 0x00FF00);
  // Bit 8 of each sum is its carry. Subtracting it from 0x100 gives 0xFF, which the OR turns into
  // a full channel; without a carry, 0x100 sets just a bit that the next mask removes. Blue 200 +
  // 100 = 300 carries and becomes 255.
  rb |= 0x1000100 - ((rb >> 8) & 0x10001);
  rb &= 0xFF00FF;
  if (g & 0x10000) g = 0xFF00;
  return rb | g;
}

#if defined(__SSE2__)
// Mixes four pixels with per-pixel weights t (16-bit, each repeated over its four
// channels in t_lo for pixels 0-1 and t_hi for pixels 2-3).
inline __m128i Mix4(__m128i s, __m128i d, __m128i t_lo, __m128i t_hi) {
  const __m128i zero = _mm_setzero_si128(), c257 = _mm_set1_epi16(257);
  // Bytes are widened to 16 bits; the sum peaks at 65535, so it fits an unsigned lane, and after
  // the logical shift the packing has nothing to saturate.
  __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), t_lo),
                             _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(c257, t_lo)));
  __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), t_hi),
                             _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(c257, t_hi)));
  return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

// Four alpha bytes -> 32-bit lanes.
inline __m128i Alpha32(uint32_t a4) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(a4)), zero), zero);
}

// 32-bit lanes of weights -> 16-bit weights repeated over each pixel's channels.
inline void Spread(__m128i t32, __m128i* lo, __m128i* hi) {
  // t fits 16 bits: copy it into both halves of each lane, then widen pairs.
  const __m128i t16 = _mm_or_si128(t32, _mm_slli_epi32(t32, 16));
  *lo = _mm_unpacklo_epi32(t16, t16);
  *hi = _mm_unpackhi_epi32(t16, t16);
}
#endif

#if KRS_GDI_AVX2
bool HasAvx2() {
  static const bool s_avx2 = __builtin_cpu_supports("avx2");
  return s_avx2;
}

// Eight alpha bytes in every 64-bit lane.
__attribute__((target("avx2"))) inline __m256i Broadcast8(const uint8_t* a) {
  long long v;
  std::memcpy(&v, a, 8);
  return _mm256_set1_epi64x(v);
}

// a in both 16-bit halves of each 32-bit lane, zero-extended.
__attribute__((target("avx2"))) inline __m256i Spread8(__m256i a8) {
  const int8_t z = -1;
  return _mm256_shuffle_epi8(a8, _mm256_setr_epi8(0, z, 0, z, 1, z, 1, z, 2, z, 2, z, 3, z, 3, z,  //
                                                  4, z, 4, z, 5, z, 5, z, 6, z, 6, z, 7, z, 7, z));
}

// (s * t + d * (257 - t)) >> 8 per colour channel for 8 pixels, t (0..256) given in
// both 16-bit halves of each lane (t2) and u2 = 257 - t2 likewise; byte 3 comes out 0.
// The pixels stay whole: blue and red are weighted in the two 16-bit halves of each
// lane, green and byte 3 likewise after a shift by 8 (the sums stay below 65536);
// the result takes blue and red from the first, green alone from the second.
__attribute__((target("avx2"))) inline __m256i Mix8(__m256i sv, __m256i dv, __m256i t2, __m256i u2) {
  const __m256i low = _mm256_set1_epi32(0x00FF00FF);
  const __m256i even = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(sv, low), t2),
                                        _mm256_mullo_epi16(_mm256_and_si256(dv, low), u2));
  const __m256i odd = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(sv, 8), t2),
                                       _mm256_mullo_epi16(_mm256_srli_epi16(dv, 8), u2));
  return _mm256_blendv_epi8(_mm256_srli_epi16(even, 8), odd, _mm256_set1_epi32(0x0000FF00));
}

// The masks are tested as vectors: scalar tests of the alpha bytes cost about as much
// as the blend itself.
__attribute__((target("avx2"))) inline int Lanes(__m256i m) { return _mm256_movemask_ps(_mm256_castsi256_ps(m)); }

__attribute__((target("avx2"))) inline __m256i Blend8(__m256i sv, __m256i dv, __m256i a8, bool ends) {
  const __m256i a2 = Spread8(a8);
  __m256i r = Mix8(sv, dv, _mm256_add_epi16(a2, _mm256_set1_epi16(1)), _mm256_sub_epi16(_mm256_set1_epi16(256), a2));
  // a = 255 and a = 0 take the source or the destination whole, byte 3 included.
  if (ends) {
    r = _mm256_blendv_epi8(r, sv, _mm256_cmpeq_epi32(a2, _mm256_set1_epi32(0x00FF00FF)));
    r = _mm256_blendv_epi8(r, dv, _mm256_cmpeq_epi32(a2, _mm256_setzero_si256()));
  }
  return r;
}

// Sixteen pixels a step: their alpha bytes are tested together, then blended as two
// groups of eight.
__attribute__((target("avx2"))) int AlphaRowAvx2(uint32_t* d, const uint32_t* s, const uint8_t* a, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const int m0 = _mm_movemask_epi8(_mm_cmpeq_epi8(a16, _mm_setzero_si128()));
    if (m0 == 0xFFFF) continue;
    const int m255 = _mm_movemask_epi8(_mm_cmpeq_epi8(a16, _mm_set1_epi8(-1)));
    __m256i* dp = reinterpret_cast<__m256i*>(d + i);
    const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
    if (m255 == 0xFFFF) {
      _mm256_storeu_si256(dp, s0);
      _mm256_storeu_si256(dp + 1, s1);
      continue;
    }
    const bool ends = (m0 | m255) != 0;
    const __m256i lo = _mm256_broadcastq_epi64(a16), hi = _mm256_broadcastq_epi64(_mm_unpackhi_epi64(a16, a16));
    _mm256_storeu_si256(dp, Blend8(s0, _mm256_loadu_si256(dp), lo, ends));
    _mm256_storeu_si256(dp + 1, Blend8(s1, _mm256_loadu_si256(dp + 1), hi, ends));
  }
  return i;
}

__attribute__((target("avx2"))) int OpacityRowAvx2(uint32_t* d, const uint32_t* s, const uint8_t* a, int n,
                                                   uint32_t o) {
  const __m256i one = _mm256_set1_epi16(1), c257 = _mm256_set1_epi16(257), zero = _mm256_setzero_si256();
  const __m256i ov = _mm256_set1_epi16(int16_t(o));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // (a + 1) * o stays below 65536 for o <= 255.
    const __m256i t = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_add_epi16(Spread8(Broadcast8(a + i)), one), ov), 8);
    const __m256i kept = _mm256_cmpeq_epi32(t, zero);
    const int m = Lanes(kept);
    if (m == 0xFF) continue;
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    __m256i r = Mix8(sv, dv, t, _mm256_sub_epi16(c257, t));
    // t = 0 keeps the destination whole, byte 3 included.
    if (m) r = _mm256_blendv_epi8(r, dv, kept);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), r);
  }
  return i;
}
#endif

}  // namespace

void AlphaRow(uint32_t* d, const uint32_t* s, const uint8_t* a, int n) {
  int i = 0;
#if KRS_GDI_AVX2
  if (HasAvx2()) i = AlphaRowAvx2(d, s, a, n);
#endif
#if defined(__SSE2__)
  const __m128i one = _mm_set1_epi32(1), c255 = _mm_set1_epi32(255), zero = _mm_setzero_si128();
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= n; i += 4) {
    uint32_t a4;
    std::memcpy(&a4, a + i, 4);
    if (a4 == 0) continue;
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (a4 == 0xFFFFFFFFu) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
      continue;
    }
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i av = Alpha32(a4);
    __m128i lo, hi;
    Spread(_mm_add_epi32(av, one), &lo, &hi);
    // t = 256 gives the source and t = 1 the destination exactly, byte 3 included;
    // every other pixel gets byte 3 cleared.
    __m128i r = Mix4(sv, dv, lo, hi);
    const __m128i keep = _mm_or_si128(_mm_cmpeq_epi32(av, zero), _mm_cmpeq_epi32(av, c255));
    r = _mm_and_si128(r, _mm_or_si128(keep, rgb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), r);
  }
#endif
  for (; i < n; ++i) {
    const uint32_t av = a[i];
    if (av == 255) d[i] = s[i];
    else if (av != 0) d[i] = Mix(s[i], d[i], av + 1);
  }
}

void OpacityRow(uint32_t* d, const uint32_t* s, const uint8_t* a, int n, uint32_t o) {
  int i = 0;
#if KRS_GDI_AVX2
  if (HasAvx2()) i = OpacityRowAvx2(d, s, a, n, o);
#endif
#if defined(__SSE2__)
  const __m128i one = _mm_set1_epi32(1), zero = _mm_setzero_si128(), rgb = _mm_set1_epi32(0x00FFFFFF);
  const __m128i ov = _mm_set1_epi32(int(o));
  for (; i + 4 <= n; i += 4) {
    uint32_t a4;
    std::memcpy(&a4, a + i, 4);
    if (a4 == 0 && o < 256) continue;  // t = 0 for all four
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    // (a + 1) * o stays below 65536 for o <= 255.
    const __m128i t = _mm_srli_epi32(_mm_mullo_epi16(_mm_add_epi32(Alpha32(a4), one), ov), 8);
    __m128i lo, hi;
    Spread(t, &lo, &hi);
    __m128i r = Mix4(sv, dv, lo, hi);
    const __m128i keep = _mm_cmpeq_epi32(t, zero);
    r = _mm_and_si128(r, _mm_or_si128(keep, rgb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), r);
  }
#endif
  for (; i < n; ++i) {
    const uint32_t t = ((uint32_t(a[i]) + 1) * o) >> 8;
    if (t != 0) d[i] = Mix(s[i], d[i], t);
  }
}

void AddRow(uint32_t* d, const uint32_t* s, int n, uint32_t k) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), rgb = _mm_set1_epi32(0x00FFFFFF);
  const __m128i kv = _mm_set1_epi16(int16_t(k));
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), rgb);
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), kv), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), kv), 8);
    const __m128i sum = _mm_and_si128(_mm_adds_epu8(dv, _mm_packus_epi16(lo, hi)), rgb);
    // Byte 3 of the source was masked off above, so a pixel counts as black by its colour alone;
    // it then keeps the destination whole, byte 3 included, like the scalar test.
    const __m128i black = _mm_cmpeq_epi32(sv, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_or_si128(_mm_and_si128(black, dv), _mm_andnot_si128(black, sum)));
  }
#endif
  for (; i < n; ++i)
    if (s[i] & 0xFFFFFF) d[i] = AddSat(s[i], d[i], k);
}

void DarkenRow(uint32_t* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // The shift pushes the low bit of each channel into the top of the channel below, and the 0x7F
  // masks drop it.
  const __m128i m = _mm_set1_epi32(0x007F7F7F);
  for (; i + 4 <= n; i += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_and_si128(_mm_srli_epi32(v, 1), m));
  }
#endif
  for (; i < n; ++i) p[i] = (p[i] >> 1) & 0x007F7F7F;
}

}  // namespace gdikernel
