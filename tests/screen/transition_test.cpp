// Each effect family's frame sequence under the fake clock: what each presented step
// shows, when the last copy happens, when the effect ends; fast mode; the table by
// number; wipes from writer-built maps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "platform/ui/headless/headless.h"
#include "tests/screen/screen_fixture.h"
#include "tools/writers/wipemap_writer.h"

namespace screentest {
namespace {

// One presented step: when it ran (ms after the start) and a probe pixel of the front copy.
struct Shown {
    uint32_t at;
    // Colour bits only; Run masks off the top byte so that it cannot upset a comparison.
    uint32_t pixel;
    // Lets a test compare a whole sequence, times and colours together, in one EXPECT_EQ.
    bool operator==(const Shown&) const = default;
};

class TransitionTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        m_sm = MakeScreen();
    }
    void TearDown() override {
        m_sm.reset();
        ScreenFixture::TearDown();
    }

    // Old picture black on the window, new picture in the back buffer, whole screen dirty.
    void Compose(uint32_t oldColour, uint32_t newColour) {
        FillPicture(m_sm->m_FrontCopy, oldColour);
        FillPicture(m_sm->m_BackBuffer, newColour);
        // Filling the buffers directly marks nothing dirty, so the flag and the inclusive
        // full-screen rectangle are set by hand.
        m_sm->m_bDirty = 1;
        m_sm->m_rcDirty = {0, 0, 639, 479};
    }
    // Fill takes red, green, blue, while the packed colour holds blue in its lowest byte.
    static void FillPicture(CGDIGraphic& g, uint32_t colour) { g.Fill(Red(colour), Green(colour), Blue(colour)); }

    // Runs idle passes 1 ms apart until the effect ends (at most `limit` passes);
    // returns the presented steps. m_passes counts every call, m_endAt the end time.
    std::vector<Shown> Run(int32_t effect, int probeX = 320, int probeY = 240, int limit = 20000) {
        m_sm->StartEffect(effect);
        const uint32_t t0 = m_clock.TickCount();
        std::vector<Shown> shown;
        m_passes = 0;
        while (m_sm->m_nEffect != 0 && m_passes < limit) {
            // Clearing before each pass makes PresentCount tell whether this very pass presented
            // something.
            platform::ui::headless::ClearCalls();
            m_sm->RunEffect();
            ++m_passes;
            if (PresentCount() > 0)
                shown.push_back({m_clock.TickCount() - t0, m_sm->m_FrontCopy.m_lpBits[probeY * 640 + probeX] & 0xFFFFFF});
            // Leaves before the clock moves, so m_endAt is the time of the ending pass and not one
            // step later.
            if (m_sm->m_nEffect == 0) break;
            m_clock.Advance(m_stepMs);
        }
        m_endAt = m_clock.TickCount() - t0;
        return shown;
    }

    std::unique_ptr<CGDIScreenManager> m_sm;
    int m_passes = 0;
    uint32_t m_endAt = 0;
    // Fake time between passes. At 0 the clock stands still, and only an effect that does not wait
    // can then finish before the pass limit.
    uint32_t m_stepMs = 1;
};

// ---- cross-fades ----

struct CrossFadeCase {
    int32_t effect;
    int steps;
    int32_t interval;  // written into m_nEffectInterval; used by 5 to 7 only
    uint32_t gap;      // expected time between presentations
};

class CrossFadeTest : public TransitionTest, public ::testing::WithParamInterface<CrossFadeCase> {};

// Weights of the new picture out of 256, one per blended step. Each table has one entry fewer than
// its effect has steps, because the last step shows the new picture itself.
const uint8_t kW8[] = {60, 112, 156, 192, 220, 240, 252};
const uint8_t kW16[] = {31, 60, 87, 112, 135, 156, 175, 192, 207, 220, 231, 240, 247, 252, 255};
const uint8_t kW32[] = {16,  31,  46,  60,  74,  87,  100, 112, 124, 135, 146, 156, 166, 175, 184, 192,
                        200, 207, 214, 220, 226, 231, 236, 240, 244, 247, 250, 252, 253, 254, 255};

TEST_P(CrossFadeTest, ShowsEveryWeightThenTheNewPictureAndEndsOnTheNextStep) {
    const CrossFadeCase c = GetParam();
    const uint8_t* w = c.steps == 8 ? kW8 : c.steps == 16 ? kW16 : kW32;
    // Effects 2 to 4 are given 77 here and must still keep their 31 ms gap, which shows that they
    // ignore the field.
    m_sm->m_nEffectInterval = c.interval;
    Compose(Grey(0), Grey(255));
    std::vector<Shown> want;
    // From black to white the pixel is 255 * w / 256 rounded down. For effect 2 the first weight,
    // 60, gives 59 at 0 ms and the last, 252, gives 251 at 186 ms; pure white follows at 217 ms.
    for (int k = 0; k < c.steps - 1; ++k) want.push_back({c.gap * k, Grey((255 * w[k]) >> 8)});
    want.push_back({c.gap * (c.steps - 1), Grey(255)});
    EXPECT_EQ(Run(c.effect), want);
    EXPECT_EQ(m_endAt, c.gap * c.steps);  // the n + 1-th due call ends it
    // The copy of the old picture that the blend works from is released when the effect ends.
    EXPECT_EQ(m_sm->m_Snapshot.m_lpBits, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Effects, CrossFadeTest,
                         ::testing::Values(CrossFadeCase{2, 8, 77, 31}, CrossFadeCase{3, 16, 77, 31},
                                           CrossFadeCase{4, 32, 77, 31}, CrossFadeCase{5, 8, 50, 50},
                                           CrossFadeCase{6, 16, 20, 20}, CrossFadeCase{7, 32, 5, 5}));

TEST_F(TransitionTest, CrossFadeTouchesOnlyTheDirtyRectangleUntilTheLastCopy) {
    Compose(Grey(0), Grey(255));
    // The edges are inclusive, so the probe in row 150 below is the first row outside, while (150,
    // 120) lies inside and has taken the first weight, 255 * 60 / 256 = 59.
    m_sm->m_rcDirty = {100, 100, 199, 149};
    m_sm->StartEffect(2);
    m_sm->RunEffect();
    EXPECT_EQ(m_sm->m_FrontCopy.m_lpBits[120 * 640 + 150] & 0xFFFFFF, Grey(59));
    EXPECT_EQ(m_sm->m_FrontCopy.m_lpBits[10 * 640 + 10] & 0xFFFFFF, Grey(0));
    EXPECT_EQ(m_sm->m_FrontCopy.m_lpBits[150 * 640 + 150] & 0xFFFFFF, Grey(0));
}

TEST_F(TransitionTest, FastModeRunsAStepOnEveryPass) {
    m_sm->m_bEffectWait = 0;
    // The clock is frozen, so a step that waited for its time would never come. Eight passes
    // present, and the ninth only ends the effect.
    m_stepMs = 0;
    Compose(Grey(0), Grey(255));
    std::vector<Shown> shown = Run(2);
    EXPECT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown.back().pixel, Grey(255));
    EXPECT_EQ(m_passes, 9);
}

TEST_F(TransitionTest, AStepIsNotRunBeforeItsTime) {
    Compose(Grey(0), Grey(255));
    m_sm->StartEffect(2);
    m_sm->RunEffect();
    EXPECT_EQ(m_sm->m_nEffectCount, 1);
    // One millisecond short of the 31 ms gap: the pass must leave the step count alone. The next
    // millisecond makes the step due.
    m_clock.Advance(30);
    m_sm->RunEffect();
    EXPECT_EQ(m_sm->m_nEffectCount, 1);
    m_clock.Advance(1);
    m_sm->RunEffect();
    EXPECT_EQ(m_sm->m_nEffectCount, 2);
}

// ---- stepwise fade ----

TEST_F(TransitionTest, FadeInFourStepsMovesBy64) {
    m_sm->m_nEffectSteps = 4;
    m_sm->m_nEffectInterval = 40;
    Compose(Grey(0), Grey(255));
    // Each step moves the pixel by 256 / 4 = 64. The fourth would reach 256 and is held at 255.
    const std::vector<Shown> want = {{0, Grey(64)}, {40, Grey(128)}, {80, Grey(192)}, {120, Grey(255)}};
    EXPECT_EQ(Run(8), want);
    EXPECT_EQ(m_endAt, 120u + 31u);  // the last copy waits 31 ms
}

TEST_F(TransitionTest, FadeLastCopyWaitsAlsoInFastMode) {
    m_sm->m_bEffectWait = 0;
    m_sm->m_nEffectSteps = 4;
    Compose(Grey(200), Grey(10));
    // The fade also runs downwards: 200, 136, 72, and then 8 would pass the target, so it is held
    // at 10. The steps come on each 1 ms pass, yet the end still waits 31 ms after the fourth
    // presentation, and the ending pass presents nothing.
    const std::vector<Shown> want = {{0, Grey(136)}, {1, Grey(72)}, {2, Grey(10)}, {3, Grey(10)}};
    EXPECT_EQ(Run(8), want);
    EXPECT_EQ(m_endAt, 3u + 31u);
}

TEST_F(TransitionTest, FadeWithNoStepsStillShowsThePictureAndEnds) {
    // Zero and a negative count must both come down to a single presentation of the finished
    // picture, without hanging or ending on the old one.
    for (int32_t steps : {0, -3}) {
        m_sm->m_nEffectSteps = steps;
        Compose(Grey(0), Grey(255));
        std::vector<Shown> shown = Run(8);
        ASSERT_EQ(shown.size(), 1u) << steps;
        EXPECT_EQ(shown[0].pixel, Grey(255));
        EXPECT_EQ(m_sm->m_nEffect, 0);
    }
}

// ---- quakes ----

// A back buffer whose pixels name their own coordinates, to read the shift back.
void CoordinatePicture(CGDIGraphic& g) {
    // x takes the low 12 bits and y the bits above. 639 is below 4096, so the two never overlap,
    // and 479 << 12 still leaves the top byte empty.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) g.m_lpBits[y * 640 + x] = uint32_t(x) | (uint32_t(y) << 12);
}

// Source position minus screen position: a dx of 5 means the centre shows the pixel that belongs 5
// columns to its right, so the picture has moved left.
struct Shift { int dx, dy; };

// Runs a quake pass by pass and reads each presented shift at the screen's centre.
std::vector<Shift> RunQuake(CGDIScreenManager& sm, platform::FakeClock& clock, int32_t effect, uint32_t step, int* passes) {
    sm.StartEffect(effect);
    std::vector<Shift> shifts;
    *passes = 0;
    while (sm.m_nEffect != 0 && *passes < 1000) {
        const int32_t before = sm.m_nEffectCount;
        sm.RunEffect();
        ++*passes;
        // Only a pass that advances the step count has drawn a frame. The pass that ends the quake
        // is counted in *passes but adds no shift.
        if (sm.m_nEffectCount == before + 1) {
            // The shifts tested with this helper are small, so the centre's source stays on the
            // screen and the pixel read is from the current frame, not a strip left over from the
            // last one.
            const uint32_t p = sm.m_FrontCopy.m_lpBits[240 * 640 + 320];
            shifts.push_back({int(p & 0xFFF) - 320, int(p >> 12) - 240});
        }
        clock.Advance(step);
    }
    return shifts;
}

TEST_F(TransitionTest, QuakeShiftsFifteenTimesFromTheGeneratorThenStands) {
    CoordinatePicture(m_sm->m_BackBuffer);
    m_sm->m_Random.Seed(4242);
    CRandom reference;
    // The same seed lets the test repeat the manager's draws. The order matters: each frame takes
    // dx first and dy second, so an extra draw or a swap would put the rest out of step.
    reference.Seed(4242);
    int passes = 0;
    std::vector<Shift> shifts = RunQuake(*m_sm, m_clock, 9, 100, &passes);
    ASSERT_EQ(shifts.size(), 16u);
    for (int k = 0; k < 15; ++k) {
        // A range of 26 is centred by taking off 13; a draw of 0.5 gives floor(13) - 13 = 0.
        const int dx = int(std::floor(reference.NextDouble() * 26)) - 13;
        const int dy = int(std::floor(reference.NextDouble() * 26)) - 13;
        EXPECT_EQ(shifts[k].dx, dx) << k;
        EXPECT_EQ(shifts[k].dy, dy) << k;
        EXPECT_LE(std::abs(dx), 13);
    }
    EXPECT_EQ(shifts[15].dx, 0);
    EXPECT_EQ(shifts[15].dy, 0);
    // Fifteen shifted frames, one unshifted frame, and a last pass that ends the effect.
    EXPECT_EQ(passes, 17);
}

TEST_F(TransitionTest, CustomQuakeShiftsOnOneAxis) {
    CoordinatePicture(m_sm->m_BackBuffer);
    m_sm->m_nEffectSteps = 5;
    m_sm->m_nEffectInterval = 10;
    // The field is the full width of the range, so 20 gives shifts between -10 and 10, and 0 on
    // the other axis holds it still.
    m_sm->m_nQuakeX = 20;
    m_sm->m_nQuakeY = 0;
    int passes = 0;
    std::vector<Shift> shifts = RunQuake(*m_sm, m_clock, 10, 10, &passes);
    ASSERT_EQ(shifts.size(), 6u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_GE(shifts[k].dx, -10);
        EXPECT_LE(shifts[k].dx, 10);
        EXPECT_EQ(shifts[k].dy, 0);
    }
    EXPECT_EQ(shifts[5].dx, 0);
    // Five shifts, the unshifted frame and the ending pass.
    EXPECT_EQ(passes, 7);
}

TEST_F(TransitionTest, QuakeStripsKeepThePreviousFrame) {
    m_sm->m_FrontCopy.Fill(0, 0, 255);
    m_sm->m_BackBuffer.Fill(255, 0, 0);
    m_sm->m_nEffectSteps = 1;
    // With no interval the following passes are due without moving the clock.
    m_sm->m_nEffectInterval = 0;
    m_sm->m_nQuakeX = 200;
    m_sm->m_nQuakeY = 0;
    m_sm->m_Random.Seed(7);
    CRandom reference;
    reference.Seed(7);
    // Works out the shift beforehand from an equally seeded generator, since which side keeps the
    // old picture depends on its sign.
    const int dx = int(std::floor(reference.NextDouble() * 200)) - 100;
    // A zero shift would leave no strip, and the test would have nothing to look at.
    ASSERT_NE(dx, 0);
    m_sm->StartEffect(10);
    m_sm->RunEffect();
    // Columns whose source lies off the screen keep the old picture.
    const int oldColumn = dx > 0 ? 639 : 0, newColumn = dx > 0 ? 639 - dx : -dx;
    // With dx = 40, column 639 would need source column 679 and keeps the old blue, while column
    // 599 shows source column 639 in red. With dx = -40 the strip is at the left, and column 40 is
    // the first new one.
    EXPECT_EQ(m_sm->m_FrontCopy.m_lpBits[100 * 640 + oldColumn] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(m_sm->m_FrontCopy.m_lpBits[100 * 640 + newColumn] & 0xFFFFFF, 0xFF0000u);
    // The second pass is the unshifted frame, which covers the strip; the third only ends the
    // effect.
    m_sm->RunEffect();
    EXPECT_EQ(m_sm->m_FrontCopy.m_lpBits[100 * 640 + oldColumn] & 0xFFFFFF, 0xFF0000u);
    m_sm->RunEffect();
    EXPECT_EQ(m_sm->m_nEffect, 0);
}

TEST_F(TransitionTest, QuakeWithANegativeCountStillShowsThePicture) {
    m_sm->m_BackBuffer.Fill(255, 0, 0);
    // A count below zero leaves out the shifted frames, but the unshifted one is still shown
    // before the end.
    m_sm->m_nEffectSteps = -4;
    m_sm->StartEffect(10);
    m_sm->RunEffect();
    EXPECT_EQ(m_sm->m_FrontCopy.m_lpBits[0] & 0xFFFFFF, 0xFF0000u);
    m_sm->RunEffect();
    EXPECT_EQ(m_sm->m_nEffect, 0);
}

// ---- the table by number ----

TEST_F(TransitionTest, EffectNumbersAreTakenModuloTheTableSize) {
    struct Case { krs::Game game; int32_t effect; const char* name; };
    // The extended table has 35 entries, so 35 wraps to entry 0 and 36 to entry 1. The main game's
    // has 33, so there 33 and 34 do the same. Wipe maps begin at entry 11 + map number: 34 is map
    // 23, 32 is map 21.
    const Case cases[] = {
        {krs::Game::Extended, 34, "_FEReplaceMap23"}, {krs::Game::Extended, 35, "_FEEnd"},
        {krs::Game::Extended, 36, "_FEImmediate"},    {krs::Game::Extended, 12, "_FEReplaceMap01"},
        {krs::Game::Main, 32, "_FEReplaceMap21"},     {krs::Game::Main, 33, "_FEEnd"},
        {krs::Game::Main, 34, "_FEImmediate"},        {krs::Game::Main, 9, "_FEQuake"},
    };
    for (const Case& c : cases) {
        // The edition is switched for one case only. The same manager answers for both, so the
        // table is chosen when it is asked, not when the manager is created.
        krs::ScopedGame game(c.game);
        EXPECT_STREQ(m_sm->EffectEntry(c.effect).lpszName, c.name) << c.effect;
    }
    EXPECT_EQ(m_sm->EffectTableSize(), 35);
}

TEST_F(TransitionTest, EffectAtTheTableSizeEndsAtOnceAndOneAboveShowsAtOnce) {
    Compose(Grey(0), Grey(255));
    // 35 wraps to 0, the end entry: one pass, no presentation, and the window side keeps the old
    // picture.
    EXPECT_TRUE(Run(35).empty());
    EXPECT_EQ(m_passes, 1);
    EXPECT_EQ(m_sm->m_FrontCopy.m_lpBits[0] & 0xFFFFFF, Grey(0));

    Compose(Grey(0), Grey(255));
    m_sm->m_rcDirty = {0, 0, 99, 99};
    // 36 wraps to 1, which shows the dirty rectangle in one go and clears the flag. The probe (50,
    // 50) lies inside the rectangle.
    std::vector<Shown> shown = Run(36, 50, 50);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].pixel, Grey(255));
    EXPECT_EQ(m_sm->m_FrontCopy.m_lpBits[200 * 640 + 200] & 0xFFFFFF, Grey(0));  // outside the rectangle
    EXPECT_EQ(m_sm->m_bDirty, 0);
}

TEST_F(TransitionTest, MainGameTakesThirtyThreeEffects) {
    krs::ScopedGame game(krs::Game::Main);
    // Created while the main game is in force, because that edition gets no device surface; the
    // null bitmap below depends on it.
    CGDIScreenManager sm;
    ASSERT_EQ(sm.Create(nullptr, nullptr, 640, 480), 1);
    EXPECT_EQ(sm.EffectTableSize(), 33);
    EXPECT_EQ(sm.m_Ddb.m_hBitmap, nullptr);
    sm.m_bDirty = 1;
    sm.m_rcDirty = {0, 0, 639, 479};
    // The front copy starts white, so a black pixel there at the end proves that the effect copied
    // the back buffer.
    sm.m_BackBuffer.Fill(0, 0, 0);
    sm.StartEffect(34);  // acts as 1
    sm.RunEffect();
    EXPECT_EQ(sm.m_nEffect, 0);
    EXPECT_EQ(sm.m_FrontCopy.m_lpBits[0] & 0xFFFFFF, 0u);
}

TEST(WipeMapName, TwoDecimalDigits) {
    // Ten characters and the terminator need 11 bytes. Numbers above 99 keep their last two
    // digits, so 123 names map 23 and the length never grows.
    char name[16];
    for (auto [n, want] : {std::pair{7, "map_07.map"}, {0, "map_00.map"}, {23, "map_23.map"}, {123, "map_23.map"}}) {
        CGDIScreenManager::WipeMapName(n, name);
        EXPECT_STREQ(name, want);
    }
}

// ---- wipes ----

class WipeTest : public TransitionTest {
protected:
    void AddMap(const std::string& name, int w, int h, uint8_t value) {
        // Gives all pixels the same threshold, so they start on the same step and a single probe
        // pixel stands for the whole map.
        AddFile(name, krw::BuildWipeMap(uint16_t(w), uint16_t(h), std::vector<uint8_t>(size_t(w) * h, value)));
    }
};

TEST_F(WipeTest, MapOfZerosStartsEveryPixelAtOnceAndEndsOnStepSixteen) {
    AddMap("map_01.map", 640, 480, 0);
    BindArchive();
    Compose(Grey(0), Grey(255));
    // Effect 12 uses map 01. Each step adds 16 of 256 to the blend: the first gives 255 * 16 / 256
    // = 15, the fifteenth 239, and the sixteenth reaches 256, the full new picture. Unlike the
    // cross-fades, no further pass is needed to end it.
    std::vector<Shown> shown = Run(12);
    ASSERT_EQ(shown.size(), 16u);
    for (int k = 0; k < 15; ++k) {
        EXPECT_EQ(shown[k].pixel, Grey((255 * 16 * (k + 1)) >> 8)) << k;
        EXPECT_EQ(shown[k].at, 25u * k);
    }
    EXPECT_EQ(shown[15].pixel, Grey(255));
    EXPECT_EQ(m_sm->m_nEffect, 0);  // ended on the 16th step itself
    EXPECT_EQ(m_sm->m_lpWipeMap, nullptr);
    EXPECT_EQ(m_sm->m_lpWipeProgress, nullptr);
}

TEST_F(WipeTest, HighThresholdStartsOnItsStep) {
    AddMap("map_07.map", 640, 480, 255);
    BindArchive();
    // Effect 11 takes its map, threshold step, fade step and interval from the manager's fields,
    // where effects 12 and up have their map fixed by number.
    m_sm->m_nEffectMap = 7;
    m_sm->m_nEffectThreshold = 10;
    m_sm->m_nEffectFade = 128;
    m_sm->m_nEffectInterval = 5;
    Compose(Grey(0), Grey(200));
    std::vector<Shown> shown = Run(11);
    // The level rises by 10 a step and must exceed 255, which happens on step 26. A fade of 128
    // out of 256 then needs two steps, giving 100, half of 200, and the full 200 on step 27.
    ASSERT_EQ(shown.size(), 27u);
    EXPECT_EQ(shown[24].pixel, Grey(0));      // step 25: level 250, not yet
    EXPECT_EQ(shown[25].pixel, Grey(100));    // step 26: level 260 > 255, half way
    EXPECT_EQ(shown[26].pixel, Grey(200));
}

TEST_F(WipeTest, ConfinedToTheDirtyRectangle) {
    AddMap("map_02.map", 640, 480, 0);
    BindArchive();
    Compose(Grey(0), Grey(255));
    m_sm->m_rcDirty = {10, 20, 49, 29};
    // Effect 13 uses map 02. The probe (15, 25) is inside the small rectangle, which needs the
    // usual 16 steps, while (100, 100) must stay black.
    std::vector<Shown> shown = Run(13, 15, 25);
    EXPECT_EQ(shown.size(), 16u);
    EXPECT_EQ(shown.back().pixel, Grey(255));
    EXPECT_EQ(m_sm->m_FrontCopy.m_lpBits[100 * 640 + 100] & 0xFFFFFF, Grey(0));
}

TEST_F(WipeTest, UnusableMapsShowTheNewPictureAtOnce) {
    AddMap("map_02.map", 320, 480, 0);   // another width
    AddMap("map_03.map", 640, 240, 0);   // too few rows
    AddFile("map_04.map", {1, 2, 3});     // damaged
    BindArchive();
    // Effect number minus 11 gives the map: 13 is the narrow one, 14 the short one, 15 the damaged
    // one. All four must present once, finish in the same pass and hold no map afterwards.
    for (int32_t effect : {16, 13, 14, 15}) {  // 16: map_05 is missing
        Compose(Grey(0), Grey(255));
        std::vector<Shown> shown = Run(effect);
        ASSERT_EQ(shown.size(), 1u) << effect;
        EXPECT_EQ(shown[0].pixel, Grey(255));
        EXPECT_EQ(m_passes, 1);
        EXPECT_EQ(m_sm->m_lpWipeMap, nullptr);
    }
}

TEST_F(WipeTest, ATallerMapOfScreenWidthIsUsed) {
    // The width has to match exactly, but rows beyond the screen's 480 do no harm: the wipe takes
    // the same 16 steps as with a map of screen size.
    AddMap("map_06.map", 640, 600, 0);
    BindArchive();
    Compose(Grey(0), Grey(255));
    EXPECT_EQ(Run(17).size(), 16u);
}

TEST_F(WipeTest, DestroyDuringAWipeFreesItsBuffers) {
    // A threshold of 200 keeps the wipe from finishing on its first step, so Destroy meets it with
    // both buffers still allocated.
    AddMap("map_01.map", 640, 480, 200);
    BindArchive();
    Compose(Grey(0), Grey(255));
    m_sm->StartEffect(12);
    m_sm->RunEffect();
    ASSERT_NE(m_sm->m_lpWipeMap, nullptr);
    ASSERT_NE(m_sm->m_lpWipeProgress, nullptr);
    m_sm->Destroy();  // the leak check of the sanitizer build watches the buffers
    EXPECT_EQ(m_sm->m_lpWipeMap, nullptr);
    EXPECT_EQ(m_sm->m_nEffect, 0);
    EXPECT_EQ(m_sm->m_Snapshot.m_lpBits, nullptr);
}

TEST_F(WipeTest, StepsOfZeroOrLessStillFinish) {
    AddFile("map_09.map", krw::BuildWipeMap(640, 480, krw::MakeWipeThresholds(640, 480, 0)));
    BindArchive();
    struct Case { int32_t threshold, fade; size_t steps; };
    // The bounds count a step below 1 as 1. Threshold 0 then passes 255 on step 256, and 16 fade
    // steps end on 271 = 255 + 16. With threshold 10 the last pixels start on step 26, and a fade
    // of 1 needs 255 more. Huge values finish on the first step.
    const Case cases[] = {{0, 16, 255 + 16}, {-5, 0, 255 + 256}, {10, -1, 26 + 255}, {1000, 100000, 1}};
    for (const Case& c : cases) {
        m_sm->m_nEffectMap = 9;
        m_sm->m_nEffectThreshold = c.threshold;
        m_sm->m_nEffectFade = c.fade;
        m_sm->m_nEffectInterval = 0;
        Compose(Grey(0), Grey(255));
        std::vector<Shown> shown = Run(11);
        // A wipe that never finished would run into Run's pass limit and leave m_nEffect set.
        EXPECT_EQ(m_sm->m_nEffect, 0) << c.threshold << "," << c.fade;
        EXPECT_LE(shown.size(), c.steps) << c.threshold << "," << c.fade;
        // The last pixel of the screen must have arrived too, not just the probe in the middle.
        EXPECT_EQ(m_sm->m_FrontCopy.m_lpBits[479 * 640 + 639] & 0xFFFFFF, Grey(255));
    }
}

}  // namespace
}  // namespace screentest
