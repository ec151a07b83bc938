// The logo: its stages on the elapsed clock, the extended edition's fade and white
// hold, the main game's closing cross-fade, and the left click that ends it.
#include <gtest/gtest.h>

#include "engine/config/game_variant.h"
#include "screens/Logo.h"
#include "tests/title/title_fixture.h"

namespace {

using platform::ui::MsgKind;
using screentest::SolidPicture;

constexpr uint32_t kWhite = 0xFFFFFF;
// Picture n (1 to 6) is one colour; 2 to 6 carry an opaque alpha plane.
constexpr uint32_t kColour[6] = {0xA00000, 0x00A000, 0x0000A0, 0xA0A000, 0x00A0A0, 0xA000A0};
constexpr int kProbeX = 200, kProbeY = 160;  // inside the logo at (190, 150)

class LogoTest : public titletest::SequenceFixture {
protected:
    void SetUp() override {
        SequenceFixture::SetUp();
        for (int i = 0; i < 6; ++i)
            AddPicture("logo_kelto" + std::to_string(i + 1) + ".cgf",
                       SolidPicture(260, 180, kColour[i], i == 0 ? -1 : 255));
        BindArchive();
        WriteTone("Sound/logo.wav", 1000);
    }
    // Makes the logo current and runs its first two frames: the start, then step 0.
    void StartLogo() {
        m_logo = new CLogo;
        m_root.SetTask(m_logo, 1);
        Frame();
        Frame();
        m_start = m_clock.TickCount();
    }
    // A frame at `ms` after the logo's start time.
    void FrameAt(uint32_t ms) {
        m_clock.SetTick(m_start + ms);
        Frame();
    }
    uint32_t Window(int x, int y) const { return WindowPixel(x, y); }
    bool Posted() const {
        for (const KREVENT& e : m_root.events)
            if (e.nCode == KRE_RESULT && e.nSender == 1 && e.nParam1 == 0 && e.nParam2 == 0) return true;
        return false;
    }

    CLogo* m_logo = nullptr;
    uint32_t m_start = 0;
};

TEST_F(LogoTest, FirstStepBuildsTheCanvasPlaysTheSoundAndStartsTheClockAfterOneMs) {
    m_logo = new CLogo;
    m_root.SetTask(m_logo, 1);
    EXPECT_EQ(m_logo->m_nStepCount, CLogo::kStepsExtended);
    Frame();
    const uint32_t before = m_clock.TickCount();
    Frame();
    EXPECT_GE(m_logo->m_dwMusicStart, before + 1) << "1 ms after the sound started";
    EXPECT_EQ(m_logo->m_dwMusicStart, m_clock.TickCount());
    EXPECT_EQ(m_logo->m_nStep, 1);
    EXPECT_NE(m_audio->GetChannel(CAudioManager::CH_SE).buffer, nullptr);
    EXPECT_EQ(m_audio->GetChannel(CAudioManager::CH_SE).playing, 1);
    EXPECT_EQ(m_logo->m_Canvas.m_lpBits[0] & 0xFFFFFF, kWhite);
    EXPECT_EQ(m_logo->m_Canvas.m_lpBits[kProbeY * 640 + kProbeX] & 0xFFFFFF, kColour[0]);
}

// Each stage shows the canvas as it stood before the next picture was blended on.
TEST_F(LogoTest, StagesActAtTheirTimesOneFrameEach) {
    StartLogo();
    struct Stage {
        uint32_t ms;
        uint32_t shown;  // at the probe once the stage has acted
    } stages[] = {{1000, kColour[0]}, {1953, kColour[1]}, {2435, kColour[2]},
                  {2912, kColour[3]}, {3379, kColour[4]}, {3864, kColour[5]}};
    const uint32_t nothing = Window(kProbeX, kProbeY);
    ASSERT_NE(nothing, kColour[0]);
    int step = 1;
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.ms);
        FrameAt(s.ms - 1);
        EXPECT_EQ(m_logo->m_nStep, step);
        FrameAt(s.ms);
        EXPECT_EQ(m_logo->m_nStep, ++step);
        EXPECT_EQ(Window(kProbeX, kProbeY), s.shown);
        EXPECT_EQ(Window(5, 5), kWhite);
    }
    // A frame long after: the fade set-up acts once, the fade waits for its own frame.
    FrameAt(6000);
    EXPECT_EQ(m_logo->m_nStep, 8);
    EXPECT_EQ(m_logo->m_nOpacity, 255);
    EXPECT_NE(m_logo->m_Canvas.m_lpAlpha, nullptr);
}

TEST_F(LogoTest, FadeRedrawsItsRegionEvery80msThenHoldsWhiteUntil9000) {
    StartLogo();
    for (uint32_t ms : {1000u, 1953u, 2435u, 2912u, 3379u, 3864u, 4400u}) FrameAt(ms);
    ASSERT_EQ(m_logo->m_nStep, 8);
    m_screen->m_BackBuffer.Fill(0, 0, 0);
    uint32_t last = 0;
    for (int k = 0; k < 44; ++k) {
        SCOPED_TRACE(k);
        if (k > 0) {
            m_clock.SetTick(m_start + 4400 + 80 * k - 1);
            m_root.Run();
            EXPECT_EQ(m_screen->m_bDirty, 0) << "not before its 80 ms";
        }
        m_clock.SetTick(m_start + 4400 + 80 * k);
        m_root.Run();
        ASSERT_EQ(m_screen->m_bDirty, 1);
        EXPECT_EQ(m_screen->m_rcDirty.left, 160);
        EXPECT_EQ(m_screen->m_rcDirty.top, 120);
        EXPECT_EQ(m_screen->m_rcDirty.right, 480);
        EXPECT_EQ(m_screen->m_rcDirty.bottom, 360);
        EXPECT_EQ(BackPixel(5, 5), kWhite);
        const uint32_t p = BackPixel(kProbeX, kProbeY);
        if (k == 0) {
            EXPECT_EQ(p, kColour[5]);
        } else {
            EXPECT_GE(p & 0xFF, last & 0xFF) << "fading toward white";
        }
        last = p;
        m_screen->Present();
        EXPECT_EQ(m_logo->m_nStep, 8);
    }
    EXPECT_EQ(last, kWhite) << "the -3 frame draws nothing of the canvas";
    // The next frame, without waiting, draws white once more and moves on.
    m_root.Run();
    EXPECT_EQ(m_screen->m_bDirty, 1);
    EXPECT_EQ(m_logo->m_nStep, 9);
    EXPECT_EQ(BackPixel(kProbeX, kProbeY), kWhite);
    FrameAt(8999);
    EXPECT_FALSE(Posted());
    FrameAt(9000);
    EXPECT_EQ(m_logo->m_nStep, 10);
    EXPECT_FALSE(Posted());
    Frame();
    EXPECT_TRUE(Posted());
}

// A left click at any time ends the logo on the next frame; its end stops the sound.
TEST_F(LogoTest, LeftClickEndsOnTheNextFrame) {
    for (uint32_t at : {500u, 4700u, 8000u}) {
        SCOPED_TRACE(at);
        m_root.events.clear();
        StartLogo();
        for (uint32_t ms : {1000u, 1953u, 2435u, 2912u, 3379u, 3864u, 4400u, 4400u, 4480u, 4560u})
            if (ms <= at) FrameAt(ms);
        if (at == 8000)
            while (m_logo->m_nStep < 9) FrameAt(at);
        const uint32_t shown = Window(kProbeX, kProbeY);
        MouseAt(600, 20, MsgKind::RButtonUp);
        m_root.DispatchKey(MsgKind::KeyDown, ' ', 0);
        m_root.DispatchKey(MsgKind::KeyUp, ' ', 0);
        Frame();
        ASSERT_FALSE(Posted()) << "right clicks and keys do nothing";
        MouseAt(600, 20, MsgKind::LButtonUp);
        FrameAt(at);
        EXPECT_TRUE(Posted());
        if (at == 500) {
            EXPECT_EQ(shown, Window(kProbeX, kProbeY)) << "nothing of the logo was drawn";
        }
        m_root.SetTask(nullptr, 0);
        EXPECT_EQ(m_audio->GetChannel(CAudioManager::CH_SE).buffer, nullptr) << "the logo sound stops";
    }
}

TEST_F(LogoTest, MainGameEndsWithTheSlowCrossFade) {
    krs::ScopedGame game(krs::Game::Main);
    m_screen->Destroy();
    ASSERT_EQ(m_screen->Create(nullptr, nullptr, 640, 480), 1);
    m_screen->m_bEffectWait = 1;
    StartLogo();
    EXPECT_EQ(m_logo->m_nStepCount, CLogo::kStepsMain);
    for (uint32_t ms : {1000u, 1953u, 2435u, 2912u, 3379u, 3864u}) FrameAt(ms);
    m_clock.SetTick(m_start + 4399);
    m_root.Run();
    EXPECT_FALSE(m_screen->IsEffectRunning());
    m_clock.SetTick(m_start + 4400);
    m_root.Run();
    ASSERT_TRUE(m_screen->IsEffectRunning());
    EXPECT_EQ(m_screen->m_nEffect, 7);
    EXPECT_EQ(m_screen->m_nEffectInterval, 140);
    EXPECT_EQ(m_screen->m_rcDirty.left, 0);
    EXPECT_EQ(m_screen->m_rcDirty.top, 0);
    EXPECT_EQ(m_screen->m_rcDirty.right, 639);
    EXPECT_EQ(m_screen->m_rcDirty.bottom, 479);
    EXPECT_EQ(BackPixel(kProbeX, kProbeY), kWhite);
    EXPECT_EQ(m_logo->m_nStep, m_logo->m_nStepCount);
    int passes = 0;
    while (m_screen->IsEffectRunning() && passes < 100) {
        EXPECT_FALSE(Posted()) << "the logo does not run while the transition does";
        m_clock.Advance(140);
        Frame();
        ++passes;
    }
    EXPECT_GE(passes, 32);
    EXPECT_LE(passes, 34);
    EXPECT_EQ(Window(kProbeX, kProbeY), kWhite);
    Frame();
    EXPECT_TRUE(Posted());
}

}  // namespace
