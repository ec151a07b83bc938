// A fresh current folder with the game data's tables and a scenario archive built by
// the writers, for one game; the global game data is released afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/config/game_variant.h"
#include "engine/data/GameData.h"
#include "platform/files.h"
#include "tools/writers/archive_writer.h"
#include "tools/writers/scenario_writer.h"
#include "tools/writers/table_writer.h"

class ScenarioFolder {
protected:
    void Enter(krs::Game game) {
        m_game = std::make_unique<krs::ScopedGame>(game);
        std::string pattern = (std::filesystem::temp_directory_path() / "krs-scenario-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_previous = platform::fs::GetCurrentDirectory();
        ASSERT_TRUE(platform::fs::SetCurrentDirectory(m_dir));
    }
    void Leave() {
        GetGameData()->Release();
        platform::fs::SetCurrentDirectory(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        m_game.reset();
    }

    bool IsMain() const { return krs::CurrentGame() == krs::Game::Main; }
    const char* ArchiveName() const { return IsMain() ? "Scenario" : "Scenari2"; }

    // The tables with scenario n named names[n] ("" a hole), and the scenario archive
    // with the given entries ("<name>.snr" -> bytes).
    void Install(const std::vector<std::string>& names,
                 const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
        std::vector<uint8_t> scenarios, cg;
        ASSERT_TRUE(krw::BuildTable(names, scenarios));
        ASSERT_TRUE(krw::BuildTable({"", "bg"}, cg));
        krw::ArchiveWriter system;
        system.Add("cg.tbl", cg);
        system.Add(IsMain() ? "scenario.tbl" : "scenari2.tbl", scenarios);
        system.Add(IsMain() ? "day.tbl" : "cg2.tbl", cg);
        ASSERT_TRUE(system.WriteFile("System.arc"));
        krw::ArchiveWriter arc;
        for (const auto& [name, bytes] : entries) ASSERT_TRUE(arc.Add(name, bytes));
        ASSERT_TRUE(arc.WriteFile(std::string(ArchiveName()) + ".arc"));
        CGameData* data = GetGameData();
        ASSERT_EQ(data->SetArchive(0, "System"), 1);
        ASSERT_EQ(data->LoadTables(), 1);
    }

    std::unique_ptr<krs::ScopedGame> m_game;
    std::string m_dir;
    std::string m_previous;
};

// Plain command data record by record, `next` given as is (for damaged chains).
inline void PutRecord(std::vector<uint8_t>& out, uint16_t opcode, uint32_t next, uint32_t jump = 0, uint16_t a = 0,
                      uint16_t b = 0, uint32_t c = 0, const std::string& body = "") {
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(opcode, 2);
    put(next, 4);
    put(jump, 4);
    put(a, 2);
    put(b, 2);
    put(c, 4);
    out.insert(out.end(), body.begin(), body.end());
}
