// Pixel work of the screen transitions, on plain 0x00RRGGBB buffers that share one
// row length (the screen's). The screen manager runs one of these per step over its
// dirty rectangle; they are free functions so that the benchmarks and the tests can
// drive them without a window.
#pragma once

#include <cstdint>
#include <vector>

namespace transition {

// The widest vectors the kernels use: the best the processor has, unless lowered
// (tests compare every width with the plain loop). Returns the level before.
enum class VectorLevel { Plain, Sse2, Avx2, Avx512 };
VectorLevel SetVectorLevel(VectorLevel level);

// An inclusive rectangle inside a buffer of `stride` pixels a row. Callers pass a
// rectangle that lies inside the buffers; an empty one (right < left or
// bottom < top) does nothing.
struct PixelRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right < left || bottom < top; }
    int64_t Area() const { return Empty() ? 0 : int64_t(right - left + 1) * (bottom - top + 1); }
};

// Cross-fade step: blue, green and red of `front` become
// (back * w + snap * (256 - w)) >> 8; byte 3 of `front` is kept. w in 0..256.
void CrossFade(uint32_t* front, const uint32_t* back, const uint32_t* snap, int stride,
               const PixelRect& rc, int w);

// Stepwise fade: each of blue, green and red of `front` moves toward `back` by at
// most d (0..255) and stops on it; byte 3 of `front` is kept.
void FadeToward(uint32_t* front, const uint32_t* back, int stride, const PixelRect& rc, int d);

// Copies a rectangle of `src` to the same place of `dst` (all four bytes).
void CopyRect(uint32_t* dst, const uint32_t* src, int stride, const PixelRect& rc);

// Shifted whole-screen copy: dst(X, Y) = src(X + dx, Y + dy) wherever the source
// point lies on the width x height screen; the rest of dst is left alone.
void ShiftCopy(uint32_t* dst, const uint32_t* src, int width, int height, int dx, int dy);

// What a wipe keeps per row so that a step passes over the rows it cannot change (all
// finished, or none started yet). Built by the first step that gets it, and again
// whenever the rectangle differs from the one it was built for.
struct WipeRows {
    PixelRect rc{0, 0, -1, -1};
    std::vector<uint8_t> lowest;  // per row of rc: the lowest map value
    std::vector<int32_t> left;    // per row of rc: pixels not finished
};

// One wipe step over the rectangle. A pixel whose progress is 0xFFFF is finished; one
// whose map value is at or above `level` has not started. Every other pixel gets
// progress += fade; at 256 or more it takes the back pixel and is finished, else its
// colour is snap + (((back - snap) * progress) >> 8). fade must lie in 1..256.
// Returns how many pixels finished in this step. With `rows` the same work skips the
// rows it leaves alone.
int64_t WipeStep(uint32_t* front, const uint32_t* back, const uint32_t* snap,
                 const uint8_t* map, uint16_t* progress, int stride, const PixelRect& rc,
                 int32_t level, int fade, WipeRows* rows = nullptr);

// The cross-fade weights for 8, 16 and 32 steps (n - 1 entries each); nullptr for
// any other count.
const uint8_t* CrossFadeWeights(int steps);

}  // namespace transition
