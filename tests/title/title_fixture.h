// Shared set-up of the sequence, logo and title tests: the screen fixture's fake
// clock, headless window and picture archive, plus the program's screen manager and
// audio manager on a headless output, and a root that records what screens post.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioManager.h"
#include "engine/data/GameData.h"
#include "engine/core/KRTask.h"
#include "engine/graphics/GDIScreenManager.h"
#include "tests/screen/screen_fixture.h"

namespace titletest {

// A root that keeps every event its screen posts.
class RecordingRoot : public CKRTaskRoot {
public:
    void OnReceiveEvent(KREVENT event) override { events.push_back(event); }
    std::vector<KREVENT> events;
};

class SequenceFixture : public screentest::ScreenFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // One idle pass: a transition step while one runs, else a frame of the tree and
    // the presentation.
    void Frame();
    // A mouse message at a client point, through the root.
    void MouseAt(int x, int y, KRMSG kind);
    // Hands the mouse messages the window queue holds (the cursor resets) to the root.
    void PumpMouse();
    // A short tone file in the game folder ("Music2/track_43.wav").
    void WriteTone(const std::string& relative, int16_t value);
    // Back-buffer pixel without the unused byte.
    uint32_t BackPixel(int x, int y) const;

    CGDIScreenManager* m_screen = nullptr;
    CAudioManager* m_audio = nullptr;
    CGameData* m_data = nullptr;
    RecordingRoot m_root;
};

}  // namespace titletest
