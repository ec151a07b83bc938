// The extended edition's own endings (ft, nj, sz good, sz true) over the sample
// folder on the fake clock: whole runs (every picture exists, songs in order, cues in
// order, lengths), skipping by part, the drifting cross-fade's schedule and catch-up,
// the fills over a slot and right of a column, and the flow around them with the
// files it writes (the system file after a story ending, wallpaper 6 before nj).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/app/TaskManager.h"
#include "engine/app/Wallpaper.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "platform/files.h"
#include "sequences/ExtEndings.h"
#include "tests/sequences/sample_fixture.h"

namespace {

struct ExtCase {
    const char* name;
    int32_t task, variant;
    int32_t steps;
    std::vector<int32_t> tracks;
    std::vector<int32_t> songSteps;  // the rows that start each song
    std::vector<int32_t> targets;    // where a click in each part goes
    int pictures;                    // distinct pictures it loads
    const char* branch;              // the only branch pictures it may load (sz)
    uint32_t lastCue;                // of the last part, from its song's start
};
const ExtCase kEndings[] = {
    {"ft", KRT_STORY_ENDING, KREND_FT, 64, {50, 48}, {1, 50}, {50, 64}, 35, nullptr, 51998},
    {"nj", KRT_ENDING_NJ, KREND_NJ, 50, {50}, {1}, {50}, 28, nullptr, 126998},
    {"szgood", KRT_STORY_ENDING, KREND_SZ_GOOD, 58, {49, 48}, {1, 47}, {47, 58}, 27, "cgood", 51998},
    {"sztrue", KRT_REPLAY_ENDING, KREND_SZ_TRUE, 62, {49, 48}, {1, 47}, {47, 62}, 30, "ctrue", 51998},
};
const ExtCase& Case(const char* name) {
    for (const ExtCase& c : kEndings)
        if (std::string(c.name) == name) return c;
    return kEndings[0];
}

constexpr uint32_t kWhite = 0xFFFFFF;

class ExtEndingTest : public seqtest::SampleSequenceTest {
protected:
    void SetUp() override {
        SampleSequenceTest::SetUp();
        if (HasFatalFailure()) return;
        GetTaskFactory().Clear();
        CExtEnding::Register();
        m_data->GamNewPlayState();
    }
    void TearDown() override {
        if (m_bFlow) {
            m_manager.Exit();
            GetTaskFactory().SetObserver(nullptr);
            RemoveWritten();
            m_data->SetArchive(0, "__none__");
            m_data->SetArchive(1, "__none__");
        }
        GetTaskFactory().Clear();
        SampleSequenceTest::TearDown();
    }
    CExtEnding* StartEnding(const ExtCase& c) {
        CKRTaskGroup* made = GetTaskFactory().Make(krs::Game::Extended, c.task, c.variant);
        auto* ending = dynamic_cast<CExtEnding*>(made);
        EXPECT_NE(ending, nullptr) << c.name;
        if (!ending) {
            delete made;
            return nullptr;
        }
        Start(ending, c.task);
        return ending;
    }
    void Restart() {
        m_root.Exit();
        m_lpSeq = nullptr;
        m_loads.clear();
        m_root.events.clear();
        m_root.Create(640, 480, 0);
    }
    int32_t Track() const { return m_audio->GetChannel(CAudioManager::CH_BGM).track; }
    void RightClick() { MouseAt(300, 200, platform::ui::MsgKind::RButtonUp); }
    uint32_t FrontPixel(int x, int y) const {
        return m_screen->m_FrontCopy.m_lpBits[size_t(y) * 640 + size_t(x)] & 0xFFFFFFu;
    }
    static uint32_t PicturePixel(const CGDIGraphic& g, int x, int y) {
        return g.m_lpBits[size_t(y) * size_t(g.m_nWidth) + size_t(x)] & 0xFFFFFFu;
    }
    // The sleep between the play call and the clock of the song row at the index.
    static int32_t SongSleep(const CExtEnding& seq, int32_t step) {
        for (const STEPACTION& a : seq.m_pfnStep[size_t(step)]->act)
            if (a.op == StepOp::Music) return a.n[1];
        return -1;
    }
    bool LoadedAny(const std::string& part) const {
        return std::any_of(m_loads.begin(), m_loads.end(),
                           [&](const Loaded& l) { return l.name.find(part) != std::string::npos; });
    }

    // The task manager over the sample's tables, with screens that only sit there for
    // the ones before and after the endings.
    void StartFlow() {
        m_bFlow = true;
        ASSERT_EQ(m_data->SetArchive(0, "System"), 1);
        ASSERT_EQ(m_data->SetArchive(1, "System2"), 1);
        ASSERT_EQ(m_data->LoadTables(), 1);
        for (int32_t id : {KRT_LOGO, KRT_APPRE, KRT_STORY, KRT_APPRE_STORY, KRT_MINIGAME_STORY})
            GetTaskFactory().Register(krs::Game::Extended, id, [](int32_t) { return new CKRTaskGroup; });
        GetTaskFactory().SetObserver([this](int32_t id, int32_t variant, CKRTaskGroup*) {
            m_made.push_back({id, variant, m_data->m_Play.m_Scene.m_wScenarioNo, m_data->m_bResume,
                              platform::fs::FileExists(KRWallpaperPath(6, false)) &&
                                  platform::fs::FileExists(KRWallpaperPath(6, true))});
        });
        RemoveWritten();
        m_manager.Create(640, 480, 0);
    }
    static void RemoveWritten() {
        std::error_code ec;
        std::filesystem::remove_all("Save2", ec);
        std::filesystem::remove_all(platform::fs::MapPath(KRWallpaperFolder()), ec);
    }
    // A screen reports its result; the ending it starts runs to its own result, which
    // the manager then acts on.
    void ReportAndRun(int32_t sender, int32_t r, int32_t p) {
        m_manager.SetTask(new CKRTaskGroup, sender);
        m_made.clear();
        m_manager.PostEvent(KREVENT{sender, KRE_RESULT, r, p});
        m_manager.Run();
        ASSERT_FALSE(m_made.empty());
        const int32_t ending = m_made.back().id;
        for (int i = 0; i < 600000 && m_manager.m_nIndex == ending; ++i) {
            if (m_screen->IsEffectRunning()) {
                m_screen->RunEffect();
            } else {
                m_manager.Run();
                m_screen->Present();
            }
            m_clock.Advance(kPassMs);
        }
    }

    struct Made {
        int32_t id, variant, scenario, resume;
        bool wallpaper;
    };
    bool m_bFlow = false;
    std::vector<Made> m_made;
    CKRTaskManager m_manager;
};

// Each ending once, unskipped.
TEST_P(ExtEndingTest, EveryEndingRunsToItsEnd) {
    for (const ExtCase& c : kEndings) {
        SCOPED_TRACE(c.name);
        CExtEnding* ending = StartEnding(c);
        ASSERT_NE(ending, nullptr);
        EXPECT_EQ(ending->m_nStepCount, c.steps);
        EXPECT_EQ(ending->StepCapacity(), c.steps + 5);
        // Every cue is an elapsed one, 2 ms before a multiple of 10 ms, and the cues
        // of one song never go back.
        int32_t lastCue = 0;
        for (int32_t i = 0; i < ending->m_nStepCount; ++i) {
            const STEPROW* row = ending->m_pfnStep[size_t(i)];
            for (int32_t s : c.songSteps) lastCue = i == s ? 0 : lastCue;
            EXPECT_NE(row->when, StepWhen::Cue) << "row " << i;
            if (row->when != StepWhen::From) continue;
            EXPECT_EQ((row->cue + 2) % 10, 0) << "row " << i;
            EXPECT_GE(row->cue, lastCue) << "row " << i;
            lastCue = row->cue;
        }
        std::vector<int32_t> tracks;
        int32_t last = 0;
        uint32_t lastSongStart = 0;
        for (int i = 0; i < 600000 && Results() == 0; ++i) {
            Frame();
            const int32_t track = Track();
            if (track != last && track != 0) {
                tracks.push_back(track);
                lastSongStart = m_clock.TickCount();
            }
            last = track;
            if (Results() == 0) m_clock.Advance(kPassMs);
        }
        ASSERT_EQ(Results(), 1);
        EXPECT_EQ(tracks, c.tracks);
        // The last cue, then the closing fade and the song's fade-out (nj: its white
        // fade only, its song still playing).
        const uint32_t length = m_clock.TickCount() - lastSongStart;
        EXPECT_GT(length, c.lastCue + 900) << length;
        EXPECT_LT(length, c.lastCue + 4000) << length;
        EXPECT_EQ(Track(), c.task == KRT_ENDING_NJ ? 50 : 0);
        std::set<std::string> names;
        for (const Loaded& l : m_loads) {
            EXPECT_EQ(l.result, 1) << l.name;
            names.insert(l.name);
        }
        EXPECT_EQ(int(names.size()), c.pictures);
        if (c.branch) {
            EXPECT_TRUE(LoadedAny(c.branch));
            EXPECT_FALSE(LoadedAny(std::string(c.branch) == "cgood" ? "ctrue" : "cgood"));
        }
        Restart();
        EXPECT_EQ(Track(), 0) << "the release stops the song";
    }
}

// A click before the first song does nothing; one in each part lands on its target,
// where the next song starts at once and its clock restarts; with no part left a
// click does nothing more.
TEST_P(ExtEndingTest, RightClicksSkipByPart) {
    for (const ExtCase& c : kEndings) {
        SCOPED_TRACE(c.name);
        CExtEnding* ending = StartEnding(c);
        ASSERT_NE(ending, nullptr);
        RightClick();
        EXPECT_EQ(ending->m_nStep, 0) << "during the opening fade";
        ASSERT_TRUE(RunTo(2));
        for (size_t part = 0; part < c.targets.size(); ++part) {
            SCOPED_TRACE(part);
            for (int i = 0; i < 300; ++i) Pass();
            RightClick();
            EXPECT_EQ(ending->m_nStep, c.targets[part]);
            if (c.targets[part] == c.steps) break;
            // The song row acts on the next frame, and its clock starts then.
            const uint32_t before = m_clock.TickCount();
            Frame();
            EXPECT_EQ(Track(), c.tracks[part + 1]);
            EXPECT_GE(ending->m_dwMusicStart, before + uint32_t(SongSleep(*ending, c.songSteps[part + 1])));
            EXPECT_EQ(ending->m_nStep, c.targets[part] + 1);
            ASSERT_TRUE(RunTo(c.targets[part] + 2));
        }
        ASSERT_EQ(Results(), 0);
        Frame();
        EXPECT_EQ(Results(), 1) << "the result on the next frame";
        RightClick();
        EXPECT_EQ(ending->m_nStep, c.steps);
        if (c.branch) {
            EXPECT_FALSE(LoadedAny("cgood")) << "skipped before the branch's batch";
            EXPECT_FALSE(LoadedAny("ctrue"));
        }
        Restart();
    }
}

// The set-up: the canvas, the song, a sleep of 2 ms before its clock starts (ft's
// second song 1 ms, sz's 2 ms), part one on.
TEST_P(ExtEndingTest, SetUpStartsTheCanvasTheSongAndItsClock) {
    for (const ExtCase& c : kEndings) {
        SCOPED_TRACE(c.name);
        CExtEnding* ending = StartEnding(c);
        ASSERT_NE(ending, nullptr);
        EXPECT_EQ(SongSleep(*ending, 1), 2);
        if (c.songSteps.size() > 1) {
            EXPECT_EQ(SongSleep(*ending, c.songSteps[1]), c.variant == KREND_FT ? 1 : 2);
        }
        ASSERT_TRUE(RunTo(1));
        const uint32_t before = m_clock.TickCount();
        Frame();
        EXPECT_EQ(ending->m_nStep, 2);
        EXPECT_EQ(Track(), c.tracks[0]);
        EXPECT_GE(ending->m_dwMusicStart, before + 2);
        EXPECT_EQ(ending->m_bPartOne, 1);
        EXPECT_EQ(ending->m_S[0].m_nWidth, 640) << "the canvas";
        Restart();
    }
}

// Frames every 100 ms from 1398 ms (passes 1 ms apart), drifting one pixel each; the stage changes on
// its frames; S1's opacity is not clamped; the last frame is white at 21598 ms.
TEST_P(ExtEndingTest, DriftingCrossFadeKeepsItsSchedule) {
    for (const char* name : {"ft", "nj"}) {
        SCOPED_TRACE(name);
        auto* ending = dynamic_cast<CEndingFtNj*>(StartEnding(Case(name)));
        ASSERT_NE(ending, nullptr);
        ASSERT_TRUE(RunTo(2));
        EXPECT_EQ(ending->m_S[1].m_lpAlpha != nullptr, true) << "the drift keeps S1's alpha";
        EXPECT_EQ(ending->m_S[4].m_lpAlpha, nullptr) << "S4 made opaque";
        struct Frame {
            uint32_t at;
            int32_t stage, x, opacity[3];
        };
        std::vector<Frame> frames;
        int32_t next = ending->m_nAnimNext;
        while (ending->m_nStep == 2) {
            SampleSequenceTest::Frame();
            if (ending->m_nAnimNext != next) {
                next = ending->m_nAnimNext;
                frames.push_back({Elapsed(), ending->m_nAnimStage, ending->m_nAnimX,
                                  {ending->m_nOpacity[0], ending->m_nOpacity[1], ending->m_nOpacity[2]}});
                if (frames.size() == 40) {
                    for (int x : {5, 600}) EXPECT_EQ(WindowPixel(x, 240), kWhite) << "outside the pictures";
                }
            }
            m_clock.Advance(1);
        }
        EXPECT_GE(Elapsed(), 21598u);
        EXPECT_EQ(WindowPixel(300, 240), kWhite) << "the last frame is white";
        ASSERT_EQ(frames.size(), 202u);
        for (size_t k = 0; k < frames.size(); ++k) {
            EXPECT_EQ(frames[k].at, 1398 + 100 * k) << k;
            EXPECT_EQ(frames[k].x, int32_t(11 + k)) << k;
        }
        const auto stage = [&](size_t k) { return frames[k].stage; };
        EXPECT_EQ(stage(0), 1);
        EXPECT_EQ(stage(77), 1);
        EXPECT_EQ(stage(78), 2);  // 9198
        EXPECT_EQ(stage(125), 2);
        EXPECT_EQ(stage(126), 3);  // 13998
        EXPECT_EQ(stage(185), 3);
        EXPECT_EQ(stage(186), 4);  // 19998
        EXPECT_EQ(frames[31].opacity[0], 256);
        EXPECT_EQ(frames[77].opacity[0], 624) << "kept growing";
        EXPECT_EQ(frames[78].opacity[0], 238);
        EXPECT_EQ(frames[78].opacity[1], 15);
        EXPECT_EQ(frames[126].opacity[1], 238);
        EXPECT_EQ(frames[126].opacity[2], 15);
        EXPECT_EQ(frames[186].opacity[2], 240);
        EXPECT_EQ(frames[201].opacity[2], 15);
        Restart();
    }
}

// After a one-second stall the frames follow one per run until the schedule has
// caught up; none is skipped.
TEST_P(ExtEndingTest, DriftingCrossFadeCatchesUpOneFramePerRun) {
    auto* ending = dynamic_cast<CEndingFtNj*>(StartEnding(Case("ft")));
    ASSERT_NE(ending, nullptr);
    ASSERT_TRUE(RunTo(2));
    while (ending->m_nAnimNext <= 3000) Pass();
    ASSERT_EQ(ending->m_nAnimX, 10 + 17);
    m_clock.Advance(1000);
    std::vector<int> drawn;
    for (int i = 0; i < 13; ++i) {
        const int32_t x = ending->m_nAnimX;
        Pass();
        drawn.push_back(ending->m_nAnimX - x);
    }
    EXPECT_EQ(drawn, std::vector<int>({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
    ASSERT_TRUE(RunTo(3));
    EXPECT_EQ(ending->m_nAnimX, 10 + 202) << "every frame drawn";
}

// A picture among S1 to S3 without an alpha plane is never drawn: white where it
// would be.
TEST_P(ExtEndingTest, DriftingCrossFadeLeavesOutAPictureWithoutAlpha) {
    for (bool dropAlpha : {false, true}) {
        SCOPED_TRACE(dropAlpha);
        auto* ending = dynamic_cast<CEndingFtNj*>(StartEnding(Case("ft")));
        ASSERT_NE(ending, nullptr);
        ASSERT_TRUE(RunTo(2));
        if (dropAlpha) ending->m_S[2].ReleaseAlpha();
        // 12 s: S1 has faded out, S2 is at full opacity.
        while (Elapsed() < 12000) Pass();
        ASSERT_EQ(ending->m_nAnimStage, 2);
        ASSERT_LE(ending->m_nOpacity[0], 0);
        const CGDIGraphic& canvas = ending->m_S[0];
        int coloured = 0;
        for (int y = 0; y < 480; y += 4)
            for (int x = 0; x < 640; x += 4) coloured += PicturePixel(canvas, x, y) != kWhite;
        if (dropAlpha)
            EXPECT_EQ(coloured, 0);
        else
            EXPECT_GT(coloured, 1000);
        Restart();
    }
}

// "Fill white over S5" before its wipe: the rectangle of the picture in S5, the
// whole screen for a full-screen or an empty slot.
TEST_P(ExtEndingTest, FillOverASlotWipesItsPicturesRectangle) {
    struct Rect {
        int32_t right, bottom;
    };
    struct Sized {
        int32_t w, h;  // 0: the sample's picture; -1: released
        Rect dirty;
    } cases[] = {{320, 240, {319, 239}}, {0, 0, {639, 479}}, {-1, -1, {639, 479}}};
    for (const Sized& s : cases) {
        SCOPED_TRACE(s.w);
        CExtEnding* ending = StartEnding(Case("ft"));
        ASSERT_NE(ending, nullptr);
        ASSERT_TRUE(RunTo(10));
        if (s.w > 0) ending->m_S[5].Create(s.w, s.h);
        if (s.w < 0) ending->m_S[5].Release();
        while (ending->m_nStep == 10) Pass();
        EXPECT_EQ(m_screen->m_nEffect, 11);
        EXPECT_EQ(m_screen->m_nEffectMap, 23);
        EXPECT_EQ(m_screen->m_nEffectThreshold, 5);
        EXPECT_EQ(m_screen->m_nEffectFade, 17);
        EXPECT_EQ(m_screen->m_rcDirty.left, 0);
        EXPECT_EQ(m_screen->m_rcDirty.top, 0);
        EXPECT_EQ(m_screen->m_rcDirty.right, s.dirty.right);
        EXPECT_EQ(m_screen->m_rcDirty.bottom, s.dirty.bottom);
        ASSERT_TRUE(RunTo(11));
        EXPECT_EQ(FrontPixel(200, 100), kWhite);
        EXPECT_EQ(FrontPixel(500, 400) == kWhite, s.w != 320) << "outside a smaller picture's rectangle";
        Restart();
    }
}

// sz step 24: only the screen right of x = 140 turns white; the strip to its left
// keeps b4 until step 25 cross-fades b5 over the whole picture.
TEST_P(ExtEndingTest, SzWhiteWipeRightOf140) {
    CExtEnding* ending = StartEnding(Case("sztrue"));
    auto* sz = dynamic_cast<CEndingSz*>(ending);
    ASSERT_NE(sz, nullptr);
    ASSERT_TRUE(RunTo(24));
    const CGDIGraphic& b4 = ending->m_S[5];
    ASSERT_EQ(b4.m_nWidth, 640);
    ASSERT_TRUE(RunTo(25));
    EXPECT_EQ(sz->m_rcWipe.left, 140);
    EXPECT_EQ(sz->m_rcWipe.right, 639);
    EXPECT_EQ(sz->m_rcWipe.bottom, 479);
    int kept = 0, white = 0, total = 0;
    for (int y = 0; y < 480; y += 3) {
        for (int x = 0; x < 640; x += 3) {
            ++total;
            if (x < 140)
                kept += FrontPixel(x, y) == PicturePixel(b4, x, y);
            else
                white += FrontPixel(x, y) == kWhite;
        }
    }
    EXPECT_EQ(kept + white, total);
    ASSERT_TRUE(RunTo(26));
    EXPECT_EQ(FrontPixel(20, 20), PicturePixel(ending->m_S[6], 20, 20)) << "b5 over the strip";
    Restart();
}

// A picture that does not load leaves its slot empty (not the picture it held), and
// the empty slot draws nothing: sz's a1 missing, the screen stays black where it
// would show.
TEST_P(ExtEndingTest, MissingPictureLeavesItsSlotEmpty) {
    CExtEnding* ending = StartEnding(Case("szgood"));
    ASSERT_NE(ending, nullptr);
    ASSERT_TRUE(RunTo(7));
    ASSERT_NE(ending->m_S[1].m_lpBits, nullptr) << "i1";
    GetGraphicLoader().Archive(1).SetArchive("__none__");
    Frame();
    ASSERT_EQ(GetGraphicLoader().Archive(1).SetArchive("Graphic2"), 1);
    EXPECT_EQ(ending->m_nStep, 8);
    EXPECT_EQ(ending->m_S[1].m_lpBits, nullptr);
    EXPECT_EQ(ending->m_S[3].m_lpBits, nullptr);
    ASSERT_TRUE(RunTo(10));
    EXPECT_EQ(FrontPixel(320, 240), 0u) << "a1 is not there, and i1 is not shown instead";
    ASSERT_TRUE(RunTo(14));
    EXPECT_EQ(FrontPixel(320, 240), 0u);
    Restart();
}

// ---- the flow around them ----------------------------------------------------------

// ft from the story: its flags merged and the system file written after it, then
// the logo.
TEST_P(ExtEndingTest, FlowStoryEndingMergesAndWritesTheSystemFile) {
    StartFlow();
    m_data->GamSetGameFlag(150);
    ASSERT_EQ(m_data->GamIsPersistentFlag(150), 0);
    ReportAndRun(KRT_STORY, 3, 5);
    ASSERT_EQ(m_made.size(), 2u);
    EXPECT_EQ(m_made[0].id, KRT_STORY_ENDING);
    EXPECT_EQ(m_made[0].variant, KREND_FT);
    EXPECT_EQ(m_made[1].id, KRT_LOGO);
    ASSERT_TRUE(platform::fs::FileExists("Save2\\Selv_fun.sav"));
    m_data->m_System.m_byPersistentFlag[150] = 0;
    ASSERT_EQ(m_data->LoadSystemFile(), 1);
    EXPECT_EQ(m_data->GamIsPersistentFlag(150), 1) << "the merged flag is in the file";
}

// sz good replayed: the music faded and stopped, the appreciation screen after it.
TEST_P(ExtEndingTest, FlowReplayedEndingGoesBackToTheAppreciationScreen) {
    StartFlow();
    ReportAndRun(KRT_APPRE_STORY, 0, 1000);
    ASSERT_EQ(m_made.size(), 2u);
    EXPECT_EQ(m_made[0].id, KRT_REPLAY_ENDING);
    EXPECT_EQ(m_made[0].variant, KREND_SZ_GOOD);
    EXPECT_EQ(m_made[1].id, KRT_APPRE);
    EXPECT_EQ(Track(), 0);
    EXPECT_FALSE(platform::fs::FileExists("Save2\\Selv_fun.sav")) << "a replay writes nothing";
}

// nj from the windowed story: wallpaper 6 written before it starts; after it a new
// play of scenario 1042 in the windowed player.
TEST_P(ExtEndingTest, FlowNjFollowsWallpaperSixAndLeadsToStory1042) {
    StartFlow();
    m_data->GamSetGameFlag(151);
    ReportAndRun(KRT_MINIGAME_STORY, 3, 17);
    ASSERT_EQ(m_made.size(), 2u);
    EXPECT_EQ(m_made[0].id, KRT_ENDING_NJ);
    EXPECT_EQ(m_made[0].variant, KREND_NJ);
    EXPECT_TRUE(m_made[0].wallpaper) << "both files of wallpaper 6 before nj";
    EXPECT_EQ(m_made[1].id, KRT_MINIGAME_STORY);
    EXPECT_EQ(m_made[1].scenario, 1042);
    EXPECT_EQ(m_made[1].resume, 0);
    EXPECT_EQ(m_data->GamIsGameFlag(151), 0) << "a new play state";
    EXPECT_EQ(Track(), 0) << "the release cut nj's song";
}

INSTANTIATE_TEST_SUITE_P(Extended, ExtEndingTest, ::testing::Values(krs::Game::Extended), seqtest::GameName);

}  // namespace
