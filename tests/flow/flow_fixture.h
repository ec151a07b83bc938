// The task manager between stand-in screens: a factory observer records what the game
// data held when each screen was made, and the flow's hooks record what it did outside.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/TaskManager.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"

namespace flowtest {

namespace fs = std::filesystem;

// What the game data held when a screen was made: the flow's effects must come first.
struct Made {
    int32_t id = 0, variant = 0;
    int32_t scenario = 0, resume = 0, mode = 0, category = 0, page = 0;
};

constexpr int kUnchangedScenario = 4321;
constexpr int kUnchangedResume = 5;
constexpr int kUnchangedMode = 77;
constexpr int kUnchangedCg = 3;

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = fs::current_path();
        char tmpl[] = "/tmp/krs-flow-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        fs::current_path(m_dir);
        fs::create_directories(m_dir / "Save2");
        m_data = GetGameData();
        m_data->Init();
        RegisterAll();
        GetTaskFactory().SetObserver([this](int32_t id, int32_t variant, CKRTaskGroup*) {
            const SCENEBLOCK& s = m_data->m_Play.m_Scene;
            m_made.push_back({id, variant, s.m_wScenarioNo, m_data->m_bResume, m_data->m_nMiniGameMode,
                              m_data->m_nCgCategory, m_data->m_nCgPage});
        });
        m_manager.m_Hooks.fadeOutMusic = [this] { m_audio += "fade "; };
        m_manager.m_Hooks.stopAllAudio = [this] { m_audio += "stop "; };
        m_manager.m_Hooks.clearMessageLog = [this] { ++m_logClears; };
        m_manager.m_Hooks.exportWallpaper = [this](int32_t n) { m_wallpapers.push_back(n); };
        m_manager.m_Hooks.destroyWindow = [this] { ++m_destroyed; };
        m_manager.m_Hooks.report = [this](const std::string& text) { m_reports.push_back(text); };
    }
    void TearDown() override {
        m_manager.Exit();
        GetTaskFactory().Clear();
        GetTaskFactory().SetObserver(nullptr);
        fs::current_path(m_old);
        fs::remove_all(m_dir);
    }
    static void RegisterAll(krs::Game game = krs::Game::Extended, int32_t nLast = 25) {
        for (int32_t id = 1; id <= nLast; ++id)
            GetTaskFactory().Register(game, id, [](int32_t) { return new CKRTaskGroup; });
    }
    // The manager with the sender's screen current, the game data at marked values.
    void StartAt(int32_t sender) {
        m_manager.Create(640, 480, 0);
        m_manager.SetTask(new CKRTaskGroup, sender);
        m_made.clear();
        m_audio.clear();
        m_logClears = 0;
        m_wallpapers.clear();
        m_reports.clear();
        m_data->m_Play.m_Scene.m_wScenarioNo = kUnchangedScenario;
        m_data->m_Play.m_byFlag[42] = 9;  // a new play state copies the persistent flag over it
        m_data->m_bResume = kUnchangedResume;
        m_data->m_nMiniGameMode = kUnchangedMode;
        m_data->m_nCgCategory = m_data->m_nCgPage = kUnchangedCg;
    }
    // A screen reports its result; the manager handles it in the same frame.
    void Report(int32_t sender, int32_t r, int32_t p) {
        m_manager.PostEvent(KREVENT{sender, KRE_RESULT, r, p});
        m_manager.Run();
    }
    bool NewPlayStarted() const { return m_data->m_Play.m_byFlag[42] != 9; }

    fs::path m_old, m_dir;
    CGameData* m_data = nullptr;
    CKRTaskManager m_manager;
    std::vector<Made> m_made;
    std::string m_audio;
    int m_logClears = 0, m_destroyed = 0;
    std::vector<int32_t> m_wallpapers;
    std::vector<std::string> m_reports;
};

}  // namespace flowtest
