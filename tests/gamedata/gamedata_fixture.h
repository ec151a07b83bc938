// A game-data object of its own per test, in a fresh current directory, with the
// fake clock installed and the game chosen by the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/config/game_variant.h"
#include "engine/data/GameData.h"
#include "platform/clock.h"

// Gives each test a private CGameData working in a new temporary directory, under a chosen game
// and a fixed time. The derived fixtures call Enter from SetUp and Leave from TearDown: Enter
// installs the game, directory and clock before it builds the object, and Leave destroys the
// object first and drops the game last. The path helpers are relative and follow the current game,
// so they hold only between those calls. The current directory belongs to the whole process, so
// two such tests must not overlap within it.
class GameDataFixture {
protected:
    void Enter(krs::Game game) {
        m_game = std::make_unique<krs::ScopedGame>(game);
        const char* base = std::getenv("TMPDIR");
        // mkdtemp overwrites the six X characters in place, so the string must be writable and end
        // with them. An unset or empty TMPDIR falls back to /tmp.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/gamedata.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        // The third field is the weekday with Sunday as 0, so 5 is Friday and the 4 after it is
        // the day.
        m_clock.SetLocalTime({2003, 7, 5, 4, 9, 8, 59, 0});  // Fri 2003-07-04 09:08:59
        m_scopedClock = std::make_unique<platform::ScopedClock>(m_clock);
        m_data = std::make_unique<CGameData>();
    }
    void Leave() {
        m_data.reset();
        m_scopedClock.reset();
        // Step out before the tree is deleted, or the process would be left in a directory that no
        // longer exists.
        std::filesystem::current_path(m_oldCwd);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        m_game.reset();
    }

    bool IsMain() const { return krs::CurrentGame() == krs::Game::Main; }
    std::string SaveFolder() const { return IsMain() ? "Save" : "Save2"; }
    std::string SystemPath() const { return IsMain() ? "Save/Selvanor.sav" : "Save2/Selv_fun.sav"; }
    std::string SlotPath(int n) const {
        char name[32];
        snprintf(name, sizeof(name), "/save_%03d.sav", n);
        return SaveFolder() + name;
    }

    static std::vector<uint8_t> ReadBytes(const std::string& path) {
        // A file that cannot be opened gives an empty vector, not an exception.
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    std::filesystem::path m_dir;
    std::filesystem::path m_oldCwd;
    platform::FakeClock m_clock;
    std::unique_ptr<platform::ScopedClock> m_scopedClock;
    std::unique_ptr<krs::ScopedGame> m_game;
    std::unique_ptr<CGameData> m_data;
};

// Runs a test once per game.
class PerGame : public GameDataFixture, public ::testing::TestWithParam<krs::Game> {
protected:
    void SetUp() override { Enter(GetParam()); }
    void TearDown() override { Leave(); }
};

class Extended : public GameDataFixture, public ::testing::Test {
protected:
    void SetUp() override { Enter(krs::Game::Extended); }
    void TearDown() override { Leave(); }
};

class MainGame : public GameDataFixture, public ::testing::Test {
protected:
    void SetUp() override { Enter(krs::Game::Main); }
    void TearDown() override { Leave(); }
};

// GoogleTest puts this in the test's name, so it must be unique and hold only letters, digits and
// underscores.
inline std::string GameName(const ::testing::TestParamInfo<krs::Game>& info) {
    return info.param == krs::Game::Main ? "Selvanor" : "Selv_fun";
}

#define KR_BOTH_GAMES(suite) \
    INSTANTIATE_TEST_SUITE_P(BothGames, suite, ::testing::Values(krs::Game::Extended, krs::Game::Main), GameName)
