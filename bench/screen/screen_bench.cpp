// One 640x480 transition step of each family against the floor of a plain 1.2 MB
// copy of the frame, the two timed in turn in every iteration and compared by their
// medians (so that a busy machine weighs on both alike), and the cross-fade also
// against pixman's masked OVER, which computes the same blend from two pictures
// instead of three.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/common/in_turn.h"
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

// A step against the memcpy of a frame of its own, in turn.
template <typename Step>
void VersusFloor(benchmark::State& state, Step step) {
    static std::vector<uint32_t> from(kPixels, 0x123456), to(kPixels);
    InTurn(state, step, [] { std::memcpy(to.data(), from.data(), kPixels * 4); });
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

void CrossFadeVsFloor(benchmark::State& state) {
    Frames f;
    int w = 0;
    VersusFloor(state, [&] {
        transition::CrossFade(f.front.data(), f.back.data(), f.snap.data(), kW, kScreen, 16 + (w++ & 127));
    });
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
    VersusFloor(state, [&] {
        transition::FadeToward(f.front.data(), f.back.data(), kW, kScreen, 16);
        std::swap(f.front, f.back);  // keeps every channel moving
    });
}

void QuakeOurs(benchmark::State& state) {
    Frames f;
    int k = 0;
    VersusFloor(state, [&] {
        ++k;
        transition::ShiftCopy(f.front.data(), f.back.data(), kW, kH, (k % 27) - 13, ((k * 7) % 27) - 13);
    });
}

// The average step of a whole wipe with the fixed effects' values (threshold 10, fade
// 16) over the sample data's centre-outwards map, with the row state the screen
// manager keeps. A wipe that has ended starts again within the step's time (one
// clearing of the progress every 42 steps or so).
void WipeOurs(benchmark::State& state) {
    Frames f;
    const std::vector<uint8_t> map = krw::MakeWipeThresholds(kW, kH, 2);
    std::vector<uint16_t> progress(kPixels, 0);
    transition::WipeRows rows;
    int64_t remaining = int64_t(kPixels);
    int32_t level = 0;
    VersusFloor(state, [&] {
        if (remaining <= 0) {
            std::fill(progress.begin(), progress.end(), 0);
            rows = {};
            remaining = int64_t(kPixels);
            level = 0;
        }
        level += 10;
        remaining -= transition::WipeStep(f.front.data(), f.back.data(), f.snap.data(), map.data(), progress.data(),
                                          kW, kScreen, level, 16, &rows);
    });
}

// Every pixel of the screen blending (fade step 1, everything started): the heaviest
// step a wipe can have. The progress is cleared every 200 steps, within the step.
void WipeWorstOurs(benchmark::State& state) {
    Frames f;
    std::vector<uint8_t> map(kPixels);
    for (size_t i = 0; i < kPixels; ++i) map[i] = uint8_t(i % 251);
    std::vector<uint16_t> progress(kPixels, 0);
    transition::WipeRows rows;
    int steps = 0;
    VersusFloor(state, [&] {
        if (++steps == 200) {
            std::fill(progress.begin(), progress.end(), 0);
            rows = {};
            steps = 0;
        }
        benchmark::DoNotOptimize(transition::WipeStep(f.front.data(), f.back.data(), f.snap.data(), map.data(),
                                                      progress.data(), kW, kScreen, 256, 1, &rows));
    });
}

BENCHMARK(CrossFadeVsFloor)->Name("crossfade")->UseManualTime();
BENCHMARK(CrossFadeOurs)->Name("crossfade_vs_pixman/ours");
BENCHMARK(CrossFadePixman)->Name("crossfade_vs_pixman/ref");
BENCHMARK(FadeOurs)->Name("fade")->UseManualTime();
BENCHMARK(QuakeOurs)->Name("quake")->UseManualTime();
BENCHMARK(WipeOurs)->Name("wipe")->UseManualTime();
BENCHMARK(WipeWorstOurs)->Name("wipe_worst")->UseManualTime();
BENCHMARK(Floor)->Name("memcpy_floor");

}  // namespace
