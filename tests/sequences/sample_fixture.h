// Sequences over the sample game folders (built once per test program), in the game
// of the test's parameter, on the fake clock, with every picture load recorded.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/config/game_variant.h"
#include "engine/data/FileCtrlArc.h"
#include "engine/graphics/GraphicLoader.h"
#include "platform/files.h"
#include "sequences/StepSequence.h"
#include "tests/title/title_fixture.h"
#include "tools/sample/sample_builder.h"

namespace seqtest {

inline const std::filesystem::path& SampleRoot() {
    static const std::filesystem::path root = [] {
        std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("krs_sequences_" + std::to_string(::getpid()));
        std::string error;
        if (!krsample::BuildAll(dir.string(), &error)) ADD_FAILURE() << error;
        return dir;
    }();
    return root;
}

class SampleSequenceTest : public titletest::SequenceFixture, public ::testing::WithParamInterface<krs::Game> {
protected:
    static constexpr uint32_t kPassMs = 10;  // the clock's move between idle passes

    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(SampleRoot(), ec);
    }
    void SetUp() override {
        krs::SetCurrentGame(GetParam());
        SequenceFixture::SetUp();
        if (HasFatalFailure()) return;
        const bool extended = GetParam() == krs::Game::Extended;
        const auto folder = SampleRoot() / (extended ? krsample::kExtendedFolder : krsample::kMainFolder);
        ASSERT_TRUE(platform::fs::SetCurrentDirectory(folder.string()));
        ASSERT_EQ(GetGraphicLoader().Archive(0).SetArchive("Graphic"), 1);
        if (extended) {
            ASSERT_EQ(GetGraphicLoader().Archive(1).SetArchive("Graphic2"), 1);
        }
        m_audio->PlaySilence();
        GetGraphicLoader().SetLoadObserver([this](const char* name, int result) {
            m_loads.push_back({name, result, m_lpSeq ? m_lpSeq->m_nStep : -1});
        });
    }
    void TearDown() override {
        GetGraphicLoader().SetLoadObserver(nullptr);
        if (GetParam() == krs::Game::Extended) GetGraphicLoader().Archive(1).SetArchive("__none__");
        SequenceFixture::TearDown();
        krs::SetCurrentGame(krs::Game::Extended);
    }

    // Attaches the sequence as the current screen and runs its first frame.
    void Start(CStepSequence* seq, int32_t id) {
        m_lpSeq = seq;
        m_nId = id;
        m_root.SetTask(seq, id);
        Frame();
    }
    // One idle pass, then the clock moves on.
    void Pass() {
        Frame();
        m_clock.Advance(kPassMs);
    }
    // Passes until the transition has ended, then one frame of the sequence.
    void TreeFrame() {
        while (m_screen->IsEffectRunning()) Pass();
        Frame();
    }
    // Passes until the sequence stands at the index (false after a long while).
    bool RunTo(int32_t step) {
        for (int i = 0; i < 200000; ++i) {
            if (m_lpSeq->m_nStep >= step && !m_screen->IsEffectRunning()) return m_lpSeq->m_nStep == step;
            Pass();
        }
        return false;
    }
    uint32_t Elapsed() { return m_clock.TickCount() - m_lpSeq->m_dwMusicStart; }
    int Results() const {
        int n = 0;
        for (const KREVENT& e : m_root.events)
            n += e.nCode == KRE_RESULT && e.nParam1 == 0 && e.nParam2 == 0 && e.nSender == m_nId;
        return n;
    }

    struct Loaded {
        std::string name;
        int result;
        int32_t step;
    };
    std::vector<Loaded> m_loads;
    CStepSequence* m_lpSeq = nullptr;
    int32_t m_nId = 0;
};

inline std::string GameName(const ::testing::TestParamInfo<krs::Game>& info) {
    return info.param == krs::Game::Main ? "Main" : "Extended";
}

}  // namespace seqtest
