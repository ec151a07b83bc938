// One 640x480 transition step of each family against the floor of a plain 1.2 MB
// copy of the frame, and the cross-fade also against pixman's masked OVER, which
// computes the same blend from two pictures instead of three.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/graphics/TransitionKernels.h"
#include "tools/writers/wipemap_writer.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr size_t kPixels = size_t(kW) * kH;
// The corners name the last pixel, 639 and 479, not one past it.
const transition::PixelRect kScreen{0, 0, kW - 1, kH - 1};

// front is drawn into, back is the picture to reach, and snap is a copy of front as it was at the
// start. Each benchmark makes its own set, so none inherits another's drawing.
struct Frames {
    std::vector<uint32_t> front, back, snap;
    Frames() : front(kPixels), back(kPixels), snap(kPixels) {
        std::mt19937 rng(5);
        for (size_t i = 0; i < kPixels; ++i) {
            front[i] = rng() & 0xFFFFFF;
            back[i] = rng() & 0xFFFFFF;
            snap[i] = front[i];
        }
    }
};

void Floor(benchmark::State& state) {
    Frames f;
    for (auto _ : state) {
        std::memcpy(f.front.data(), f.back.data(), kPixels * 4);
        // Makes the compiler treat the written pixels as read, so the copy cannot be dropped.
        benchmark::ClobberMemory();
    }
}

void CrossFadeOurs(benchmark::State& state) {
    Frames f;
    int w = 0;
    for (auto _ : state) {
        // The weight runs from 16 to 143 and starts over, so the steps vary but stay clear of 0
        // and 255.
        transition::CrossFade(f.front.data(), f.back.data(), f.snap.data(), kW, kScreen, 16 + (w++ & 127));
        benchmark::ClobberMemory();
    }
}

void CrossFadePixman(benchmark::State& state) {
    Frames f;
    // These images wrap the vectors without copying, so the vectors must keep their storage until
    // the unrefs below.
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, f.front.data(), kW * 4);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, f.back.data(), kW * 4);
    int w = 0;
    for (auto _ : state) {
        // The same weights as in CrossFadeOurs, moved into pixman's 16-bit alpha: 16 becomes
        // 0x1000 and 143 becomes 0x8F00. As the weight changes, the mask is made again each time
        // and its cost is timed.
        pixman_color_t c{0, 0, 0, uint16_t((16 + (w++ & 127)) << 8)};
        pixman_image_t* mask = pixman_image_create_solid_fill(&c);
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        pixman_image_unref(mask);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

void FadeOurs(benchmark::State& state) {
    Frames f;
    for (auto _ : state) {
        transition::FadeToward(f.front.data(), f.back.data(), kW, kScreen, 16);
        benchmark::ClobberMemory();
        // Swapping the vectors exchanges their buffers without copying pixels, and data() is read
        // anew on each pass, so the two pictures trade roles.
        std::swap(f.front, f.back);  // keeps every channel moving
    }
}

void QuakeOurs(benchmark::State& state) {
    Frames f;
    int k = 0;
    for (auto _ : state) {
        ++k;
        // Both offsets stay within -13 to 13. As 7 and 27 share no factor, each runs through all
        // 27 values before the pair repeats; k = 1 gives -12 and -6.
        transition::ShiftCopy(f.front.data(), f.back.data(), kW, kH, (k % 27) - 13, ((k * 7) % 27) - 13);
        benchmark::ClobberMemory();
    }
}

// The average step of a whole wipe with the fixed effects' values (threshold 10, fade
// 16) over the sample data's centre-outwards map.
void WipeOurs(benchmark::State& state) {
    Frames f;
    const std::vector<uint8_t> map = krw::MakeWipeThresholds(kW, kH, 2);
    std::vector<uint16_t> progress(kPixels, 0);
    // Counts down by what WipeStep returns. When it reaches zero the wipe starts again from
    // cleared progress and level 0, with the timer paused for the reset.
    int64_t remaining = int64_t(kPixels);
    int32_t level = 0;
    for (auto _ : state) {
        if (remaining <= 0) {
            state.PauseTiming();
            std::fill(progress.begin(), progress.end(), 0);
            remaining = int64_t(kPixels);
            level = 0;
            state.ResumeTiming();
        }
        // Must rise before the step. It reaches 260 on the 26th step, past the largest value a
        // byte in the map can hold.
        level += 10;
        remaining -= transition::WipeStep(f.front.data(), f.back.data(), f.snap.data(), map.data(), progress.data(),
                                          kW, kScreen, level, 16);
        benchmark::ClobberMemory();
    }
}

// Every pixel of the screen blending (fade step 1, everything started): the heaviest
// step a wipe can have.
void WipeWorstOurs(benchmark::State& state) {
    Frames f;
    std::vector<uint8_t> map(kPixels);
    // Values run from 0 to 250, all below the level of 256 passed to WipeStep.
    for (size_t i = 0; i < kPixels; ++i) map[i] = uint8_t(i % 251);
    std::vector<uint16_t> progress(kPixels, 0);
    int steps = 0;
    for (auto _ : state) {
        // Clearing every 200 steps, outside the timing, comes before a fade that moves by 1 a step
        // could cover a byte's range.
        if (++steps == 200) {
            state.PauseTiming();
            std::fill(progress.begin(), progress.end(), 0);
            steps = 0;
            state.ResumeTiming();
        }
        // The returned count is not used here, so it is handed to DoNotOptimize to keep the call's
        // result alive.
        benchmark::DoNotOptimize(transition::WipeStep(f.front.data(), f.back.data(), f.snap.data(), map.data(),
                                                      progress.data(), kW, kScreen, 256, 1));
        benchmark::ClobberMemory();
    }
}

// Some functions are registered under several names because CompareReporter looks for both sides
// under the same base name, so each pair needs its own ref entry.
BENCHMARK(CrossFadeOurs)->Name("crossfade/ours");
BENCHMARK(Floor)->Name("crossfade/ref");
BENCHMARK(CrossFadeOurs)->Name("crossfade_vs_pixman/ours");
BENCHMARK(CrossFadePixman)->Name("crossfade_vs_pixman/ref");
BENCHMARK(FadeOurs)->Name("fade/ours");
BENCHMARK(Floor)->Name("fade/ref");
BENCHMARK(QuakeOurs)->Name("quake/ours");
BENCHMARK(Floor)->Name("quake/ref");
BENCHMARK(WipeOurs)->Name("wipe/ours");
BENCHMARK(Floor)->Name("wipe/ref");
BENCHMARK(WipeWorstOurs)->Name("wipe_worst/ours");
BENCHMARK(Floor)->Name("wipe_worst/ref");
BENCHMARK(Floor)->Name("memcpy_floor");

}  // namespace
