// The transition kernels against the formulas written out per channel, on random
// pictures and rectangles whose edges do not fall on the vector width, at every vector
// width the processor offers (a lower one is the path of an older processor).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/graphics/TransitionKernels.h"

namespace {

using transition::PixelRect;
using transition::VectorLevel;

// 37 is not a multiple of 4, 8 or 16 pixels, so every full row leaves a remainder after the last
// whole vector at each width.
constexpr int kW = 37, kH = 11;

// Byte 3 is random as well, otherwise a kernel that cleared or overwrote it could go unnoticed.
// The seeds are fixed, so a failure repeats.
std::vector<uint32_t> RandomPixels(std::mt19937& rng) {
    std::vector<uint32_t> v(kW * kH);
    for (auto& p : v) p = rng();
    return v;
}

int Ch(uint32_t p, int c) { return int((p >> (8 * c)) & 0xFF); }

// Edges are inclusive. In turn: the whole picture, 28 pixels wide from an odd column, a single
// pixel, 8 wide but starting at column 1, and one with right less than left, which is empty and
// must change nothing.
const PixelRect kRects[] = {{0, 0, kW - 1, kH - 1}, {3, 2, 30, 9}, {5, 5, 5, 5}, {1, 0, 8, 10}, {9, 3, 4, 6}};

// Indexed by the enum's value, so the names have to stay in the order of VectorLevel and grow with
// it.
std::string LevelName(const ::testing::TestParamInfo<VectorLevel>& info) {
    static const char* const kNames[] = {"Plain", "Sse2", "Avx2", "Avx512"};
    return kNames[int(info.param)];
}

// The level is a global setting. SetVectorLevel returns the previous one, which is kept and put
// back so that other tests run at the level they had.
class TransitionKernelsAt : public ::testing::TestWithParam<VectorLevel> {
protected:
    void SetUp() override { m_before = transition::SetVectorLevel(GetParam()); }
    void TearDown() override { transition::SetVectorLevel(m_before); }
    VectorLevel m_before = VectorLevel::Plain;
};

INSTANTIATE_TEST_SUITE_P(Widths, TransitionKernelsAt,
                         ::testing::Values(VectorLevel::Plain, VectorLevel::Sse2, VectorLevel::Avx2,
                                           VectorLevel::Avx512),
                         LevelName);

TEST_P(TransitionKernelsAt, CrossFadeBlendsColourBytesAndKeepsByte3) {
    std::mt19937 rng(1);
    // The weight is the share of the back picture out of 256: 0 gives the snapshot alone and 256
    // the back picture alone. With back 200, snapshot 100 and weight 60 the result is (12000 +
    // 19600) >> 8 = 123.
    for (int w : {0, 16, 60, 128, 252, 255, 256}) {
        for (const PixelRect& rc : kRects) {
            auto front = RandomPixels(rng), back = RandomPixels(rng), snap = RandomPixels(rng);
            auto before = front;
            transition::CrossFade(front.data(), back.data(), snap.data(), kW, rc, w);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const size_t i = size_t(y) * kW + x;
                    const bool in = !rc.Empty() && x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom;
                    // Starts as the old pixel, so everything outside the rectangle is checked for
                    // being untouched, not skipped.
                    uint32_t want = before[i];
                    if (in) {
                        want = before[i] & 0xFF000000u;
                        for (int c = 0; c < 3; ++c)
                            want |= uint32_t((Ch(back[i], c) * w + Ch(snap[i], c) * (256 - w)) >> 8) << (8 * c);
                    }
                    ASSERT_EQ(front[i], want) << "w=" << w << " at " << x << "," << y;
                }
        }
    }
}

TEST_P(TransitionKernelsAt, FadeMovesEachChannelByAtMostTheStep) {
    std::mt19937 rng(2);
    // Step 0 must change nothing and 255 must reach the target at once, whatever the distance.
    for (int d : {0, 1, 64, 85, 128, 255}) {
        for (const PixelRect& rc : kRects) {
            auto front = RandomPixels(rng), back = RandomPixels(rng);
            auto before = front;
            transition::FadeToward(front.data(), back.data(), kW, rc, d);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const size_t i = size_t(y) * kW + x;
                    const bool in = !rc.Empty() && x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom;
                    uint32_t want = before[i];
                    if (in) {
                        want = before[i] & 0xFF000000u;
                        for (int c = 0; c < 3; ++c) {
                            // A channel stops at its target and never passes it: from 200 towards
                            // 150 with step 64 it becomes 150, towards 50 it becomes 136.
                            int f = Ch(before[i], c), b = Ch(back[i], c);
                            if (f > b) f = (b >= f - d) ? b : f - d;
                            else if (f < b) f = (b <= f + d) ? b : f + d;
                            want |= uint32_t(f) << (8 * c);
                        }
                    }
                    ASSERT_EQ(front[i], want) << "d=" << d << " at " << x << "," << y;
                }
        }
    }
}

TEST(TransitionKernels, ShiftCopyTakesTheOverlapAndLeavesTheStrips) {
    std::vector<uint32_t> src(kW * kH), dst(kW * kH, 0xABCDEFu);
    // Each source pixel holds its own index, at most 406, so a wrong offset shows up and none can
    // be mistaken for the filler.
    for (int i = 0; i < kW * kH; ++i) src[i] = uint32_t(i);
    // The offset is added to the destination position to find the source: with (3, -2),
    // destination (0, 2) takes source (3, 0), and the top two rows and last three columns keep the
    // filler. The last two pairs leave no overlap, so nothing may be written.
    for (auto [dx, dy] : {std::pair{3, -2}, {-5, 4}, {0, 0}, {kW, 0}, {-kW - 4, 1}}) {
        std::fill(dst.begin(), dst.end(), 0xABCDEFu);
        transition::ShiftCopy(dst.data(), src.data(), kW, kH, dx, dy);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int sx = x + dx, sy = y + dy;
                const bool on = sx >= 0 && sx < kW && sy >= 0 && sy < kH;
                ASSERT_EQ(dst[size_t(y) * kW + x], on ? src[size_t(sy) * kW + sx] : 0xABCDEFu) << dx << "," << dy;
            }
    }
}

// One wipe step as the rule states it, pixel by pixel.
int64_t ReferenceWipe(std::vector<uint32_t>& front, const std::vector<uint32_t>& back,
                      const std::vector<uint32_t>& snap, const std::vector<uint8_t>& map,
                      std::vector<uint16_t>& prog, const PixelRect& rc, int level, int fade, int stride = kW) {
    int64_t done = 0;
    for (int y = rc.top; y <= rc.bottom; ++y)
        for (int x = rc.left; x <= rc.right; ++x) {
            const size_t i = size_t(y) * stride + x;
            // A pixel starts once its map value is below the level. 0xFFFF marks it as finished,
            // so it is neither written nor counted again.
            if (prog[i] == 0xFFFF || map[i] >= level) continue;
            prog[i] = uint16_t(prog[i] + fade);
            // Progress is at most 255 before the addition and the fade at most 256, so the sum
            // stays far from the 0xFFFF mark. The finishing step copies the whole back pixel, byte
            // 3 included, while the steps before it keep the front's byte 3.
            if (prog[i] >= 256) {
                front[i] = back[i];
                prog[i] = 0xFFFF;
                ++done;
            } else {
                uint32_t out = front[i] & 0xFF000000u;
                for (int c = 0; c < 3; ++c) {
                    const int s = Ch(snap[i], c), b = Ch(back[i], c);
                    // Blended from the snapshot each time, so rounding does not add up over the
                    // steps. The shift rounds down for negative differences too: from 200 to 100
                    // at progress 100 it is -10000 >> 8 = -40, giving 160, where a division would
                    // give 161.
                    out |= uint32_t(s + (((b - s) * prog[i]) >> 8)) << (8 * c);
                }
                front[i] = out;
            }
        }
    return done;
}

TEST_P(TransitionKernelsAt, WipeStepsMatchTheRuleUntilEveryPixelIsDone) {
    std::mt19937 rng(3);
    for (int fade : {1, 5, 16, 100, 256}) {
        for (const PixelRect& rc : kRects) {
            auto back = RandomPixels(rng), snap = RandomPixels(rng);
            auto front = snap, refFront = snap;
            std::vector<uint8_t> map(kW * kH);
            for (auto& m : map) m = uint8_t(rng());
            std::vector<uint16_t> prog(kW * kH, 0), refProg(kW * kH, 0);
            // Area has to be 0 for the empty rectangle: the loop is then skipped and the final
            // check holds.
            int64_t remaining = rc.Area(), refRemaining = rc.Area();
            int level = 0;
            // The level passes 255 at the 37th step, and fade 1 needs 256 steps from there, so 292
            // are enough; 600 only keeps a kernel or rule that never finishes from looping on.
            for (int step = 0; step < 600 && refRemaining > 0; ++step) {
                level += 7;
                remaining -= transition::WipeStep(front.data(), back.data(), snap.data(), map.data(), prog.data(),
                                                  kW, rc, level, fade);
                refRemaining -= ReferenceWipe(refFront, back, snap, map, refProg, rc, level, fade);
                ASSERT_EQ(front, refFront) << "fade " << fade << " step " << step;
                ASSERT_EQ(prog, refProg);
                ASSERT_EQ(remaining, refRemaining);
            }
            EXPECT_EQ(refRemaining, 0);
        }
    }
}

// Rows of 203 pixels: runs that are 1, 16 or 17 pixels long, start on every kind of
// boundary and end one short of or one past a vector. A wipe with the row state
// against the rule; its rectangle changes half way, as a caller may change it.
TEST_P(TransitionKernelsAt, WideRowsAtEveryAlignmentMatchTheRule) {
    // 203 is 12 * 16 + 11, so full rows again end inside a vector. The rectangles are 1, 16, 17,
    // 31, 33, 65 and 200 pixels wide besides the full row.
    constexpr int kWide = 203, kRows = 7;
    const PixelRect rects[] = {{0, 0, kWide - 1, kRows - 1}, {1, 1, 200, 5}, {3, 0, 18, 6}, {5, 2, 21, 2},
                               {7, 0, 7, 6},  {13, 1, 43, 4}, {2, 0, 66, 6}, {31, 3, 63, 3}};
    std::mt19937 rng(4);
    auto pixels = [&] {
        std::vector<uint32_t> v(size_t(kWide) * kRows);
        for (auto& p : v) p = rng();
        return v;
    };
    auto inside = [](const PixelRect& rc, int x, int y) {
        return x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom;
    };
    for (const PixelRect& rc : rects) {
        SCOPED_TRACE(testing::Message() << rc.left << "," << rc.top << "-" << rc.right << "," << rc.bottom);
        const auto back = pixels(), snap = pixels(), start = pixels();
        // Inside the rectangle byte 3 kept and each colour byte as `channel` says, outside nothing changed.
        auto check = [&](const char* what, const std::vector<uint32_t>& got, auto channel) {
            for (int y = 0; y < kRows; ++y)
                for (int x = 0; x < kWide; ++x) {
                    const size_t i = size_t(y) * kWide + x;
                    uint32_t want = start[i];
                    if (inside(rc, x, y)) {
                        want &= 0xFF000000u;
                        for (int c = 0; c < 3; ++c) want |= uint32_t(channel(i, c)) << (8 * c);
                    }
                    ASSERT_EQ(got[i], want) << what << " at " << x << "," << y;
                }
        };
        auto front = start;
        // The two weights add up to 256, so the snapshot's share in the check is 256 - 87 = 169.
        transition::CrossFade(front.data(), back.data(), snap.data(), kWide, rc, 87);
        check("cross-fade", front, [&](size_t i, int c) { return (Ch(back[i], c) * 87 + Ch(snap[i], c) * 169) >> 8; });
        front = start;
        transition::FadeToward(front.data(), back.data(), kWide, rc, 40);
        check("fade", front, [&](size_t i, int c) {
            const int f = Ch(start[i], c), b = Ch(back[i], c);
            return f > b ? std::max(b, f - 40) : std::min(b, f + 40);
        });
        // Fade 1 gives the longest blend, and 256 finishes each pixel in the step that starts it,
        // without a blended stage.
        for (int fade : {1, 16, 256}) {
            std::vector<uint8_t> map(size_t(kWide) * kRows);
            for (auto& m : map) m = uint8_t(rng());
            front = snap;
            auto refFront = snap;
            std::vector<uint16_t> prog(map.size(), 0), refProg(map.size(), 0);
            // Carried from step to step and belonging to one progress array, so each new wipe
            // starts with a fresh one.
            transition::WipeRows rows;
            PixelRect now = rc;
            // The 1 only lets the loop begin; the real count is taken after each step over the
            // whole picture, so pixels outside the first rectangle keep the loop running until the
            // rectangle has grown.
            int64_t refLeft = 1;
            for (int step = 0, level = 0; step < 400 && refLeft > 0; ++step) {
                level += 11;
                // Six steps with the small rectangle, then the whole picture. Row state gathered
                // so far must not hide pixels that are new to the wipe, though their map values
                // may already lie below the level.
                if (step == 6) now = rects[0];
                const int64_t got = transition::WipeStep(front.data(), back.data(), snap.data(), map.data(),
                                                         prog.data(), kWide, now, level, fade, &rows);
                ASSERT_EQ(got, ReferenceWipe(refFront, back, snap, map, refProg, now, level, fade, kWide))
                    << "fade " << fade << " step " << step;
                ASSERT_EQ(front, refFront) << "fade " << fade << " step " << step;
                ASSERT_EQ(prog, refProg);
                refLeft = std::count_if(refProg.begin(), refProg.end(), [](uint16_t p) { return p != 0xFFFF; });
            }
            EXPECT_EQ(refLeft, 0);
        }
    }
}

// A fade of N steps has N - 1 weights. Those for 8 follow 256 - 4 * (8 - i)^2, so 60 at i = 1 and
// 252 at i = 7: large changes first, small ones at the end. The table for 32 departs from such a
// curve near its end, 254 where it gives 255, so do not replace it by the formula.
TEST(TransitionKernels, CrossFadeWeightTables) {
    const uint8_t w8[] = {60, 112, 156, 192, 220, 240, 252};
    const uint8_t w16[] = {31, 60, 87, 112, 135, 156, 175, 192, 207, 220, 231, 240, 247, 252, 255};
    const uint8_t w32[] = {16,  31,  46,  60,  74,  87,  100, 112, 124, 135, 146, 156, 166, 175, 184, 192,
                           200, 207, 214, 220, 226, 231, 236, 240, 244, 247, 250, 252, 253, 254, 255};
    // Only a pointer comes back, with no length, so a reader has to know that the count is one
    // less than the argument.
    EXPECT_EQ(std::vector<uint8_t>(w8, w8 + 7), std::vector<uint8_t>(transition::CrossFadeWeights(8), transition::CrossFadeWeights(8) + 7));
    EXPECT_EQ(std::vector<uint8_t>(w16, w16 + 15), std::vector<uint8_t>(transition::CrossFadeWeights(16), transition::CrossFadeWeights(16) + 15));
    EXPECT_EQ(std::vector<uint8_t>(w32, w32 + 31), std::vector<uint8_t>(transition::CrossFadeWeights(32), transition::CrossFadeWeights(32) + 31));
    // A step count without a table gives null, which a caller has to check before reading weights.
    EXPECT_EQ(transition::CrossFadeWeights(4), nullptr);
}

}  // namespace
